/*
 * Drives numeric properties of targets over time and chains such moves into sequences. to() queues
 * a TweenState, and the scheduler's frame tick then takes it through start(), render() and
 * finish(). Ending a tween only sets its dead flag; the sweep at the end of tick() drops it from
 * tweens_, and the frame listener is cancelled when that leaves nothing. A Timeline runs its steps
 * through the same engine, each step launching its successor, and stays in playing_ until done()
 * or kill().
 */
#include "runtime/Tween.h"

#include <algorithm>
#include <cmath>

namespace detail {
struct TweenState {
    std::weak_ptr<Tweenable> target;
    // The target's identity, used for comparisons only and not dereferenced; access to the object
    // goes through locking the weak pointer.
    const Tweenable* key = nullptr;
    struct Prop {
        QString name;
        double from = 0;
        double to = 0;
        bool hasFrom = false;
        // False once another tween takes the property over, or when the target does not report it
        // at start; render() then skips it.
        bool live = true;
    };
    std::vector<Prop> props;
    qint64 startAt = 0;
    double durationMs = 0;
    Easing::Fn ease = Easing::quadOut;
    std::function<void()> onStart, onUpdate, onComplete;
    bool started = false;
    bool dead = false;

    bool anyLive() const
    {
        return std::any_of(props.begin(), props.end(), [](const Prop& p) { return p.live; });
    }
};
} // namespace detail

using detail::TweenState;

void TweenHandle::kill() const
{
    if (auto s = state_.lock())
        s->dead = true;
}

bool TweenHandle::active() const
{
    auto s = state_.lock();
    return s && !s->dead;
}

Tweens::Tweens(Scheduler& scheduler) : scheduler_(scheduler) {}

Tweens::~Tweens()
{
    // The frame listener captures this, so it must not outlive the engine.
    ticker_.cancel();
}

TweenHandle Tweens::to(const std::shared_ptr<Tweenable>& target, double seconds, TweenVars vars)
{
    auto t = std::make_shared<TweenState>();
    t->target = target;
    t->key = target.get();
    t->durationMs = std::max(0.0, seconds * 1000.0);
    t->startAt = scheduler_.now() + std::llround(std::max(0.0, vars.delay) * 1000.0);
    t->ease = vars.ease ? vars.ease : Easing::quadOut;
    t->onStart = std::move(vars.onStart);
    t->onUpdate = std::move(vars.onUpdate);
    t->onComplete = std::move(vars.onComplete);
    for (const auto& [name, value] : vars.to) {
        TweenState::Prop p;
        p.name = name;
        p.to = value;
        // A from entry without a partner in vars.to is ignored; with duplicate names the last one
        // wins.
        for (const auto& [fname, fvalue] : vars.from)
            if (fname == name) {
                p.from = fvalue;
                p.hasFrom = true;
            }
        t->props.push_back(p);
    }
    // Explicit start values show at once, even while the tween waits for its delay.
    if (target)
        for (const auto& p : t->props)
            if (p.hasFrom)
                target->tweenSet(p.name, p.from);

    TweenHandle handle(t);
    if (!target) {
        t->dead = true;
        return handle;
    }
    tweens_.push_back(t);
    if (t->durationMs <= 0 && vars.delay <= 0) {
        // Zero length: render the end state now, as the classic engine does.
        start(*t, scheduler_.now());
        if (!t->dead) {
            render(*t, scheduler_.now());
            finish(t);
        }
        // Removed by value, not by position, because the callbacks may have appended other tweens
        // behind it. Returning here also avoids asking for frame ticks when the work is already
        // done.
        tweens_.erase(std::remove(tweens_.begin(), tweens_.end(), t), tweens_.end());
        return handle;
    }
    ensureTicking();
    return handle;
}

TweenHandle Tweens::fromTo(const std::shared_ptr<Tweenable>& target, double seconds, TweenProps from, TweenVars vars)
{
    vars.from = std::move(from);
    return to(target, seconds, std::move(vars));
}

void Tweens::start(TweenState& t, qint64 /*now*/)
{
    t.started = true;
    auto target = t.target.lock();
    if (!target) {
        t.dead = true;
        return;
    }
    // Take over the shared properties of the target's other running tweens.
    for (auto& other : tweens_) {
        // Tweens still waiting for their delay are left alone; they take over in their turn when
        // they start. A tween that loses its last live property dies without onComplete.
        if (other.get() == &t || other->dead || other->key != t.key || !other->started)
            continue;
        for (auto& op : other->props)
            for (const auto& p : t.props)
                if (op.live && op.name == p.name)
                    op.live = false;
        if (!other->anyLive())
            other->dead = true;
    }
    for (auto& p : t.props) {
        if (!p.hasFrom) {
            const auto v = target->tweenGet(p.name);
            p.live = v.has_value();
            p.from = v.value_or(0);
        }
    }
    if (t.onStart)
        t.onStart();
}

void Tweens::render(TweenState& t, qint64 now)
{
    auto target = t.target.lock();
    if (!target) {
        t.dead = true;
        return;
    }
    const double elapsed = static_cast<double>(now - t.startAt);
    // Time counts from startAt, not from the first tick after it: with startAt 1000 and a length
    // of 200 ms, a first tick at 1050 begins at progress 0.25. A zero length goes straight to 1.0,
    // which avoids the division.
    const double progress = t.durationMs <= 0 ? 1.0 : std::clamp(elapsed / t.durationMs, 0.0, 1.0);
    const double k = progress >= 1.0 ? 1.0 : t.ease(progress);
    for (const auto& p : t.props)
        if (p.live)
            target->tweenSet(p.name, progress >= 1.0 ? p.to : p.from + (p.to - p.from) * k);
    if (t.onUpdate)
        t.onUpdate();
}

