#pragma once

#include "com/scrollController/ScrollController.h"
#include "display/InputEvents.h"
#include "support/StageFixture.h"

#include <QStringList>

#include <vector>

// A content box in a touch container on a manual clock, with a scroller attached and
// a log of its events. Fingers move in stage pixels; with scale 1 a pixel is a unit.
struct ScrollerFixture {
    StageFixture f{QSize(400, 800)};
    NodePtr container, content;
    std::shared_ptr<ScrollController> sc;
    std::vector<std::pair<QString, qint64>> events; // name, clock time
    QStringList debugs;

    qint64 now() const { return f.clock.nowMs(); }

    // `content` units of content (scaled by `scale` into the container), seen through
    // `viewport` (container units).
    void build(QSizeF contentSize, QRectF viewport = QRectF(0, 0, 200, 200), double scale = 1, bool attach = true)
    {
        container = f.stage->addChild(StageFixture::box("gestureContainer", 400, 800, Qt::white, 0));
        content = container->addChild(StageFixture::box("contentContainer", contentSize.width(), contentSize.height(),
                                                        Qt::blue));
        content->setScale(scale);
        sc = ScrollController::create(f.scheduler, nullptr, [this](const QString& m) { debugs << m; });
        for (const QString& name :
             {ScrollController::START_SCROLLING, ScrollController::SCROLL_POSITION_CHANGE,
              ScrollController::PAGE_CHANGE, ScrollController::SCROLL_RELEASE_OUTSIDE_TOP,
              ScrollController::STOP_SCROLLING})
            sc->addListener(name, [this, name](Event&) { events.emplace_back(name, now()); });
        if (attach)
            sc->addScrollControll(content, container, viewport, std::nullopt, scale);
    }

    // The finger goes down at `from`, moves by `by` in steps of 8 ms over `ms` (a
    // multiple of 8) with the clock running, rests `holdMs`, and is lifted unless told not to.
    void drag(QPointF from, QPointF by, qint64 ms, qint64 holdMs = 0, bool release = true)
    {
        f.stage->touchBegin(0, from, now());
        const qint64 n = std::max<qint64>(1, ms / 8);
        for (qint64 i = 1; i <= n; ++i) {
            f.clock.advance(8);
            f.stage->touchMove(0, from + by * (double(i) / double(n)), now());
        }
        f.clock.advance(holdMs);
        if (release)
            f.stage->touchEnd(0, from + by, now());
    }

    // Runs the clock until the scroller's frame loop has stopped (at most `limitMs`).
    qint64 settle(qint64 limitMs = 10000)
    {
        const qint64 start = now();
        while (sc->running() && now() - start < limitMs)
            f.clock.advance(1);
        return now();
    }

    int count(const QString& name) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.first == name;
        return n;
    }
    qint64 lastTime(const QString& name) const
    {
        qint64 t = -1;
        for (const auto& e : events)
            if (e.first == name)
                t = e.second;
        return t;
    }
    double y() const { return sc->scrollPosition().y(); }
    double x() const { return sc->scrollPosition().x(); }
};
