#pragma once

#include "runtime/Clock.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace detail {
struct TaskState {
    bool cancelled = false;
    bool finished = false;
};
} // namespace detail

// Cancels a scheduled call. Copies share the same task; a default handle is inert.
class TimerHandle {
public:
    TimerHandle() = default;
    void cancel() const;
    bool active() const { return state_ && !state_->cancelled && !state_->finished; }
    explicit operator bool() const { return active(); }

private:
    friend class Scheduler;
    explicit TimerHandle(std::shared_ptr<detail::TaskState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::TaskState> state_;
};

// The app's single-threaded run loop: delayed calls, repeating timers, next-frame
// calls and frame ticks, all ordered by due time and, for equal times, by the
// order they were scheduled. Frame ticks only run while something listens to them.
// A pass runs what was due when it started; calls scheduled from inside a pass
// with no delay run in the next pass (ManualClock::advance runs that pass too).
class Scheduler {
public:
    using Task = std::function<void()>;
    using FrameTask = std::function<void(qint64 now)>;

    explicit Scheduler(Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    Clock& clock() const { return clock_; }
    qint64 now() const { return clock_.nowMs(); }

    TimerHandle callLater(qint64 delayMs, Task task);
    // Repeats every interval (at least 1 ms) until cancelled, or `times` runs when times > 0.
    TimerHandle every(qint64 intervalMs, Task task, int times = 0);
    // Runs once, at the next frame tick, before the frame listeners of that tick.
    TimerHandle nextFrame(Task task);
    // Runs at every frame tick until cancelled.
    TimerHandle onFrame(FrameTask task);

    void setFrameRate(double fps);
    double frameRate() const { return fps_; }
    qint64 frameCount() const { return frames_; }

    // When the earliest pending task is due; nullopt when nothing is pending.
    std::optional<qint64> nextDue() const;
    // Runs everything due at the clock's current time.
    void runDue();
    std::size_t pendingCount() const;

    // Called whenever the earliest due time may have moved earlier, so a real
    // event-loop driver can re-arm its timer.
    void setWakeHook(std::function<void()> hook) { wake_ = std::move(hook); }

private:
    struct Entry {
        qint64 due;
        quint64 seq;
        std::shared_ptr<detail::TaskState> state;
        Task task;
        qint64 interval; // > 0: repeating
        int remaining;   // repeats left when > 0; 0 = forever
        bool isFrame;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const
        {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    struct FrameListener {
        std::shared_ptr<detail::TaskState> state;
        FrameTask task;
    };
    struct FrameCall {
        std::shared_ptr<detail::TaskState> state;
        Task task;
    };

    TimerHandle push(qint64 due, Task task, qint64 interval, int times, bool isFrame = false);
    void ensureFrameTask();
    void runFrame();
    qint64 nextFrameTime(qint64 after) const;
    void pruneTop() const;
    void notifyWake() const;

    Clock& clock_;
    mutable std::vector<Entry> heap_;
    quint64 seq_ = 0;
    double fps_ = 60.0;
    qint64 frameOrigin_ = 0;
    qint64 lastFrame_ = -1;
    qint64 frames_ = 0;
    bool frameScheduled_ = false;
    TimerHandle frameTick_;
    std::vector<FrameListener> frameListeners_;
    std::vector<FrameCall> frameCalls_;
    std::function<void()> wake_;
};
