#include "support/ListApp.h"

#include "display/RenderCache.h"
#include "display/Renderer.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>
#include <vector>

namespace {

// The demo's news answer grown to `count` items (its 35 items again and again, each
// with an id of its own), as the bytes the server sends.
QByteArray newsAnswer(int count)
{
    const QJsonObject demo = QJsonDocument::fromJson(ChainApp::demo(QStringLiteral("views/itemlist.101.json"))).object();
    const QJsonArray source = demo.value("items").toArray();
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        QJsonObject item = source.at(i % source.size()).toObject();
        item.insert("id", QString::number(10000 + i));
        items.append(item);
    }
    QJsonObject answer = demo;
    QJsonArray categories = answer.value("categories").toArray();
    QJsonObject category = categories.first().toObject();
    category.insert("itemcount", QString::number(count));
    categories.replace(0, category);
    answer.insert("categories", categories);
    answer.insert("items", items);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// The news list screen of the demo configuration at 1080 x 2340, one page of every
// item, on the manual clock. Each run() clears the body and lays it out again from the
// answer's bytes to the first rendered frame.
struct NewsList {
    ListApp t;
    ScreenPtr screen;
    Renderer renderer;
    QImage target{1080, 2340, QImage::Format_ARGB32_Premultiplied};

    explicit NewsList(int count)
    {
        const QJsonObject config = QJsonDocument::fromJson(ChainApp::demo(QStringLiteral("views/config.json"))).object();
        t.conf->Presets.set(QStringLiteral("41"), config.value("presets").toObject().value("41"));
        // Every row on one page, no fade-ins: the first frame shows the list as it stands.
        t.params(R"({"itemlist_limit": "1000", "default_indent": "10", "content_animation_time": "0"})");
        t.preset("41", R"({"itemlist_items_use_animation": "0", "headerbar_type": "default"})");
        t.http().on([](const HttpRequest& r) { return r.var(QStringLiteral("view")) == QLatin1String("itemlist"); },
                    FakeAnswer::json(newsAnswer(count)));
        renderer.setCacheFactory(BitmapRenderCache::factory());
        screen = t.openList(QStringLiteral("101"));
        frame();
    }

    void clear()
    {
        ContentContainer& c = *screen->contentContainer;
        for (const NodePtr& n : std::vector<NodePtr>(c.children()))
            n->removeFromParent();
        screen->rowsOutOfSight.clear();
        c.nextY = 0;
        c.setY(0);
        screen->geoOrdering = false;
        t.stage->prepareFrame();
    }

    // The request, its answer (parsed), the page laid out and the first frame rendered;
    // the milliseconds of each phase are added to `phases` (answer and page placed, rows
    // laid out for the frame, frame rendered).
    void run(double* phases = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        t.contents->getItemlist(screen);
        t.clock.advance(1);
        const qint64 placed = timer.nsecsElapsed();
        t.stage->prepareFrame();
        const qint64 prepared = timer.nsecsElapsed();
        renderer.renderStageInto(*t.stage, target, QTransform());
        if (phases) {
            phases[0] += placed / 1e6;
            phases[1] += (prepared - placed) / 1e6;
            phases[2] += (timer.nsecsElapsed() - prepared) / 1e6;
        }
    }

    void frame()
    {
        t.stage->prepareFrame();
        renderer.renderStageInto(*t.stage, target, QTransform());
    }
};

// Milliseconds from a news answer's bytes to its first rendered frame, by item count
// (every item on the one page): parse, header, rows made from their templates, the
// layout of the rows in sight, the frame; with the share of each phase.
void BM_NewsListFirstFrame(benchmark::State& state)
{
    NewsList list(int(state.range(0)));
    double phases[3] = {0, 0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        list.clear();
        state.ResumeTiming();
        list.run(phases);
    }
    state.counters["rows"] = list.t.itemRows();
    const double n = std::max<double>(1, double(state.iterations()));
    state.counters["placed_ms"] = phases[0] / n;
    state.counters["laidout_ms"] = phases[1] / n;
    state.counters["rendered_ms"] = phases[2] / n;
}
BENCHMARK(BM_NewsListFirstFrame)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// Milliseconds per frame of the laid-out list scrolled by a finger 10 px a frame (the
// kinetic scroller follows it), by item count; p50, p99 and max over the frames.
void BM_NewsListScrollFrame(benchmark::State& state)
{
    NewsList list(int(state.range(0)));
    Stage& stage = *list.t.stage;
    const double x = 540;
    const double top = 2000;
    std::vector<double> ms;
    QElapsedTimer timer;
    double finger = top;
    stage.touchBegin(1, {x, finger}, list.t.clock.nowMs());
    for (auto _ : state) {
        timer.start();
        finger -= 10;
        if (finger < 400) {
            // A new stroke from the bottom: lift, then put the finger down again.
            stage.touchEnd(1, {x, finger}, list.t.clock.nowMs());
            finger = top;
            stage.touchBegin(1, {x, finger}, list.t.clock.nowMs());
        }
        list.t.clock.advance(16);
        stage.touchMove(1, {x, finger}, list.t.clock.nowMs());
        list.frame();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    stage.touchEnd(1, {x, finger}, list.t.clock.nowMs());
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
        state.counters["max_ms"] = ms.back();
    }
    state.counters["scrolled"] = -list.screen->contentContainer->y();
    if (list.screen->scroller)
        state.counters["scrolled"] = list.screen->scroller->scrollPosition().y();
}
BENCHMARK(BM_NewsListScrollFrame)->Arg(100)->Arg(1000)->Iterations(600)->Unit(benchmark::kMillisecond);

} // namespace
