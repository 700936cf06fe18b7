/*
 * Runs timed tasks and frame callbacks from one heap with the next due entry at its front. Timers
 * enter it through push(); frame callbacks wait in two lists and share a single heap entry, the
 * frame tick, which ensureFrameTask() places and runFrame() uses up. Cancelling only sets a flag
 * in the state a handle shares with its task, and the entry is dropped later. Nothing runs until
 * runDue() is called, by ManualClock::advance() or by a driver that follows nextDue() and the wake
 * hook.
 */
#include "runtime/Scheduler.h"

#include <algorithm>
#include <cmath>

void ManualClock::advance(qint64 ms)
{
    if (ms < 0)
        return;
    const qint64 target = now_ + ms;
    while (bound_) {
        const auto due = bound_->nextDue();
        if (!due || *due > target)
            break;
        // Stops at each due time, so tasks scheduled along the way still run if they fall within
        // the span: from 0, advance(100) runs an every(30) task at 30, 60 and 90. The max keeps an
        // overdue task from turning the clock back.
        now_ = std::max(now_, *due);
        bound_->runDue();
    }
    now_ = target;
}

void TimerHandle::cancel() const
{
    if (state_)
        state_->cancelled = true;
}

Scheduler::Scheduler(Clock& clock) : clock_(clock)
{
    clock_.bind(this);
    frameOrigin_ = clock_.nowMs();
}

Scheduler::~Scheduler()
{
    // Another scheduler may have bound itself to this clock since; its binding is left alone.
    if (clock_.bound_ == this)
        clock_.bind(nullptr);
}

TimerHandle Scheduler::push(qint64 due, Task task, qint64 interval, int times, bool isFrame)
{
    auto state = std::make_shared<detail::TaskState>();
    // The wake hook is needed only when the new task comes before the front one; otherwise the
    // wake-up already set is early enough.
    const bool earliest = heap_.empty() || due < heap_.front().due;
    heap_.push_back(Entry{due, seq_++, state, std::move(task), interval, times, isFrame});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
    if (earliest)
        notifyWake();
    return TimerHandle(state);
}

TimerHandle Scheduler::callLater(qint64 delayMs, Task task)
{
    return push(now() + std::max<qint64>(0, delayMs), std::move(task), 0, 0);
}

TimerHandle Scheduler::every(qint64 intervalMs, Task task, int times)
{
    // At least 1 ms, because runDue() takes an interval of 0 for a one-shot task. A `times` of 0
    // or less repeats without end.
    const qint64 interval = std::max<qint64>(1, intervalMs);
    return push(now() + interval, std::move(task), interval, std::max(0, times));
}

TimerHandle Scheduler::nextFrame(Task task)
{
    auto state = std::make_shared<detail::TaskState>();
    frameCalls_.push_back(FrameCall{state, std::move(task)});
    ensureFrameTask();
    return TimerHandle(state);
}

TimerHandle Scheduler::onFrame(FrameTask task)
{
    auto state = std::make_shared<detail::TaskState>();
    frameListeners_.push_back(FrameListener{state, std::move(task)});
    ensureFrameTask();
    return TimerHandle(state);
}

void Scheduler::setFrameRate(double fps)
{
    // Written as a negation so that NaN is refused too.
    if (!(fps > 0) || fps == fps_)
        return;
    fps_ = fps;
    frameOrigin_ = now();
    if (frameScheduled_) {
        // Drop the pending tick and schedule one on the new grid.
        frameTick_.cancel();
        frameScheduled_ = false;
        ensureFrameTask();
    }
}

qint64 Scheduler::nextFrameTime(qint64 after) const
{
    // Frames sit on a grid from frameOrigin_, k * (1000 / fps) rounded to whole ms.
    const double interval = 1000.0 / fps_;
    // At 60 fps from origin 0 the grid is 0, 17, 33, 50. For after = 20, k starts at 1, which
    // gives 17, and the loop moves on to 33. The lastFrame_ test keeps a grid point from being
    // used twice.
    auto k = static_cast<qint64>(std::floor(static_cast<double>(after - frameOrigin_) / interval));
    qint64 t = frameOrigin_ + std::llround(static_cast<double>(k) * interval);
    while (t < after || t <= lastFrame_) {
        ++k;
        t = frameOrigin_ + std::llround(static_cast<double>(k) * interval);
    }
    return t;
}

