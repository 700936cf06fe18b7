/*
 * Keeps one Qt timer aimed at the scheduler's earliest task: the wake hook and each firing both
 * lead to arm(), which reads nextDue() afresh.
 */
#include "runtime/EventLoopDriver.h"

#include <algorithm>

EventLoopDriver::EventLoopDriver(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &EventLoopDriver::fire);
    // The hook may fire from inside a callback; arming is cheap and idempotent.
    scheduler_.setWakeHook([this] { arm(); });
    arm();
}

EventLoopDriver::~EventLoopDriver()
{
    scheduler_.setWakeHook({});
}

void EventLoopDriver::arm()
{
    const auto due = scheduler_.nextDue();
    if (!due) {
        timer_.stop();
        return;
    }
    const qint64 wait = std::max<qint64>(0, *due - scheduler_.now());
    // A timer that fires too early does no harm: runDue() finds nothing due and arm() sets the
    // remaining wait.
    if (timer_.isActive() && timer_.remainingTime() <= wait)
        return;
    timer_.start(static_cast<int>(std::min<qint64>(wait, 1 << 30)));
}

void EventLoopDriver::fire()
{
    scheduler_.runDue();
    arm();
}
