// The bodies of "zoom" and "system" screens (favourites, notifications, search,
// tutorial, ...); the system ones are not built yet. "barcode", and "user" while users
// are off, have no body of their own.
#include "Startup/Contents.h"

#include "Initialize.h"
#include "Startup/FavoriteControl.h"
#include "Startup/ListRow.h"
#include "Startup/PageView.h"
#include "display/ViewFactory.h"

void Contents::getZoomImage(const ScreenPtr& screen)
{
    if (!screen || !screen->contentContainer)
        return;
    ViewFactory* factory = app_.get<ViewFactory>();
    const NodePtr node = factory ? factory->create(QStringLiteral("zoom_item")) : nullptr;
    ZoomView* page = node ? ZoomView::of(*node) : nullptr;
    if (!page) {
        showWithoutBody(screen, QStringLiteral("no zoom page"));
        return;
    }
    page->setScreenContainer(screen);
    page->image = screen->targetViewId();
    page->title = QString(); // zoom screens show no caption
    node->setPosition(0, 0);
    // The page takes the preloader away once its image has come; no scroller follows.
    screen->contentContainer->addChild(node);
}

void Contents::getRegisterScreen(const ScreenPtr& screen)
{
    if (!screen || !screen->contentContainer)
        return;
    ViewFactory* factory = app_.get<ViewFactory>();
    const NodePtr form = factory ? factory->create(QStringLiteral("UserRegisterRow")) : nullptr;
    ListRow* view = form ? ListRow::of(*form) : nullptr;
    if (!view) {
        showWithoutBody(screen, QStringLiteral("no registration form"));
        return;
    }
    FavoriteControl::disable(screen);
    const std::shared_ptr<ContentContainer>& content = screen->contentContainer;
    ScreenBound::bind(*form, screen);
    view->parentContainer = content;
    view->opacity = screen->presets.value(QStringLiteral("itemlist_children_background_opacity"));
    form->setY(content->nextY);
    content->addChild(form);
    // The form lays itself out when first shown: until then it has its authored height.
    content->nextY += form->height();
    removePreloader();
}

void Contents::getSystemContents(const ScreenPtr& screen, const QString& systemCall)
{
    // A system screen cannot be a favourite.
    FavoriteControl::disable(screen);
    showWithoutBody(screen, QStringLiteral("no body for the system call \"%1\" yet").arg(systemCall));
}
