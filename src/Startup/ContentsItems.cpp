// The item pages of "item" and "notification" screens: the item request and the page
// named by the preset's item_view + "_item".
#include "Startup/Contents.h"

#include "Initialize.h"
#include "Startup/AppNotifications.h"
#include "Startup/Geo.h"
#include "display/InputEvents.h"
#include "display/ViewFactory.h"
#include "Startup/PageView.h"

#include <QUrl>

namespace {

// The page of a push: going back with its header's back button makes the push pending
// again (the screen's exit then drops its record, so nothing reopens it).
void watchPushBack(Initialize& app, const ScreenPtr& screen)
{
    if (screen->actionVar != AppNotifications::PushMarker || !screen->headerBar)
        return;
    const NodePtr back = screen->headerBar->child(QStringLiteral("backBtn"));
    if (!back)
        return;
    back->addListener(
        PointerEvents::Click,
        [&app](Event&) {
            if (AppNotifications* notifications = app.get<AppNotifications>())
                notifications->pushItemBack();
        },
        screen);
}

} // namespace

HttpRequest Contents::itemRequest(const ScreenContainer& screen) const
{
    const Record& preset = screen.presets;
    FormVars vars = contentVars(screen, screen.targetView());
    if (const Geo* geo = app_.get<Geo>()) {
        const QString geoOn = geo->geoOn(preset.str(QStringLiteral("geoOrderOn")));
        if (!geoOn.isEmpty())
            vars.push_back({QStringLiteral("geoOn"), geoOn});
    }
    if (!screen.datas.isEmpty(QStringLiteral("targetViewId")))
        vars.push_back({QStringLiteral("id"), screen.targetViewId()});
    if (!preset.isEmpty(QStringLiteral("item_show_related_extrafield")))
        vars.push_back({QStringLiteral("relcatef"), preset.str(QStringLiteral("item_show_related_extrafield"))});
    vars.push_back({QStringLiteral("imageQuality"), preset.str(QStringLiteral("item_image_quality"))});
    vars.push_back({QStringLiteral("split"), preset.str(QStringLiteral("splitTitle"))});
    return HttpRequest::get(QUrl(componentPath()), vars);
}

void Contents::getSingleItem(const ScreenPtr& screen)
{
    if (!screen)
        return;
    watchPushBack(app_, screen);
    // Each request answers through its own callback, so two screens of one item never
    // take each other's answers.
    load(screen, itemRequest(*screen).vars, QStringLiteral("itemLoader") + screen->targetViewId(),
         [this](const ScreenPtr& s, const Record& answer) {
             removePreloader();
             const QJsonValue contents = answer.value(QStringLiteral("contents"));
             if (!contents.isObject()) {
                 showWithoutBody(s, QStringLiteral("the item answer has no contents"));
                 return;
             }
             s->itemContents = Record(contents.toObject());
             renderItem(s);
         });
}

void Contents::renderItem(const ScreenPtr& screen)
{
    if (!screen || !screen->contentContainer)
        return;
    const Record& preset = screen->presets;
    const QString className = preset.str(QStringLiteral("item_view")) + QStringLiteral("_item");
    ViewFactory* factory = app_.get<ViewFactory>();
    NodePtr page = factory && factory->knows(className) ? factory->create(className) : nullptr;
    ItemView* view = page ? ItemView::of(*page) : nullptr;
    if (!view) {
        showWithoutBody(screen, QStringLiteral("no item page \"%1\"").arg(className));
        return;
    }

    Record& answer = screen->itemContents;
    Record content = answer.record(QStringLiteral("content_params"));
    if (preset.flag(QStringLiteral("item_use_override")) && !content.isEmpty(QStringLiteral("image_override"))) {
        content.set(QStringLiteral("image"), content.value(QStringLiteral("image_override")));
        answer.set(QStringLiteral("content_params"), content.json());
    }
    view->setScreenContainer(screen);
    view->id = answer.str(QStringLiteral("id"));
    view->category_name = answer.str(QStringLiteral("category_name"));
    view->ContentParams = content;
    const QJsonValue related = answer.value(QStringLiteral("related"));
    if (related.isArray()) {
        view->Related = related.toArray();
    } else if (related.isObject()) {
        // A list written as a map ({} when empty): its entries in order.
        QJsonArray items;
        for (const QJsonValue& v : related.toObject())
            items.append(v);
        view->Related = items;
    }
    view->AspectParams = answer.record(QStringLiteral("aspect_params"));
    view->NavigationParams = answer.record(QStringLiteral("navigation_params"));
    view->PresetOverride = answer.record(QStringLiteral("preset_override"));
    page->setPosition(0, 0);
    screen->contentContainer->addChild(page);
    // By then the page has laid itself out at its first show.
    createScrollerLater(screen, 1);
}
