#include "FrameTimes.h"
#include "support/ListApp.h"

#include "display/RenderCache.h"
#include "display/Renderer.h"
#include "platform/ImageLoader.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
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
        renderer.setNewPicturesPerFrame(Renderer::AppNewPicturesPerFrame);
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

// The stock-Qt reference programs (../shared/peers beside the source tree, or $SELVOR_PEERS).
QString peersDir()
{
    const QString given = qEnvironmentVariable("SELVOR_PEERS");
    return given.isEmpty() ? QDir(QStringLiteral(SELVOR_SOURCE_DIR "/../../shared/peers")).absolutePath() : given;
}

// The app's image source with a count of the loads still out, so that a frame can be
// counted once the pictures are in.
class CountedImages final : public ImageSource {
public:
    explicit CountedImages(std::unique_ptr<ImageSource> inner) : inner_(std::move(inner)) {}
    void load(const ImageRequest& request, Done done) override
    {
        ++out_;
        inner_->load(request, [this, done = std::move(done)](const ImageResult& r) {
            --out_;
            if (done)
                done(r);
        });
    }
    int out() const { return out_; }

private:
    std::unique_ptr<ImageSource> inner_;
    int out_ = 0;
};

// The item list's first frame as the reference list draws it (../shared/peers/firstlist):
// its answer of `count` news items (answerN.json) and its thumbnails, read by the app's
// own image loader (decoded and fitted on the thread pool, fitted copies kept in its
// memory cache, as on a second visit of a list), into the demo's news list screen.
struct ReferenceList {
    static constexpr qint64 kPictureFadeMs = 500;
    static constexpr qint64 kFrameMs = 17;
    NewsList list;
    CountedImages* images = nullptr;
    HttpTransport* transport = nullptr;
    bool ready = false;

    explicit ReferenceList(int count) : list(0)
    {
        const QDir dir(peersDir() + QStringLiteral("/firstlist"));
        QFile answer(dir.filePath(QStringLiteral("answer%1.json").arg(count)));
        if (!answer.open(QIODevice::ReadOnly))
            return;
        ListApp& t = list.t;
        t.http().on([](const HttpRequest& r) { return r.var(QStringLiteral("view")) == QLatin1String("itemlist"); },
                    FakeAnswer::json(answer.readAll()));
        for (const QString& name : QDir(dir.filePath(QStringLiteral("images/news"))).entryList(QDir::Files)) {
            QFile f(dir.filePath(QStringLiteral("images/news/") + name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString tail = QStringLiteral("/images/news/") + name;
            t.http().on([tail](const HttpRequest& r) { return r.url.path().endsWith(tail); }, FakeAnswer::text(f.readAll()));
        }
        auto counted = std::make_unique<CountedImages>(
            std::make_unique<ImageLoader>(t.http(), ImageLoader::Options{}));
        images = counted.get();
        t.app->platform().images = std::move(counted);
        list.clear();
        ready = true;
    }

    // From the request to the frame drawn with every picture in: the answer parsed, the
    // rows made and laid out, their images loaded and fitted (the pool's work waited
    // for), the frame rendered; with the milliseconds of each phase added to `phases`
    // (placed, laid out, pictures, faded in, rendered, render CPU).
    void run(double* phases = nullptr)
    {
        ListApp& t = list.t;
        QElapsedTimer timer;
        timer.start();
        qint64 at[5] = {};
        t.contents->getItemlist(list.screen);
        t.clock.advance(1);
        at[0] = timer.nsecsElapsed();
        t.stage->prepareFrame();
        at[1] = timer.nsecsElapsed();
        while (images->out() > 0) {
            QCoreApplication::processEvents();
            t.clock.advance(0);
            t.stage->prepareFrame();
        }
        at[2] = timer.nsecsElapsed();
        // The rows fade their pictures in: the frame is counted with them whole. Tweens
        // step on the frame clock's ticks, so the fade ends on the first tick past its
        // time: one frame more (the last tick within the fade left them at 0.999).
        t.clock.advance(kPictureFadeMs + kFrameMs);
        t.stage->prepareFrame();
        at[3] = timer.nsecsElapsed();
        timespec c0{}, c1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
        list.renderer.renderStageInto(*t.stage, list.target, QTransform());
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
        at[4] = timer.nsecsElapsed();
        if (!phases)
            return;
        for (int i = 0; i < 5; ++i)
            phases[i] += double(at[i] - (i ? at[i - 1] : 0)) / 1e6;
        // The frame's own thread: what the render costs beside what it waits for.
        phases[5] += double((c1.tv_sec - c0.tv_sec) * 1000000000LL + (c1.tv_nsec - c0.tv_nsec)) / 1e6;
    }
};

// Milliseconds from the reference answer's bytes to the first frame with its pictures
// (median, min, max over the runs after two warm-up ones), by item count: the figure
// beside the reference list's (scripts/bench-firstlist).
void BM_ItemListFirstFrame(benchmark::State& state)
{
    const int count = int(state.range(0));
    ReferenceList ref(count);
    if (!ref.ready) {
        state.SkipWithError("no reference answers (../shared/peers/firstlist; set SELVOR_PEERS)");
        return;
    }
    for (int i = 0; i < 2; ++i) { // the images' first decoding, the glyph caches
        ref.run();
        if (i == 0)
            state.counters["rows"] = ref.list.t.itemRows();
        // SELVOR_BENCH_SAVE=DIR keeps the frame, to set beside the reference's (PEER_SAVE).
        if (const QString dir = qEnvironmentVariable("SELVOR_BENCH_SAVE"); i == 1 && !dir.isEmpty())
            ref.list.target.save(dir + QStringLiteral("/selvor-firstlist-%1.png").arg(count));
        ref.list.clear();
    }
    double phases[6] = {};
    std::vector<double> ms = timedIterations(state, [&] { ref.run(phases); }, [&] { ref.list.clear(); });
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    // Where the time goes, per run: answer and rows placed, laid out, pictures waited
    // for, pictures faded in, frame rendered (and the render's CPU time on its thread).
    const double n = std::max<double>(1, double(ms.size()));
    const char* names[5] = {"placed_ms", "laidout_ms", "pictures_ms", "faded_ms", "rendered_ms"};
    for (int i = 0; i < 5; ++i)
        state.counters[names[i]] = phases[i] / n;
    state.counters["render_cpu_ms"] = phases[5] / n;
    std::fprintf(stderr, "selvor-firstlist items=%d reps=%zu median=%.3f min=%.3f max=%.3f ms\n", count, ms.size(),
                 ms[ms.size() / 2], ms.front(), ms.back());
}
BENCHMARK(BM_ItemListFirstFrame)->Arg(10)->Arg(100)->Arg(1000)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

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
