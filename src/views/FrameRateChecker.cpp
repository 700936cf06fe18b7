/*
 * Counts scheduler frame ticks from the first showing and, once more than 500 ms have passed,
 * turns the count into a rate and begins a new counting window.
 */
#include "views/FrameRateChecker.h"

#include "display/Stage.h"
#include "display/TextField.h"

#include <cmath>

FrameRateChecker::~FrameRateChecker()
{
    ticker_.cancel();
}

void FrameRateChecker::onFirstShown()
{
    if (!stage())
        return;
    Scheduler& scheduler = stage()->scheduler();
    frames_ = 0;
    start_ = scheduler.now();
    // A weak pointer, so the listener held by the scheduler does not keep the view alive.
    std::weak_ptr<Node> self = weak_from_this();
    ticker_ = scheduler.onFrame([self](qint64 now) {
        if (auto view = std::static_pointer_cast<FrameRateChecker>(self.lock()))
            view->onFrame(now);
    });
}

void FrameRateChecker::onRemovedFromStage()
{
    // Counting stops with the overlay; it starts again only with a new overlay.
    ticker_.cancel();
}

void FrameRateChecker::onFrame(qint64 now)
{
    ++frames_;
    const qint64 elapsed = now - start_;
    if (elapsed <= 500)
        return;
    // For example, 31 frames in 516 ms give 60.08, shown as 60.
    shown_ = static_cast<int>(std::lround(frames_ * 1000.0 / static_cast<double>(elapsed)));
    if (auto field = std::dynamic_pointer_cast<TextField>(child(QStringLiteral("fps"))))
        field->setText(QString::number(shown_));
    frames_ = 0;
    start_ = now;
}
