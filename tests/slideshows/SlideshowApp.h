#pragma once

#include "support/ScreenApp.h"

#include "com/scrollController/ScrollController.h"
#include "views/elements/PagerElement.h"
#include "views/elements/SlideshowViews.h"
#include "views/elements/fixed_slideShow.h"
#include "views/elements/slideshowRow.h"

#include <QJsonArray>

// A ScreenApp with the slideshow views, its home screen entered (a long empty page,
// so the home has a scroller of its own), and helpers for slides answers, the
// slideshow element on the home page and finger gestures.
//
//   SlideshowApp t;
//   t.answerSlides("7", t.slides(3));
//   auto show = t.addElement(R"({"slideshow_catid": "7", "element_height": "200"})");
//   t.settle(100);                       // answer laid out
struct SlideshowApp : ScreenApp {
    explicit SlideshowApp(const FakePlatformOptions& options = {}) : ScreenApp(options)
    {
        registerSlideshowViews(*factory, *app);
        params(R"({"default_indent": "10", "tap_time": "300"})");
        answerScreen("home");
        openHome();
        home = screens->current();
        // A page taller than the stage, so the home screen scrolls.
        home->contentContainer->addChild(box(400, 3000));
        home->dispatch(Screens::CreateScroller);
        http().clearRecord();
    }

    // `n` slides "Offerta 0".."Offerta n-1", each opening screen "10" + i, labelled "promo" + i.
    static QJsonArray slides(int n)
    {
        QJsonArray list;
        for (int i = 0; i < n; ++i)
            list.append(slide(i));
        return list;
    }
    static QJsonObject slide(int i, const char* aspectExtra = "{}", const char* navExtra = "{}")
    {
        QJsonObject aspect = json(aspectExtra);
        if (!aspect.contains("title"))
            aspect.insert("title", QStringLiteral("Offerta %1").arg(i));
        if (!aspect.contains("slide_image_phone"))
            aspect.insert("slide_image_phone", QStringLiteral("images/slides/promo%1.png").arg(i));
        QJsonObject nav = json(navExtra);
        for (const auto& [k, v] : {std::pair{"targetView", QJsonValue("screen")},
                                   std::pair{"targetViewId", QJsonValue(QStringLiteral("10%1").arg(i))},
                                   std::pair{"target_headerbar_title", QJsonValue(QStringLiteral("Promo %1").arg(i))},
                                   std::pair{"Event_label", QJsonValue(QStringLiteral("promo%1").arg(i))}})
            if (!nav.contains(k))
                nav.insert(k, v);
        return QJsonObject{{"aspect_params", aspect}, {"navigation_params", nav}, {"preset_override", QJsonObject()}};
    }
    // The slides answer for a category: {"elements": list}.
    void answerSlides(const QString& catid, const QJsonArray& list, qint64 delayMs = 20)
    {
        http().on([catid](const HttpRequest& r) { return r.var("view") == "slides" && r.var("id") == catid; },
                  FakeAnswer::json(QJsonObject{{"elements", list}}).late(delayMs));
    }

    // The slideshow element on the home page at y, as the element flow adds it.
    std::shared_ptr<slideshowRow> addElement(const char* typeParams, const char* aspect = "{}", double y = 0,
                                             const ScreenPtr& on = {})
    {
        const ScreenPtr screen = on ? on : home;
        auto view = factory->createAs<slideshowRow>("slideshowRow");
        view->setScreenContainer(screen);
        view->id = "9";
        view->TypeParams = Record(json(typeParams));
        view->AspectParams = Record(json(aspect));
        view->setPosition(0, y);
        screen->contentContainer->addChild(view);
        view->TypeParams.set("element_width", 100);
        return view;
    }

    // A finger put down at a stage point (and the pointer press it makes).
    void fingerDown(QPointF p) { stage->touchBegin(1, p, clock.nowMs()); }
    void fingerUp(QPointF p) { stage->touchEnd(1, p, clock.nowMs()); }
    // A finger drawn from `from` to `to` over `ms`, a move every frame, then lifted.
    void swipe(QPointF from, QPointF to, qint64 ms = 160)
    {
        fingerDown(from);
        const int steps = int(std::max<qint64>(1, ms / 16));
        for (int i = 1; i <= steps; ++i) {
            clock.advance(16);
            stage->touchMove(1, from + (to - from) * (double(i) / steps), clock.nowMs());
            stage->prepareFrame();
        }
        fingerUp(to);
    }
    // The stage point at the centre of a node.
    static QPointF centre(const NodePtr& node) { return node->boundsIn(nullptr).center(); }

    // The page a slideshow shows (from its strip's scroll position).
    static int shownPage(const std::shared_ptr<ScrollController>& scroller, double W)
    {
        return scroller ? int(std::lround(scroller->scrollPosition().x() / W)) : 0;
    }
    // The state of each pager dot, "2" for the active one: "2111".
    static QString dots(const SlideStrip* strip)
    {
        QString out;
        if (!strip || !strip->pagerContainer)
            return out;
        for (const NodePtr& d : strip->pagerContainer->children())
            if (auto dot = std::dynamic_pointer_cast<PagerElement>(d))
                out += QString::number(dot->state());
        return out;
    }

    ScreenPtr home;
};
