#include "views/elements/PagerElement.h"

#include "Initialize.h"
#include "Startup/Loaders.h"

PagerElement::PagerElement(Initialize& app) : TwoStateView(QStringLiteral("PagerElement")), app_(app)
{
    // Each state loads once: its picture never changes, and loading it on every page
    // change would pile images up in the box.
    setLoader([this](int state, const NodePtr& holder) {
        const QString path = state == 1 ? slideshow_pager_inactive_image : slideshow_pager_active_image;
        Loaders* loaders = app_.get<Loaders>();
        if (path.isEmpty() || !loaders)
            return;
        loaders->loadImage(app_.config().DOMAIN_ROOT + path, 0, holder, holder->width(), holder->height(),
                           state == 1 ? QStringLiteral("PAGER_INACTIVE") : QStringLiteral("PAGER_ACTIVE"));
    });
}
