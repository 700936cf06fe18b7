#pragma once

#include "support/ScreenApp.h"

#include "Startup/Effects.h"
#include "com/scrollController/ScrollController.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"
#include "views/elements/SlideshowViews.h"
#include "views/user/UserViews.h"

#include <QJsonArray>

// A ScreenApp with the views of the system screens (favourite and notification rows,
// tutorial pages and the pager's dots), their presets ("60" the favourites, "61" the
// notifications, "63" the tutorial) and the parameters they read, on the home screen:
//
//   SystemApp t;                          // home entered
//   t.datas->addToFavorite(...);
//   t.answerFavorites(R"({"items": {"outdated": []}})");
//   t.openSystem("favorites");             // entered, answered, laid out
//   t.rowNames();                          // "fav-item_101", ...
struct SystemApp : ScreenApp {
    static constexpr const char* kListPreset = R"({
        "name": "list", "headerbar_type": "default", "transition_in": "rl", "transition_out": "lr",
        "transition_time_in": "0.2", "transition_time_out": "0.2", "recreate_screen": "1",
        "background_color": "#F4F5F7", "background_opacity": "0.9", "page_scroller": "vertical",
        "icons_folder": "icons", "contents_ui_color": "#6E7F99", "itemlist_items_colorize_icons": "1",
        "itemlist_items_background_color": "#FFFFFF", "itemlist_cat_background_color": "#FFFFFF",
        "itemlist_items_background_opacity": "0.8", "itemlist_items_use_animation": "0",
        "itemlist_items_title_font_color": "#1B1B1B", "itemlist_items_subtitle_font_color": "#5A6270",
        "itemlist_items_date_font_color": "#E30613", "itemlist_items_show_image_mask": "rounded",
        "itemlist_items_image_quality": "M", "splitTitle": "0"})";
    static constexpr const char* kTutorialPreset = R"({
        "name": "tutorial", "headerbar_type": "tutorial", "transition_in": "bt", "transition_out": "tb",
        "transition_time_in": "0.2", "transition_time_out": "0.2", "recreate_screen": "1",
        "background_color": "#FFFFFF", "icons_folder": "icons", "item_title_font_size": "26",
        "item_title_font_color": "#093167", "item_subtitle_font_color": "#5A6270",
        "item_primary_font_color": "#3C4043", "element_title_font_color": "#FFFFFF",
        "element_background_color": "#093167", "element_background_opacity": "1"})";

    explicit SystemApp(const FakePlatformOptions& options = {}) : ScreenApp(options)
    {
        registerUserViews(*factory, *app);
        registerSlideshowViews(*factory, *app);
        if (!app->get<Effects>())
            app->create<Effects>();
        for (const char* id : {"60", "61"}) {
            QJsonObject p = json(kListPreset);
            p.insert("id", id);
            conf->Presets.set(QString::fromLatin1(id), p);
        }
        QJsonObject tutorial = json(kTutorialPreset);
        tutorial.insert("id", "63");
        conf->Presets.set(QStringLiteral("63"), tutorial);
        params(R"({"default_indent": "10", "tap_time": "300", "content_animation_time": "0.3",
                   "favorites_preset": "60", "notifications_preset": "61", "notification_preset": "1",
                   "tutorial_preset": "63", "favorites_screen_title": "I miei preferiti",
                   "favorite_instructions": "<p>Tocca la stella</p>", "notifications_screen_title": "Notifiche",
                   "notifications_instructions": "<p>Qui i messaggi</p>", "inrow_first_row": "3",
                   "tutorial_pager_inactive_icon": "images/icons/pager_inactive.png",
                   "tutorial_pager_active_icon": "images/icons/pager_active.png"})");
        conf->Language.set(QStringLiteral("NOTIFICATION_HB_TITLE"), QStringLiteral("Notifica"));
        conf->Language.set(QStringLiteral("UNDERSTOOD"), QStringLiteral("Ho capito"));
        answerScreen("home");
        openHome();
        http().clearRecord();
    }

    // --- answers
    void answerFavorites(const char* body, qint64 delayMs = 20)
    {
        http().onView(QStringLiteral("services"), QStringLiteral("favorites"), FakeAnswer::json(QByteArray(body)).late(delayMs));
    }
    // The list request of the notifications screen (the unread counter's has the task "active").
    void answerNotifications(const QByteArray& body, qint64 delayMs = 20)
    {
        http().on(
            [](const HttpRequest& r) {
                return r.var(QStringLiteral("view")) == QLatin1String("notifications") && !r.hasVar(QStringLiteral("task"));
            },
            FakeAnswer::json(body).late(delayMs));
    }
    void answerTutorial(const QString& id, const QByteArray& body, qint64 delayMs = 20)
    {
        http().on(
            [id](const HttpRequest& r) {
                return r.var(QStringLiteral("view")) == QLatin1String("tutorial") && r.var(QStringLiteral("id")) == id;
            },
            FakeAnswer::json(body).late(delayMs));
    }

    // --- screens
    // A system screen as the header bar's buttons open it; run until it is laid out.
    ScreenPtr openSystem(const QString& call, qint64 settleMs = 1000)
    {
        screens->getSystemScreen(nullptr, call);
        settle(settleMs);
        return screens->current();
    }
    // A tutorial screen: lockable as a screen's own, or opened from a link.
    ScreenPtr openTutorial(const QString& id, bool lockable, qint64 settleMs = 1000)
    {
        ScreenArguments args;
        args.screen.set(QStringLiteral("name"), QStringLiteral("Tutorial") + id);
        args.screen.set(QStringLiteral("preset"), QStringLiteral("63"));
        args.screen.set(QStringLiteral("targetView"), QStringLiteral("system"));
        args.screen.set(QStringLiteral("systemCall"), QStringLiteral("tutorial"));
        args.screen.set(QStringLiteral("targetViewId"), id);
        if (lockable)
            args.screen.set(QStringLiteral("lockable"), true);
        open(args);
        settle(settleMs);
        return screens->current();
    }

    // The screen last put on the stage (one that is still entering, say).
    ScreenPtr newestScreen() const
    {
        for (auto it = stage->children().rbegin(); it != stage->children().rend(); ++it)
            if (auto s = std::dynamic_pointer_cast<ScreenContainer>(*it))
                return s;
        return nullptr;
    }
    // Counts the "createScroller" requests of the screen last put on the stage.
    std::shared_ptr<int> countScrollerRequests() const
    {
        auto count = std::make_shared<int>(0);
        if (const ScreenPtr s = newestScreen())
            s->addListener(Screens::CreateScroller, [count](Event&) { ++*count; });
        return count;
    }

    // The named views of the content area of the screen on top (end markers left out).
    std::vector<NodePtr> rows() const
    {
        std::vector<NodePtr> out;
        const ScreenPtr s = screens->current();
        if (s && s->contentContainer)
            for (const NodePtr& n : s->contentContainer->children())
                if (!n->name().startsWith(QLatin1String("EmptyContent")))
                    out.push_back(n);
        return out;
    }
    QStringList rowNames() const
    {
        QStringList out;
        for (const NodePtr& n : rows())
            out << n->name();
        return out;
    }
    template <class T>
    std::shared_ptr<T> rowAs(int index) const
    {
        const auto all = rows();
        return index < int(all.size()) ? std::dynamic_pointer_cast<T>(all[std::size_t(index)]) : nullptr;
    }
    // A touch held on a node for `ms` before it ends.
    void hold(const NodePtr& node, qint64 ms)
    {
        const QPointF p = node->boundsIn(nullptr).center();
        stage->touchBegin(1, p, clock.nowMs());
        clock.advance(ms);
        stage->touchEnd(1, p, clock.nowMs());
    }
    // The screen on top is an alert titled `title`.
    bool alertOnTop(const QString& title) const
    {
        const ScreenPtr s = screens->current();
        return s && s->targetView() == QLatin1String("alert") && s->datas.str(QStringLiteral("name")) == title;
    }
    // The image requests whose address holds `part`.
    std::vector<ImageRequest> imagesAsked(const QString& part) const
    {
        std::vector<ImageRequest> out;
        for (const ImageRequest& r : fakes.images->requests())
            if (r.url.toString().contains(part))
                out.push_back(r);
        return out;
    }
    static std::shared_ptr<TextField> field(const Node& row, const char* name)
    {
        return std::dynamic_pointer_cast<TextField>(row.child(QLatin1String(name)));
    }
    static std::shared_ptr<TextField> field(const Node& row, const QString& name)
    {
        return std::dynamic_pointer_cast<TextField>(row.child(name));
    }
    // The text fields among `names` a row of height H still has, top to bottom, and
    // whether they stand as one block centred on their full heights, each line just
    // below the text of the one above.
    struct TextBlock {
        QStringList lines;
        bool centred = true;
    };
    static TextBlock textBlock(const Node& row, const QStringList& names, double H)
    {
        TextBlock b;
        double height = 0;
        for (const QString& name : names)
            if (const auto f = field(row, name)) {
                b.lines << name;
                height += f->height();
            }
        double y = (H - height) / 2;
        for (const QString& name : b.lines) {
            const auto f = field(row, name);
            b.centred = b.centred && qFuzzyCompare(1 + f->y(), 1 + y);
            y += f->textHeight();
        }
        return b;
    }
};
