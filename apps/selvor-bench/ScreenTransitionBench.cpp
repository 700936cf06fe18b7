#include "FrameTimes.h"
#include "display/ColorTransform.h"
#include "display/Fonts.h"
#include "display/RenderCache.h"
#include "display/Renderer.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "runtime/Scheduler.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kW = 1080, kH = 2340;

QImage picture(QColor base, QColor spot)
{
    QImage img(120, 120, QImage::Format_ARGB32_Premultiplied);
    img.fill(base);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(spot);
    p.setPen(Qt::NoPen);
    p.drawEllipse(15, 15, 90, 90);
    return img;
}

std::shared_ptr<TextField> text(const Fonts& fonts, const QString& s, const char* face, double size, quint32 colour)
{
    auto t = TextField::create(fonts);
    TextFormat f;
    f.font = QString::fromLatin1(face);
    f.size = size;
    f.color = colour;
    t->setDefaultTextFormat(f);
    t->setAutoSize(TextAutoSize::Left);
    t->setText(s);
    return t;
}

// The screen that a transition covers: a header bar, a banner picture and a list of
// offer rows (background, rounded picture, title, subtitle, price, divider), in base
// units scaled to a 1080 x 2340 display, as the screens build them. It dims to half
// way to black while it slides a third of the way out, as the covered screen of
// every screen transition does.
struct CoveredScreen {
    static constexpr double kBaseW = 400;
    static constexpr int kFrames = 24; // a 0.4 s transition at 60 frames a second
    ManualClock clock;
    Scheduler scheduler{clock};
    Fonts fonts;
    std::shared_ptr<Stage> stage = Stage::create(scheduler, QSize(kW, kH));
    NodePtr screen = Node::create(QStringLiteral("screen"));
    Renderer renderer;
    QImage target{kW, kH, QImage::Format_ARGB32_Premultiplied};
    int frameNo = 0;

    explicit CoveredScreen(bool cached)
    {
        fonts.registerFrom();
        const double scale = kW / kBaseW;
        const double baseH = kH / scale;
        screen->setScale(scale);
        auto bg = screen->addChild(Node::create(QStringLiteral("background")));
        bg->graphics().beginFill(QColor(246, 247, 250));
        bg->graphics().drawRect(0, 0, kBaseW, baseH);

        auto bar = screen->addChild(Node::create(QStringLiteral("headerBar")));
        bar->graphics().beginFill(QColor(9, 49, 103));
        bar->graphics().drawRect(0, 0, kBaseW, 56);
        auto title = bar->addChild(text(fonts, QStringLiteral("Offerte della settimana"), "standard-bold", 20, 0xFFFFFF));
        title->setPosition(56, 14);

        auto banner = screen->addChild(Node::create(QStringLiteral("banner")));
        banner->graphics().drawBitmap(picture(QColor(227, 6, 19), QColor(255, 200, 40)), QRectF(0, 0, kBaseW, 160));
        banner->setY(56);
        auto shade = banner->addChild(Node::create(QStringLiteral("shade")));
        shade->graphics().beginGradientFill({{0, Qt::black, 0}, {1, Qt::black, 0.6}}, 90);
        shade->graphics().drawRect(0, 80, kBaseW, 80);

        const QImage thumb = picture(QColor(30, 60, 140), QColor(250, 200, 40));
        for (int i = 0; 216 + i * 88 < baseH; ++i) {
            auto row = screen->addChild(Node::create(QStringLiteral("row")));
            row->setY(216 + i * 88);
            row->graphics().beginFill(i % 2 ? QColor(255, 255, 255) : QColor(250, 250, 252));
            row->graphics().drawRect(0, 0, kBaseW, 88);
            auto pic = row->addChild(Node::create(QStringLiteral("imageContainer")));
            pic->graphics().drawBitmap(thumb, QRectF(0, 0, 64, 64));
            pic->setPosition(16, 12);
            auto round = row->addChild(Node::create(QStringLiteral("rounded_mask")));
            round->graphics().beginFill(Qt::black);
            round->graphics().drawRoundRect(16, 12, 64, 64, 16);
            pic->setMask(round);
            auto t = row->addChild(text(fonts, QStringLiteral("Frutta e verdura %1").arg(i + 1), "standard-bold", 16,
                                        0x093167));
            t->setPosition(92, 14);
            auto s = row->addChild(text(fonts, QStringLiteral("Valida fino al %1 marzo").arg(i % 28 + 1),
                                        "standard-light", 13, 0x555555));
            s->setPosition(92, 38);
            auto price = row->addChild(text(fonts, QStringLiteral("%1,90 €").arg(i % 9 + 1), "option-bold", 18,
                                            0xE30613));
            price->setPosition(300, 30);
            auto div = row->addChild(Node::create(QStringLiteral("rowDiv")));
            div->graphics().beginFill(QColor(220, 220, 220));
            div->graphics().drawRect(0, 87, kBaseW, 1);
        }
        stage->addChild(screen);
        if (cached) {
            screen->setCacheAsBitmap(true);
            renderer.setCacheFactory(BitmapRenderCache::factory());
            renderer.setNewPicturesPerFrame(Renderer::AppNewPicturesPerFrame);
        }
        stage->prepareFrame();
        // The screen was on show before the transition began.
        renderer.renderStageInto(*stage, target, QTransform());
    }

    void frame()
    {
        const double k = double(frameNo % kFrames + 1) / kFrames;
        ++frameNo;
        screen->setBrightness(-0.5 * k);
        screen->setX(-kW / 3.0 * k);
        renderer.renderStageInto(*stage, target, QTransform());
    }
};

// Milliseconds per frame of the covered screen's dim and slide (p50, p99 and max over
// 600 frames, 25 transitions, the reference slide's figures): range 0 draws the screen
// each frame, 1 draws it from its render cache (dimmed and moved), as transitions do.
void BM_DimAndSlideFrame(benchmark::State& state)
{
    CoveredScreen s(state.range(0) == 1);
    const std::vector<double> ms = timedIterations(state, [&] { s.frame(); });
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
    state.counters["layers"] = s.renderer.stats().layers;
    if (auto* c = dynamic_cast<BitmapRenderCache*>(s.screen->renderCache().get()))
        state.counters["renders"] = c->renders();
    std::fprintf(stderr, "selvor-slide cached=%d frames=%zu p50=%.3f p99=%.3f max=%.3f ms\n", int(state.range(0)),
                 ms.size(), percentile(ms, 0.50), percentile(ms, 0.99), state.counters["max_ms"].value);
}
BENCHMARK(BM_DimAndSlideFrame)
    ->ArgName("cached")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Milliseconds to dim one full-screen picture, as the cached frame does.
void BM_ColourTransformFullScreen(benchmark::State& state)
{
    QImage source(kW, kH, QImage::Format_RGB32);
    source.fill(QColor(246, 247, 250));
    {
        QPainter p(&source);
        p.drawImage(QRect(0, 0, kW, kH / 3), picture(QColor(227, 6, 19), QColor(255, 200, 40)));
    }
    const ColorTransform dim = ColorTransform::brightness(-0.5);
    QImage out;
    for (auto _ : state) {
        dim.applyTo(source, out);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_ColourTransformFullScreen)->Unit(benchmark::kMillisecond);

} // namespace