void Tweens::finish(const std::shared_ptr<TweenState>& t)
{
    // Marked dead before the callback, so onComplete sees the tween as ended and may start another
    // on the same target.
    t->dead = true;
    if (t->onComplete) {
        auto fn = std::move(t->onComplete);
        fn();
    }
}

void Tweens::ensureTicking()
{
    if (ticking_)
        return;
    ticking_ = true;
    ticker_ = scheduler_.onFrame([this](qint64 now) { tick(now); });
}

void Tweens::tick(qint64 now)
{
    // Tweens added by callbacks land beyond n and wait for the next tick. Indices below n stay
    // valid, because killing only sets a flag and a zero-length to() erases just its own entry.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::shared_ptr<TweenState> t = tweens_[i]; // onComplete may add tweens
        if (t->dead || now < t->startAt)
            continue;
        if (!t->started)
            start(*t, now);
        // The target may be gone, or onStart may have killed the tween.
        if (t->dead)
            continue;
        render(*t, now);
        // Rounding up keeps finish() behind a render at progress 1: a 16.5 ms tween is still at
        // about 0.97 after 16 ms and ends at 17.
        if (!t->dead && now >= t->startAt + static_cast<qint64>(std::ceil(t->durationMs)))
            finish(t);
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->dead; }), tweens_.end());
    if (tweens_.empty()) {
        ticker_.cancel();
        ticking_ = false;
    }
}

void Tweens::killTweensOf(const Tweenable* target, bool complete)
{
    // Collected first, because the callbacks below may grow tweens_ during the loop; tweens they
    // add for this target survive.
    std::vector<std::shared_ptr<TweenState>> hit;
    for (auto& t : tweens_)
        if (!t->dead && t->key == target)
            hit.push_back(t);
    for (auto& t : hit) {
        if (complete) {
            if (!t->started)
                start(*t, scheduler_.now());
            if (!t->dead) {
                render(*t, t->startAt + static_cast<qint64>(std::ceil(t->durationMs)));
                finish(t);
            }
        }
        t->dead = true;
    }
}

bool Tweens::isTweening(const Tweenable* target) const
{
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const auto& t) { return !t->dead && t->key == target; });
}

int Tweens::activeCount() const
{
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->dead; }));
}

TimerHandle Tweens::delayedCall(double seconds, std::function<void()> fn)
{
    return scheduler_.callLater(std::llround(std::max(0.0, seconds) * 1000.0), std::move(fn));
}

std::shared_ptr<Timeline> Tweens::timeline()
{
    return std::make_shared<Timeline>(*this);
}

Timeline& Timeline::append(const std::shared_ptr<Tweenable>& target, double seconds, TweenVars vars)
{
    Step s;
    s.target = target;
    s.seconds = seconds;
    s.vars = std::move(vars);
    s.isTween = true;
    steps_.push_back(std::move(s));
    return *this;
}

Timeline& Timeline::appendCall(std::function<void()> fn)
{
    Step s;
    // An empty fn leaves a step that runStep() treats as a delay of zero seconds.
    s.call = std::move(fn);
    steps_.push_back(std::move(s));
    return *this;
}

Timeline& Timeline::appendDelay(double seconds)
{
    Step s;
    s.seconds = seconds;
    steps_.push_back(std::move(s));
    return *this;
}

void Timeline::play()
{
    if (playing_)
        return;
    playing_ = true;
    // This shared pointer keeps the timeline alive when the caller drops its own, so the object
    // must already be owned by a shared_ptr.
    engine_.playing_.push_back(shared_from_this());
    runStep(0);
}

void Timeline::kill()
{
    if (!playing_)
        return;
    playing_ = false;
    current_.kill();
    wait_.cancel();
    auto& v = engine_.playing_;
    // Comes last, as dropping the engine's pointer may destroy this timeline.
    v.erase(std::remove(v.begin(), v.end(), shared_from_this()), v.end());
}

void Timeline::runStep(std::size_t index)
{
    // Ends the chain here when a step's own callback has killed the timeline.
    if (!playing_)
        return;
    if (index >= steps_.size()) {
        done();
        return;
    }
    // A strong pointer inside next would let a pending tween or timer keep the timeline alive.
    std::weak_ptr<Timeline> self = weak_from_this();
    auto next = [self, index] {
        if (auto tl = self.lock())
            tl->runStep(index + 1);
    };
    Step& s = steps_[index];
    if (s.isTween) {
        auto target = s.target.lock();
        if (!target) {
            next();
            return;
        }
        // A copy, so the stored step keeps its own onComplete and the timeline can be played
        // again.
        TweenVars vars = s.vars;
        auto userComplete = vars.onComplete;
        vars.onComplete = [userComplete, next] {
            if (userComplete)
                userComplete();
            next();
        };
        current_ = engine_.to(target, s.seconds, std::move(vars));
    } else if (s.call) {
        s.call();
        next();
    } else {
        wait_ = engine_.delayedCall(s.seconds, next);
    }
}

void Timeline::done()
{
    // Holds the object through the callback after the engine lets go. Clearing playing_ and the
    // engine's entry before onComplete_ lets that callback call play() again without its new entry
    // being removed.
    auto keep = shared_from_this();
    playing_ = false;
    auto& v = engine_.playing_;
    v.erase(std::remove(v.begin(), v.end(), keep), v.end());
    if (onComplete_)
        onComplete_();
}
