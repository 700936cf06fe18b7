#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

class Scheduler;

// Milliseconds since an arbitrary origin. Everything time-based in the app reads
// this one clock, so tests can replace it with ManualClock and step through time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;

protected:
    friend class Scheduler;
    virtual void bind(Scheduler* scheduler) { bound_ = scheduler; }
    Scheduler* bound_ = nullptr;
};

class RealClock final : public Clock {
public:
    RealClock() { timer_.start(); }
    qint64 nowMs() const override { return timer_.elapsed(); }

private:
    QElapsedTimer timer_;
};

// A clock that only moves when told to. advance() walks through every task that
// falls due on the bound scheduler, setting the time to each due moment in turn,
// so callbacks see the exact time they were scheduled for.
class ManualClock final : public Clock {
public:
    explicit ManualClock(qint64 start = 0) : now_(start) {}
    qint64 nowMs() const override { return now_; }

    void advance(qint64 ms);
    void advanceTo(qint64 t) { advance(t - now_); }

private:
    qint64 now_;
};
