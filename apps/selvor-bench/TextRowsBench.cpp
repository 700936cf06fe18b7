/*
 * Times one scroll step of a 300-row text list under three ways of drawing it, so that the cost of
 * each can be compared. The constructor builds the whole tree, sets up the render cache when the
 * mode asks for it, and draws one frame. The timed loop then only moves the content container and
 * renders the stage into the same image. The mode has to be known at construction because it is
 * applied to each text field and row as it is built.
 */
#include "display/Fonts.h"
#include "display/RenderCache.h"
#include "display/Renderer.h"
#include "runtime/Scheduler.h"
#include "display/Stage.h"
#include "display/Templates.h"
#include "display/TextField.h"
#include "display/ViewFactory.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

// 300 rows of a phone list (background, title and subtitle text fields, divider) in
// a content container scaled to a 1080 x 2340 display, as the screens build them,
// moved 10 display pixels a frame.
struct TextRows {
    static constexpr double kBaseW = 400;
    static constexpr double kRowH = 72;
    static constexpr int kRows = 300;
    // Members are initialised in the order they are declared, so the clock must stay above the
    // scheduler, the scheduler above the stage, and the fonts and templates above the factory.
    ManualClock clock;
    Scheduler scheduler{clock};
    Fonts fonts;
    TemplateRegistry templates;
    ViewFactory factory{fonts, templates};
    std::shared_ptr<Stage> stage = Stage::create(scheduler, QSize(1080, 2340));
    NodePtr content = Node::create(QStringLiteral("contentContainer"));
    std::vector<NodePtr> rows;
    Renderer renderer;
    QImage target{1080, 2340, QImage::Format_ARGB32_Premultiplied};
    double range = 0;

    // The benchmark casts its argument straight to this type, so the values 0, 1 and 2 must keep
    // matching the Arg list at the end.
    enum Mode { Glyphs, FieldBitmaps, RowCache };

    explicit TextRows(Mode mode)
    {
        fonts.registerFrom();
        templates.loadFolder();
        // 1080 / 400 = 2.7, so a 72-unit row is 194.4 display pixels high and about twelve rows
        // fill the screen.
        const double scale = 1080 / kBaseW;
        content->setScale(scale);
        TextFormat title;
        title.font = QStringLiteral("standard-bold");
        title.size = 18;
        title.color = 0x093167;
        TextFormat subtitle;
        subtitle.font = QStringLiteral("standard-light");
        subtitle.size = 14;
        subtitle.color = 0x555555;
        for (int i = 0; i < kRows; ++i) {
            auto row = Node::create(QStringLiteral("row%1").arg(i));
            row->graphics().beginFill(i % 2 ? QColor(255, 255, 255) : QColor(246, 247, 250));
            row->graphics().drawRect(0, 0, kBaseW, kRowH);
            auto t = TextField::create(fonts, QStringLiteral("TitleTF"));
            t->setDefaultTextFormat(title);
            t->setAutoSize(TextAutoSize::Left);
            t->setPosition(20, 14);
            t->setText(QStringLiteral("Offerta %1: frutta e verdura di stagione").arg(i + 1));
            // RowCache turns field bitmaps on too, so modes 1 and 2 differ only in the caching of
            // rows.
            t->setBitmapCache(mode != Glyphs);
            row->addChild(t);
            auto s = TextField::create(fonts, QStringLiteral("SubtitleTF"));
            s->setDefaultTextFormat(subtitle);
            s->setAutoSize(TextAutoSize::Left);
            s->setPosition(20, 40);
            s->setText(QStringLiteral("Valida fino al %1 marzo nei punti vendita Selvor").arg(i % 28 + 1));
            s->setBitmapCache(mode != Glyphs);
            row->addChild(s);
            if (auto div = factory.create(QStringLiteral("rowDivider"))) {
                div->setPosition(kBaseW / 2, kRowH);
                div->setTint(QColor(200, 200, 200), 1);
                row->addChild(div);
            }
            row->setY(i * kRowH);
            row->setCacheAsBitmap(mode == RowCache);
            content->addChild(row);
            rows.push_back(row);
        }
        if (mode == RowCache) {
            renderer.setCacheFactory(BitmapRenderCache::factory());
            renderer.setNewPicturesPerFrame(Renderer::AppNewPicturesPerFrame);
        }
        stage->addChild(content);
        stage->prepareFrame();
        // The container's y is in its parent's units, so the content height has to be scaled: 300
        // * 72 * 2.7 - 2340 = 55980. At 10 pixels a frame the list starts again from the top after
        // 5598 steps.
        range = kRows * kRowH * scale - 2340;
        // The first screenful is drawn before timing starts, as the screen's entry does.
        renderer.renderStageInto(*stage, target, QTransform());
    }

    void frame()
    {
        double y = content->y() - 10;
        if (-y > range)
            y = 0;
        content->setY(y);
        renderer.renderStageInto(*stage, target, QTransform());
    }
};

// Milliseconds per frame: mode 0 draws every glyph from the kept layout each frame,
// 1 blits each text field's own bitmap (no render cache), 2 blits each row from its
// render cache.
void BM_TextRowsScrollFrame(benchmark::State& state)
{
    // Built outside the loop, so neither the tree nor the first frame is timed.
    TextRows rows(static_cast<TextRows::Mode>(state.range(0)));
    for (auto _ : state)
        rows.frame();
    state.counters["layers"] = rows.renderer.stats().layers;
    state.counters["drawn"] = rows.renderer.stats().drawn;
}
BENCHMARK(BM_TextRowsScrollFrame)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
