#pragma once

#include "runtime/Scheduler.h"

// Hands the allocator's freed memory back to the system once drawing has paused.
// Frames keep what they free for the next frame to reuse (see prepareDesktopProcess):
// that saves touching fresh pages while something moves, but left alone the process
// keeps a screen's worth of freed pictures while it sits still, and the next peak
// (a transition's pictures, made fresh) stacks on top of it.
class FreedMemory {
public:
    explicit FreedMemory(Scheduler& scheduler, qint64 quietMs = 1000);
    ~FreedMemory();
    FreedMemory(const FreedMemory&) = delete;
    FreedMemory& operator=(const FreedMemory&) = delete;
    // A frame was drawn: the memory goes back once no frame has followed for quietMs.
    void frameDrawn();
    int returns() const { return returns_; }

    // Gives freed memory back now; false where the allocator can't.
    static bool giveBack();

private:
    void check();

    Scheduler& scheduler_;
    qint64 quietMs_;
    qint64 lastFrame_ = 0;
    TimerHandle timer_;
    int returns_ = 0;
};
