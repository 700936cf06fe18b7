/*
 * Drives a scheduler with a clock that moves only when a test advances it, so due times can be
 * checked to the millisecond. The fixture shares the clock, the scheduler and a log to which
 * callbacks add their name and the time they ran at. The tests cover ordering, cancelling,
 * repeating, frame ticks and the wake hook.
 */
#include "runtime/Scheduler.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

struct SchedulerTest : ::testing::Test {
    // Must stay above sched, whose initialiser uses it: members are built in declaration order.
    ManualClock clock;
    Scheduler sched{clock};
    QStringList log;
    // Returns a callback and logs nothing itself; the time is read when the callback runs.
    auto note(const QString& s)
    {
        return [this, s] { log << QStringLiteral("%1@%2").arg(s).arg(clock.nowMs()); };
    }
};

TEST_F(SchedulerTest, RunsInDueOrderWithTiesInScheduleOrder)
{
    sched.callLater(30, note("c"));
    sched.callLater(10, note("a"));
    sched.callLater(10, note("b"));
    sched.callLater(0, note("zero"));
    clock.advance(5);
    EXPECT_EQ(log, QStringList({"zero@0"}));
    clock.advance(100);
    EXPECT_EQ(log, QStringList({"zero@0", "a@10", "b@10", "c@30"}));
    // The clock goes on to the full 5 + 100 after its last callback at 30.
    EXPECT_EQ(clock.nowMs(), 105);
}

TEST_F(SchedulerTest, CallbacksSeeTheirOwnDueTimeAndMayScheduleMore)
{
    sched.callLater(10, [&] {
        note("outer")();
        sched.callLater(0, note("inner0"));
        sched.callLater(5, note("inner5"));
    });
    sched.callLater(12, note("other"));
    clock.advance(50);
    // A zero-delay call from inside a callback runs after what was already due then.
    EXPECT_EQ(log, QStringList({"outer@10", "inner0@10", "other@12", "inner5@15"}));
}

TEST_F(SchedulerTest, CancellationFromInsideCallbacks)
{
    // Declared before the lambdas that capture them by reference and filled in afterwards.
    TimerHandle later, self;
    sched.callLater(10, [&] {
        note("first")();
        later.cancel();
    });
    later = sched.callLater(10, note("cancelled-same-time"));
    self = sched.every(5, [&] {
        note("tick")();
        if (clock.nowMs() >= 15)
            self.cancel();
    });
    clock.advance(100);
    // At 10 "first" precedes the tick, because the repeat was queued again only at 5, after
    // "first" was scheduled.
    EXPECT_EQ(log, QStringList({"tick@5", "first@10", "tick@10", "tick@15"}));
    EXPECT_FALSE(later.active());
    EXPECT_FALSE(self.active());
    EXPECT_EQ(sched.pendingCount(), 0u);
}

TEST_F(SchedulerTest, RepeatingTimerCountAndNoDrift)
{
    int runs = 0;
    auto h = sched.every(
        7, [&] { ++runs; log << QString::number(clock.nowMs()); }, 3);
    clock.advance(100);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(log, QStringList({"7", "14", "21"}));
    EXPECT_FALSE(h.active());
}

TEST_F(SchedulerTest, FrameTicksFollowTheFrameRateAndNextFrameRunsFirst)
{
    std::vector<qint64> frames;
    auto h = sched.onFrame([&](qint64 t) {
        frames.push_back(t);
        log << QStringLiteral("frame@%1").arg(t);
    });
    sched.nextFrame(note("next"));
    // Frame k falls on k * 1000 / 60, rounded: 16.67 gives 17, 33.33 gives 33. Adding up rounded
    // steps of 17 would drift to 34 and 51.
    clock.advance(100); // 60 fps: 0, 17, 33, 50, 67, 83, 100
    EXPECT_EQ(frames, (std::vector<qint64>{0, 17, 33, 50, 67, 83, 100}));
    EXPECT_EQ(log.first(), "next@0");
    EXPECT_EQ(log.at(1), "frame@0");

    frames.clear();
    sched.setFrameRate(40);
    clock.advance(100); // new grid from t = 100, every 25 ms
    EXPECT_EQ(frames, (std::vector<qint64>{125, 150, 175, 200}));

    sched.setFrameRate(20); // halved
    frames.clear();
    clock.advance(100);
    EXPECT_EQ(frames, (std::vector<qint64>{250, 300}));
    h.cancel();
    frames.clear();
    clock.advance(1000);
    EXPECT_TRUE(frames.empty());
    EXPECT_FALSE(sched.nextDue().has_value()) << "no frame ticks run while nobody listens";
}

TEST_F(SchedulerTest, FrameListenerMayCancelItselfAndAddOthers)
{
    TimerHandle first;
    int a = 0, b = 0;
    first = sched.onFrame([&](qint64) {
        ++a;
        first.cancel();
        sched.onFrame([&](qint64) { ++b; });
    });
    clock.advance(40); // frames at 0, 17, 33
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2) << "a listener added during a tick runs from the next tick";
}

TEST_F(SchedulerTest, WakeHookFiresWhenEarliestMovesEarlier)
{
    int wakes = 0;
    sched.setWakeHook([&] { ++wakes; });
    sched.callLater(100, [] {});
    sched.callLater(200, [] {});
    sched.callLater(50, [] {});
    // The first call sets the earliest time to 100 and the third moves it to 50; the one at 200
    // changes nothing.
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(sched.nextDue(), 50);
}

} // namespace
