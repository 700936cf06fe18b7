#pragma once

#include "runtime/Clock.h"
#include "display/Renderer.h"
#include "runtime/Scheduler.h"
#include "display/Stage.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <memory>

// Equal images (each channel within `tolerance`), or how many pixels differ and by how much at most.
inline ::testing::AssertionResult sameImage(const QImage& a, const QImage& b, int tolerance = 0)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes differ";
    int count = 0, worst = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (p == q)
                continue;
            if (count++ == 0)
                first = {x, y};
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    if (count == 0 || worst <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " pixels differ, by up to " << worst << ", first at "
                                         << first.x() << "," << first.y();
}

// A text drawn straight into a frame and one laid over it from its bitmap round apart by a
// level at most, on a few edge pixels of the glyphs: the first drawing of a text and later
// ones may differ by this.
constexpr int kTextRounding = 1;

// A stage on a manual clock, for tests of anything on the display tree.
struct StageFixture {
    explicit StageFixture(QSize size = QSize(400, 800)) : stage(Stage::create(scheduler, size)) {}

    // Runs one frame: first-shown and everything else due.
    void frame() { clock.advance(17); }
    QImage render(double scale = 1.0)
    {
        stage->prepareFrame();
        return renderer.renderStage(*stage, scale);
    }

    // A node holding one filled rectangle from (0, 0).
    static NodePtr box(const QString& name, double w, double h, const QColor& color = Qt::red, double alpha = 1)
    {
        auto n = Node::create(name);
        n->graphics().beginFill(color, alpha);
        n->graphics().drawRect(0, 0, w, h);
        return n;
    }

    ManualClock clock;
    Scheduler scheduler{clock};
    std::shared_ptr<Stage> stage;
    Renderer renderer;
};
