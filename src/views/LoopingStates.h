#pragma once

#include "Startup/FrameStates.h"
#include "display/Node.h"
#include "runtime/Scheduler.h"

// A view that loops over numbered states, one state per step, while it plays and is
// on the stage (the waiting indicators). Subclasses show a state in showState().
class LoopingStates : public Node, public FrameStates {
public:
    LoopingStates(QString name, int first, int last, qint64 stepMs);
    ~LoopingStates() override;

    void play() override;
    void stop() override;
    void nextFrame() override;
    bool playing() const { return playing_; }
    int state() const { return state_; }
    // Shows that state now (ignored outside first ... last).
    void gotoState(int state);
    int firstState() const { return first_; }
    int lastState() const { return last_; }

protected:
    virtual void showState(int state) = 0;
    void onAddedToStage() override;
    void onRemovedFromStage() override;

private:
    void startTimer();

    int first_, last_;
    qint64 stepMs_;
    int state_;
    bool playing_ = false;
    TimerHandle timer_;
};