void Scheduler::ensureFrameTask()
{
    if (frameScheduled_)
        return;
    frameScheduled_ = true;
    frameTick_ = push(nextFrameTime(now()), {}, 0, 0, true);
}

void Scheduler::runFrame()
{
    // Cleared before the callbacks run, so that one asking for another frame can place the next
    // tick; lastFrame_ puts that tick on a later grid point.
    frameScheduled_ = false;
    lastFrame_ = now();
    ++frames_;

    std::vector<FrameCall> calls;
    // Swapped out, so that a task calling nextFrame() again is queued for the next frame and
    // doesn't extend this loop.
    calls.swap(frameCalls_);
    for (auto& c : calls) {
        if (c.state->cancelled)
            continue;
        c.state->finished = true;
        c.task();
    }

    // Listeners added during the loop lie beyond n and start with the next frame.
    const std::size_t n = frameListeners_.size();
    const qint64 t = now();
    for (std::size_t i = 0; i < n && i < frameListeners_.size(); ++i) {
        if (frameListeners_[i].state->cancelled)
            continue;
        // Copy: the listener may add listeners, which can reallocate the vector.
        auto task = frameListeners_[i].task;
        task(t);
    }
    frameListeners_.erase(std::remove_if(frameListeners_.begin(), frameListeners_.end(),
                                         [](const FrameListener& l) { return l.state->cancelled; }),
                          frameListeners_.end());

    if (!frameListeners_.empty() || !frameCalls_.empty())
        ensureFrameTask();
}

void Scheduler::pruneTop() const
{
    while (!heap_.empty() && heap_.front().state->cancelled) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        heap_.pop_back();
    }
}

std::optional<qint64> Scheduler::nextDue() const
{
    pruneTop();
    if (heap_.empty())
        return std::nullopt;
    return heap_.front().due;
}

std::size_t Scheduler::pendingCount() const
{
    return static_cast<std::size_t>(std::count_if(heap_.begin(), heap_.end(),
                                                  [](const Entry& e) { return !e.state->cancelled && !e.isFrame; }));
}

void Scheduler::runDue()
{
    // Entries pushed from here on have a seq of at least limit, so a task that keeps calling
    // callLater(0) can't keep this call from ending.
    const quint64 limit = seq_;
    const qint64 t = now();
    for (;;) {
        pruneTop();
        if (heap_.empty() || heap_.front().due > t || heap_.front().seq >= limit)
            break;
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        // Taken off the heap before it runs, since the task may push others and reorder the heap.
        Entry e = std::move(heap_.back());
        heap_.pop_back();

        if (e.isFrame) {
            runFrame();
            continue;
        }
        // With times = 3, remaining is 3, 2 and 1 over the runs, and the run at 1 is the last; 0
        // means no end.
        const bool repeat = e.interval > 0 && (e.remaining == 0 || e.remaining > 1);
        if (!repeat)
            e.state->finished = true;
        e.task();
        if (repeat && !e.state->cancelled) {
            // Counted from the planned time, not from now, so delays don't add up: a 100 ms task
            // due at 100 but run at 130 is next due at 200.
            e.due += e.interval;
            e.seq = seq_++;
            if (e.remaining > 1)
                --e.remaining;
            // The wake hook isn't called here; EventLoopDriver::fire() and ManualClock::advance()
            // read nextDue() again after runDue().
            heap_.push_back(std::move(e));
            std::push_heap(heap_.begin(), heap_.end(), Later{});
        }
    }
}

void Scheduler::notifyWake() const
{
    if (wake_)
        wake_();
}
