#pragma once

#include "display/Node.h"
#include "runtime/Scheduler.h"

// A frames-per-second overlay for diagnostics: counts the frames while it is on the
// stage and, every half second or more, shows frames per elapsed second in its `fps`
// text field.
class FrameRateChecker : public Node {
public:
    FrameRateChecker() : Node(QStringLiteral("FrameRateChecker")) {}
    ~FrameRateChecker() override;
    QString kind() const override { return QStringLiteral("FrameRateChecker"); }

    // The figure last shown (0 before the first).
    int shownFps() const { return shown_; }

protected:
    void onFirstShown() override;
    void onRemovedFromStage() override;

private:
    void onFrame(qint64 now);

    TimerHandle ticker_;
    qint64 start_ = 0;
    int frames_ = 0;
    int shown_ = 0;
};
