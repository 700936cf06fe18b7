#pragma once

#include "runtime/Clock.h"
#include "display/Renderer.h"
#include "runtime/Scheduler.h"
#include "display/Stage.h"

#include <QColor>
#include <QImage>

#include <memory>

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
