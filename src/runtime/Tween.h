#pragma once

#include "runtime/Easing.h"
#include "runtime/Scheduler.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Anything with numeric properties a tween can drive (display nodes: x, y, alpha,
// scaleX, scaleY, rotation, width, height, brightness, tintAmount; scrollers: the
// scroll position). Unknown names read as nullopt and are left alone.
class Tweenable {
public:
    virtual ~Tweenable() = default;
    virtual std::optional<double> tweenGet(const QString& property) const = 0;
    virtual void tweenSet(const QString& property, double value) = 0;
};

using TweenProps = std::vector<std::pair<QString, double>>;

struct TweenVars {
    TweenProps to;
    TweenProps from;        // explicit start values (applied at once); others start where they are
    double delay = 0;       // seconds
    Easing::Fn ease = Easing::quadOut;
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;

    TweenVars& easeNamed(const QString& name)
    {
        ease = Easing::byName(name);
        return *this;
    }
};

namespace detail {
struct TweenState;
}

class TweenHandle {
public:
    TweenHandle() = default;
    // Stops the tween where it is; onComplete is not called.
    void kill() const;
    bool active() const;

private:
    friend class Tweens;
    explicit TweenHandle(std::weak_ptr<detail::TweenState> s) : state_(std::move(s)) {}
    std::weak_ptr<detail::TweenState> state_;
};

class Timeline;

// The tweening engine of one app. Tweens are time based: at each frame tick a
// tween's properties are set to from + (to - from) * ease(elapsed / duration), and
// the last tick sets the end values exactly and calls onComplete. A tween reads its
// start values when it starts (after its delay); when it starts it takes over the
// properties it shares with other running tweens of the same target. A tween whose
// target has been destroyed ends silently.
class Tweens {
public:
    explicit Tweens(Scheduler& scheduler);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    Scheduler& scheduler() const { return scheduler_; }

    TweenHandle to(const std::shared_ptr<Tweenable>& target, double seconds, TweenVars vars);
    TweenHandle fromTo(const std::shared_ptr<Tweenable>& target, double seconds, TweenProps from, TweenVars vars);

    // Kills every tween of the target; with `complete` they jump to their end values first
    // (and call onComplete).
    void killTweensOf(const Tweenable* target, bool complete = false);
    bool isTweening(const Tweenable* target) const;
    int activeCount() const;

    // A call after `seconds`, on the same clock as the tweens.
    TimerHandle delayedCall(double seconds, std::function<void()> fn);

    std::shared_ptr<Timeline> timeline();

private:
    friend class Timeline;
    void ensureTicking();
    void tick(qint64 now);
    void start(detail::TweenState& t, qint64 now);
    static void render(detail::TweenState& t, qint64 now);
    void finish(const std::shared_ptr<detail::TweenState>& t);

    Scheduler& scheduler_;
    std::vector<std::shared_ptr<detail::TweenState>> tweens_;
    std::vector<std::shared_ptr<Timeline>> playing_;
    TimerHandle ticker_;
    bool ticking_ = false;
};

// Tweens (and calls) played one after another. The engine keeps a playing timeline
// alive until it ends or is killed.
class Timeline : public std::enable_shared_from_this<Timeline> {
public:
    explicit Timeline(Tweens& engine) : engine_(engine) {}

    Timeline& append(const std::shared_ptr<Tweenable>& target, double seconds, TweenVars vars);
    Timeline& appendCall(std::function<void()> fn);
    Timeline& appendDelay(double seconds);
    Timeline& onComplete(std::function<void()> fn)
    {
        onComplete_ = std::move(fn);
        return *this;
    }

    void play();
    void kill();
    bool playing() const { return playing_; }
    int stepCount() const { return static_cast<int>(steps_.size()); }

private:
    struct Step {
        std::weak_ptr<Tweenable> target;
        double seconds = 0;
        TweenVars vars;
        std::function<void()> call;
        bool isTween = false;
    };
    void runStep(std::size_t index);
    void done();

    Tweens& engine_;
    std::vector<Step> steps_;
    std::function<void()> onComplete_;
    TweenHandle current_;
    TimerHandle wait_;
    bool playing_ = false;
};
