#include "display/Renderer.h"
#include "runtime/Scheduler.h"
#include "display/Stage.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

QImage thumbnail()
{
    QImage img(180, 180, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(30, 60, 140));
    QPainter p(&img);
    p.setBrush(QColor(250, 200, 40));
    p.drawEllipse(20, 20, 140, 140);
    return img;
}

// A list of rows in a scroll window the size of a 1080 x 2340 phone; each row has
// two rectangles, a bitmap and a divider, each its own node, as views build them.
struct ScrolledList {
    static constexpr double kRowH = 200;
    ManualClock clock;
    Scheduler scheduler{clock};
    std::shared_ptr<Stage> stage = Stage::create(scheduler, QSize(1080, 2340));
    NodePtr list = Node::create(QStringLiteral("list"));
    Renderer renderer;
    QImage target{1080, 2340, QImage::Format_ARGB32_Premultiplied};
    double range = 0;

    explicit ScrolledList(int rows)
    {
        const QImage pic = thumbnail();
        auto window = Node::create(QStringLiteral("window"));
        window->setScrollRect(QRectF(0, 0, 1080, 2340));
        window->addChild(list);
        for (int i = 0; i < rows; ++i) {
            auto row = Node::create(QStringLiteral("row"));
            auto bg = row->addChild(Node::create(QStringLiteral("bg")));
            bg->graphics().beginFill(i % 2 ? QColor(255, 255, 255) : QColor(248, 248, 248));
            bg->graphics().drawRect(0, 0, 1080, kRowH);
            auto accent = row->addChild(Node::create(QStringLiteral("accent")));
            accent->graphics().beginFill(QColor(200, 16, 46));
            accent->graphics().drawRect(0, 0, 12, kRowH);
            auto image = row->addChild(Node::create(QStringLiteral("image")));
            image->graphics().drawBitmap(pic, QRectF(0, 0, 160, 160));
            image->setPosition(40, 20);
            auto divider = row->addChild(Node::create(QStringLiteral("divider")));
            divider->graphics().lineStyle(2, QColor(220, 220, 220));
            divider->graphics().drawLine(0, 0, 1080, 0);
            divider->setY(kRowH - 1);
            row->setY(i * kRowH);
            list->addChild(row);
        }
        stage->addChild(window);
        stage->prepareFrame();
        range = std::max(10.0, rows * kRowH - 2340);
    }

    void frame()
    {
        double y = list->y() - 10;
        if (-y > range)
            y = 0;
        list->setY(y);
        renderer.renderStageInto(*stage, target, QTransform());
    }
};

// Milliseconds per frame of a list moved 10 pixels a frame, by row count: off-screen
// rows are culled, so the time should stay flat from 100 to 1,000 rows.
void BM_ScrolledListFrame(benchmark::State& state)
{
    ScrolledList s(static_cast<int>(state.range(0)));
    for (auto _ : state)
        s.frame();
    state.counters["drawn"] = s.renderer.stats().drawn;
    state.counters["visited"] = s.renderer.stats().visited;
}
BENCHMARK(BM_ScrolledListFrame)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
