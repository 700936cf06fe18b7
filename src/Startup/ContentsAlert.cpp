// The alert page of "alert" screens: the view named by the preset's item_view +
// "_item" ("alert_item").
#include "Startup/Contents.h"

#include "Initialize.h"
#include "Startup/ElementView.h"
#include "display/ViewFactory.h"

// Gives the alert view its screen and the preset's staticContents record before adding it to the
// content area, so both are in place once it is shown. A class the factory doesn't know, or a view
// that is no ElementView, ends in showWithoutBody, with the preloader already removed and no
// scroller requested here.
void Contents::getStaticItem(const ScreenPtr& screen)
{
    if (!screen || !screen->contentContainer)
        return;
    removePreloader();
    const QString className = screen->presets.str(QStringLiteral("item_view")) + QStringLiteral("_item");
    ViewFactory* factory = app_.get<ViewFactory>();
    const NodePtr page = factory && factory->knows(className) ? factory->create(className) : nullptr;
    ElementView* view = page ? ElementView::of(*page) : nullptr;
    if (!view) {
        showWithoutBody(screen, QStringLiteral("no alert page \"%1\"").arg(className));
        return;
    }
    view->setScreenContainer(screen);
    view->ContentParams = screen->datas.record(QStringLiteral("staticContents"));
    page->setPosition(0, 0);
    screen->contentContainer->addChild(page);
    createScrollerLater(screen, 1);
}
