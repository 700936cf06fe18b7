#include "FrameTimes.h"
#include "com/scrollController/ScrollController.h"
#include "display/Fonts.h"
#include "display/RenderCache.h"
#include "display/Renderer.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "runtime/Scheduler.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The list rows of the Qt Quick reference list (background, rounded coloured square,
// bold title, grey subtitle, divider), 216 px high on a 1080 x 2340 phone, built the
// way the app's screens build content: rows in base units in a content container
// scaled to the display, scrolled by a finger through the ScrollController and drawn
// by the renderer into an image every frame.
struct ScrolledRows {
    static constexpr double kStageW = 1080, kStageH = 2340;
    static constexpr double kScale = kStageW / 400; // base units to pixels on a phone
    static constexpr double kRowH = 216 / kScale;
    static constexpr double kStepPx = 10;           // finger travel per frame
    static constexpr double kGripTop = 200, kGripBottom = 2200;

    ManualClock clock;
    Scheduler scheduler{clock};
    Fonts fonts;
    std::shared_ptr<Stage> stage = Stage::create(scheduler, QSize(int(kStageW), int(kStageH)));
    NodePtr container = Node::create(QStringLiteral("gestureContainer"));
    NodePtr content = Node::create(QStringLiteral("contentContainer"));
    std::shared_ptr<ScrollController> scroller = ScrollController::create(scheduler);
    Renderer renderer;
    QImage target{int(kStageW), int(kStageH), QImage::Format_ARGB32_Premultiplied};
    QPointF finger{540, kGripBottom};
    qint64 frameMs = 17;

    ScrolledRows(int rows, bool cacheRows)
    {
        fonts.registerFrom();
        renderer.setCacheFactory(BitmapRenderCache::factory());
        renderer.setNewPicturesPerFrame(Renderer::AppNewPicturesPerFrame);
        stage->setBackground(QColor(0xf2, 0xf2, 0xf2));
        TextFormat title;
        title.font = QStringLiteral("standard-bold");
        title.size = 44 / kScale;
        TextFormat subtitle;
        subtitle.font = QStringLiteral("standard-regular");
        subtitle.size = 36 / kScale;
        subtitle.color = 0x666666;
        for (int i = 0; i < rows; ++i) {
            auto row = Node::create(QStringLiteral("row%1").arg(i));
            row->graphics().beginFill(i % 2 ? QColor(0xff, 0xff, 0xff) : QColor(0xfa, 0xfa, 0xfa));
            row->graphics().drawRect(0, 0, 400, kRowH);
            auto square = row->addChild(Node::create(QStringLiteral("imgCont")));
            square->graphics().beginFill(QColor::fromHslF((i * 37 % 360) / 360.0, 0.6, 0.5));
            square->graphics().drawRoundRect(0, 0, 162 / kScale, 162 / kScale, 16 / kScale);
            square->setPosition(27 / kScale, 27 / kScale);
            auto t = TextField::create(fonts, QStringLiteral("TitleTF"));
            t->setDefaultTextFormat(title);
            t->setWidth(820 / kScale);
            t->setHeight(60 / kScale);
            t->setPosition(216 / kScale, 40 / kScale);
            t->setText(QStringLiteral("Offerta %1: pasta di grano duro 500 g").arg(i));
            row->addChild(t);
            auto s = TextField::create(fonts, QStringLiteral("SubtitleTF"));
            s->setDefaultTextFormat(subtitle);
            s->setWidth(820 / kScale);
            s->setHeight(50 / kScale);
            s->setPosition(216 / kScale, 110 / kScale);
            s->setText(QStringLiteral("Valida fino al 31 dicembre, in tutti i punti vendita"));
            row->addChild(s);
            auto divider = row->addChild(Node::create(QStringLiteral("rowDivider")));
            divider->graphics().beginFill(QColor(0xdd, 0xdd, 0xdd));
            divider->graphics().drawRect(0, 0, 1026 / kScale, 2 / kScale);
            divider->setPosition(27 / kScale, 214 / kScale);
            row->setY(i * kRowH);
            row->setCacheAsBitmap(cacheRows);
            content->addChild(row);
        }
        // A transparent surface takes the touches, as a screen's gesture container does.
        container->graphics().beginFill(Qt::black, 0);
        container->graphics().drawRect(0, 0, kStageW, kStageH);
        content->setScale(kScale);
        container->addChild(content);
        stage->addChild(container);
        scroller->horizontalScrollingEnabled = false;
        scroller->addScrollControll(content, container, QRectF(0, 0, kStageW, kStageH), std::nullopt, kScale);
        stage->prepareFrame();
        stage->touchBegin(0, finger, clock.nowMs());
    }

    // One display frame: the finger moves 10 px up, the frame runs (the scroller's
    // step), and the stage is drawn into the frame's image. Near the top of the screen the
    // finger is lifted and put down again at the bottom, as a thumb does.
    const QImage& frame()
    {
        if (finger.y() - kStepPx < kGripTop) {
            stage->touchEnd(0, finger, clock.nowMs());
            finger.setY(kGripBottom);
            stage->touchBegin(0, finger, clock.nowMs());
        }
        finger.ry() -= kStepPx;
        stage->touchMove(0, finger, clock.nowMs());
        clock.advance(frameMs);
        frameMs = frameMs == 17 ? 16 : 17; // 60 frames a second on whole milliseconds
        // Into the frame kept from frame to frame, as the app's window and headless run draw.
        renderer.renderStageInto(*stage, target, QTransform());
        return target;
    }
};

// Milliseconds per frame (p50, p99, max over 600 frames after 5 warm-up frames, the
// reference list's figures) by row count; the cost should not grow with the rows.
// Arguments: rows, and whether each row keeps a render cache.
void BM_ScrollerListFrame(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    ScrolledRows list(rows, state.range(1) != 0);
    for (int i = 0; i < 5; ++i)
        list.frame();
    const double startY = list.scroller->scrollPosition().y();
    const std::vector<double> ms =
        timedIterations(state, [&] { benchmark::DoNotOptimize(list.frame().constBits()); });
    const double travelled = (list.scroller->scrollPosition().y() - startY) * ScrolledRows::kScale;
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
    state.counters["px_per_frame"] = travelled / double(ms.size());
    state.counters["drawn"] = list.renderer.stats().drawn;
    std::fprintf(stderr, "selvor-list rows=%d cache=%d frames=%zu p50=%.3f p99=%.3f max=%.3f ms\n", rows,
                 int(state.range(1)), ms.size(), percentile(ms, 0.50), percentile(ms, 0.99), state.counters["max_ms"].value);
}
BENCHMARK(BM_ScrollerListFrame)
    ->ArgNames({"rows", "rowcache"})
    ->Args({100, 0})
    ->Args({300, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Args({300, 1})
    ->Args({1000, 1})
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
