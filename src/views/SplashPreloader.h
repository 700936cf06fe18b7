#pragma once

#include "Startup/FrameStates.h"
#include "platform/Node.h"
#include "platform/Scheduler.h"

// The looping spinner of the splash and of the page preloader: a ring of dots
// ("dot1" ... "dot12" of its template) in which a bright dot runs round, leaving a
// fading trail. It plays from its creation, advancing one state every 1/12 second
// while it is on the stage; its reference point is its bottom-right corner.
class SplashPreloader : public Node, public FrameStates {
public:
    static constexpr int States = 12;
    static constexpr qint64 StateMs = 83;

    SplashPreloader() : Node(QStringLiteral("SplashPreloader")) {}
    ~SplashPreloader() override;
    QString kind() const override { return QStringLiteral("SplashPreloader"); }

    void play() override;
    void stop();
    bool playing() const { return playing_; }
    // 1 ... States.
    int state() const { return state_; }
    void gotoState(int state);
    void nextFrame() override { gotoState(state_ % States + 1); }

protected:
    void onAddedToStage() override;
    void onRemovedFromStage() override;
    void onFirstShown() override;

private:
    void startTimer();
    void applyState();

    bool playing_ = true;
    int state_ = 1;
    TimerHandle timer_;
};
