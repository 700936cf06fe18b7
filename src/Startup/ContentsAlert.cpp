// The alert page of "alert" screens: the view named by the preset's item_view +
// "_item" ("alert_item"), or the stand-in page while there is no such view.
#include "Startup/Contents.h"

#include "Initialize.h"
#include "Startup/ElementView.h"
#include "display/ViewFactory.h"
#include "views/items/AlertPageStandIn.h"

void Contents::getStaticItem(const ScreenPtr& screen)
{
    if (!screen || !screen->contentContainer)
        return;
    removePreloader();
    const QString className = screen->presets.str(QStringLiteral("item_view")) + QStringLiteral("_item");
    ViewFactory* factory = app_.get<ViewFactory>();
    NodePtr page = factory && factory->knows(className) ? factory->create(className) : nullptr;
    if (!page || !ElementView::of(*page))
        page = std::make_shared<AlertPageStandIn>(app_);
    ElementView* view = ElementView::of(*page);
    view->setScreenContainer(screen);
    view->ContentParams = screen->datas.record(QStringLiteral("staticContents"));
    page->setPosition(0, 0);
    screen->contentContainer->addChild(page);
    createScrollerLater(screen, 1);
}
