/*
 * Turns touches that begin on a node into tap, double-tap, pinch and transform events raised on
 * that same node. The base class keeps the node's fingers in points_ and calls began, moved and
 * ended once the map is up to date, so in ended the lifted finger is already gone. Begins are
 * heard on the node, moves and ends on its stage. The transform recognizer also takes input pinch
 * events and merges them with the touches into one gesture.
 */
#include "display/Gestures.h"

#include "display/Stage.h"

#include <cmath>

namespace {
double dist(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}
} // namespace

// Needs a recognizer already owned by a shared_ptr, as the attach functions make it, because
// shared_from_this throws otherwise. The callback captures a weak pointer, so it doesn't keep the
// recognizer alive by itself.
void GestureRecognizer::install(const NodePtr& node)
{
    node_ = node;
    std::weak_ptr<GestureRecognizer> self = weak_from_this();
    node->addListener(
        TouchEvents::Begin,
        [self](Event& e) {
            if (auto r = self.lock())
                r->onBegin(e);
        },
        self);
    node->keepAlive(shared_from_this());
}

void GestureRecognizer::onBegin(Event& e)
{
    const auto* te = TouchEvent::from(e);
    NodePtr n = node_.lock();
    if (!te || !n || !n->stage())
        return;
    Stage* stage = n->stage();
    // Skipped while the stage is the one already watched, or each new touch would add listeners
    // and every move would be handled several times.
    if (watching_ != stage) {
        // Moves and ends may land anywhere: follow them on the stage.
        std::weak_ptr<GestureRecognizer> self = weak_from_this();
        stage->addListener(
            TouchEvents::Move,
            [self](Event& ev) {
                if (auto r = self.lock())
                    r->onMoveOrEnd(ev, false);
            },
            self);
        stage->addListener(
            TouchEvents::End,
            [self](Event& ev) {
                if (auto r = self.lock())
                    r->onMoveOrEnd(ev, true);
            },
            self);
        watching_ = stage;
    }
    Point p{te->stagePos(), te->stagePos(), te->timestamp()};
    // An entry left under the same id goes first, so it can't make the new finger look like one of
    // two.
    points_.erase(te->pointId());
    if (!points_.empty()) {
        // The mark stays after the other finger lifts, and isTap refuses it: fingers that were
        // down together don't end as taps.
        p.shared = true;
        for (auto& other : points_)
            other.second.shared = true;
    }
    // Stored before began() runs, since the pinch and transform recognizers measure from points_
    // there.
    points_[te->pointId()] = p;
    began(te->pointId(), p, te->timestamp());
}

void GestureRecognizer::onMoveOrEnd(Event& e, bool end)
{
    const auto* te = TouchEvent::from(e);
    if (!te)
        return;
    auto it = points_.find(te->pointId());
    // The stage reports every finger; one that didn't begin on this node has no entry and is
    // passed over.
    if (it == points_.end())
        return;
    it->second.pos = te->stagePos();
    // Copied because the erase below destroys the entry that ended() still needs.
    const Point p = it->second;
    if (end) {
        points_.erase(it);
        ended(te->pointId(), p, te->timestamp());
    } else {
        moved(te->pointId(), p, te->timestamp());
    }
}

void GestureRecognizer::raise(Event& e)
{
    if (NodePtr n = node_.lock())
        n->dispatch(e);
}

// ---------------------------------------------------------------- taps

std::shared_ptr<TapRecognizer> TapRecognizer::attach(const NodePtr& node, Options options)
{
    auto r = std::make_shared<TapRecognizer>(options);
    if (node)
        r->install(node);
    return r;
}

bool TapRecognizer::isTap(const Point& p, qint64 t) const
{
    NodePtr n = node();
    // Compares only the start and the latest position, so a finger that wandered and came back can
    // still tap. Both limits are inclusive.
    if (!n || p.shared || t - p.startTime > options_.maxDurationMs || dist(p.pos, p.start) > options_.maxMovePx)
        return false;
    // Lifted over the node as the stage finds it: not where an ancestor's scroll
    // rectangle clips it away, nor where a node on top takes the point.
    Stage* stage = n->stage();
    return stage && n->contains(stage->hitNode(p.pos));
}

void TapRecognizer::ended(int, const Point& p, qint64 t)
{
    if (!isTap(p, t))
        return;
    GestureEvent e(GestureEvents::Tap, GestureEvent::Phase::All, p.pos, t);
    raise(e);
}

std::shared_ptr<DoubleTapRecognizer> DoubleTapRecognizer::attach(const NodePtr& node, DoubleOptions options)
{
    auto r = std::make_shared<DoubleTapRecognizer>(options);
    if (node)
        r->install(node);
    return r;
}

void DoubleTapRecognizer::ended(int, const Point& p, qint64 t)
{
    // A drag or long press breaks the sequence. A single tap still waiting is raised at once, as
    // it can no longer become a double tap.
    if (!isTap(p, t)) {
        hasLast_ = false;
        if (singlePending_)
            raiseSingle(t);
        return;
    }
    // The interval runs from the first lift to the second press. With a limit of 300 ms, a lift at
    // 1000 and a press at 1250 match even if the second lift comes at 1400.
    if (hasLast_ && p.startTime - lastEnd_ <= double_.maxIntervalMs && dist(p.start, lastPos_) <= double_.maxDistancePx) {
        // Forgetting the pair makes a third tap start afresh instead of forming another double tap
        // with the second.
        hasLast_ = false;
        singlePending_ = false;
        singleTimer_.cancel();
        GestureEvent e(GestureEvents::DoubleTap, GestureEvent::Phase::All, p.pos, t);
        raise(e);
        return;
    }
    // The tap before this one did not become a double tap.
    if (singlePending_)
        raiseSingle(t);
    // Set only after a waiting single tap has gone out, because raiseSingle reports lastPos_.
    hasLast_ = true;
    lastPos_ = p.pos;
    lastEnd_ = t;
    NodePtr n = node();
    if (!double_.singleTaps || !n || !n->stage())
        return;
    singlePending_ = true;
    const std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    Scheduler& scheduler = n->stage()->scheduler();
    // A press exactly at the limit still makes a double tap, so the timer waits one millisecond
    // longer.
    singleTimer_ = scheduler.callLater(double_.maxIntervalMs + 1, [weak, &scheduler] {
        auto self = std::static_pointer_cast<DoubleTapRecognizer>(weak.lock());
        // A finger down now may still make the double tap: its end decides.
        if (self && self->singlePending_ && self->points_.empty())
            self->raiseSingle(scheduler.now());
    });
}

void DoubleTapRecognizer::raiseSingle(qint64 t)
{
    // Cleared before the dispatch, so neither the timer nor a later tap raises this one again.
    singlePending_ = false;
    singleTimer_.cancel();
    GestureEvent e(GestureEvents::SingleTap, GestureEvent::Phase::All, lastPos_, t);
    raise(e);
}

// ---------------------------------------------------------------- pinch

std::shared_ptr<PinchRecognizer> PinchRecognizer::attach(const NodePtr& node)
{
    auto r = std::make_shared<PinchRecognizer>();
    if (node)
        r->install(node);
    return r;
}

// Both fingers must be in points_, as at() throws otherwise. The minimum of 1 keeps the scale
// divisions away from zero.
double PinchRecognizer::distance() const
{
    return std::max(1.0, dist(points_.at(a_).pos, points_.at(b_).pos));
}

QPointF PinchRecognizer::centre() const
{
    return (points_.at(a_).pos + points_.at(b_).pos) / 2;
}

void PinchRecognizer::began(int id, const Point&, qint64 t)
{
    if (active_)
        return; // a third finger takes no part
    // The first finger only waits. A finger left over from an ended pinch is kept in a_, so the
    // next one down pairs with it.
    if (a_ < 0 || !points_.count(a_)) {
        a_ = id;
        return;
    }
    b_ = id;
    active_ = true;
    startDistance_ = lastDistance_ = distance();
    GestureEvent e(GestureEvents::Pinch, GestureEvent::Phase::Begin, centre(), t, 1, 1);
    raise(e);
}

void PinchRecognizer::moved(int id, const Point&, qint64 t)
{
    if (!active_ || (id != a_ && id != b_))
        return;
    const double d = distance();
    // Each update carries the step since the last one and the total since the start: distances
    // 100, 150, 300 give steps 1.5 and 2, and totals 1.5 and 3.
    const double scale = d / lastDistance_;
    lastDistance_ = d;
    GestureEvent e(GestureEvents::Pinch, GestureEvent::Phase::Update, centre(), t, scale, d / startDistance_);
    raise(e);
}

void PinchRecognizer::ended(int id, const Point& p, qint64 t)
{
    if (id != a_ && id != b_)
        return;
    if (active_) {
        const int other = id == a_ ? b_ : a_;
        // The lifted finger has left points_, so centre() can't be used here; its last position
        // comes from p.
        const QPointF c = points_.count(other) ? (points_.at(other).pos + p.pos) / 2 : p.pos;
        active_ = false;
        GestureEvent e(GestureEvents::Pinch, GestureEvent::Phase::End, c, t, 1, lastDistance_ / startDistance_);
        // The state is settled before the event goes out, so a listener finds the pinch already
        // over. The remaining finger becomes the waiting one.
        a_ = points_.count(other) ? other : -1;
        b_ = -1;
        raise(e);
        return;
    }
    // The waiting finger lifted before a second one came.
    a_ = -1;
}

// ---------------------------------------------------------------- transform

std::shared_ptr<TransformRecognizer> TransformRecognizer::attach(const NodePtr& node)
{
    auto r = std::make_shared<TransformRecognizer>();
    if (!node)
        return r;
    r->install(node);
    std::weak_ptr<TransformRecognizer> weak = r;
    node->addListener(
        GestureEvents::InputPinch,
        [weak](Event& e) {
            if (auto self = weak.lock())
                self->onInputPinch(e);
        },
        weak);
    return r;
}

QPointF TransformRecognizer::centre() const
{
    // With no finger down the last known centre stands in.
    if (points_.empty())
        return lastCentre_;
    auto it = points_.begin();
    const QPointF a = it->second.pos;
    if (++it == points_.end())
        return a;
    return (a + it->second.pos) / 2;
}

// 0 means there is no pair to measure, and moved() then leaves the scale alone.
double TransformRecognizer::spread() const
{
    if (points_.size() < 2)
        return 0;
    auto it = points_.begin();
    const QPointF a = it->second.pos;
    ++it;
    return std::max(1.0, dist(a, it->second.pos));
}

// Takes a new reference whenever the set of fingers changes. If a second finger lands at x = 300
// beside one at 100, the centre jumps to 200; without this, the next update would report that jump
// as a pan.
void TransformRecognizer::rebase()
{
    lastCentre_ = centre();
    lastSpread_ = spread();
}

// Sends total_ as it stands, so callers update it first.
void TransformRecognizer::raiseTransform(GestureEvent::Phase phase, QPointF c, qint64 t, double scale, QPointF pan)
{
    GestureEvent e(GestureEvents::Transform, phase, c, t, scale, total_);
    e.setPan(pan);
    raise(e);
}

void TransformRecognizer::began(int, const Point&, qint64 t)
{
    if (touchActive_) {
        rebase();
        return;
    }
    touchActive_ = true;
    // When an input pinch has already opened the gesture, the touch joins it: no second Begin, and
    // the total scale carries on.
    if (!inputActive_) {
        total_ = 1;
        rebase();
        raiseTransform(GestureEvent::Phase::Begin, lastCentre_, t, 1, {});
        return;
    }
    rebase();
}

void TransformRecognizer::moved(int id, const Point&, qint64 t)
{
    if (!touchActive_)
        return;
    // Only the first two points move the gesture.
    auto it = points_.begin();
    const bool counts = it != points_.end() && (it->first == id || (++it != points_.end() && it->first == id));
    if (!counts)
        return;
    const QPointF c = centre();
    const double s = spread();
    const double ratio = lastSpread_ > 0 && s > 0 ? s / lastSpread_ : 1;
    const QPointF pan = c - lastCentre_;
    lastCentre_ = c;
    lastSpread_ = s;
    total_ *= ratio;
    raiseTransform(GestureEvent::Phase::Update, c, t, ratio, pan);
}

void TransformRecognizer::ended(int, const Point& p, qint64 t)
{
    if (!touchActive_)
        return;
    // The gesture goes on with the fingers that remain, measured afresh from where they are.
    if (!points_.empty()) {
        rebase();
        return;
    }
    touchActive_ = false;
    // An input pinch still running keeps the gesture open; its own end then closes it.
    if (!inputActive_)
        raiseTransform(GestureEvent::Phase::End, p.pos, t, 1, {});
}

void TransformRecognizer::onInputPinch(Event& e)
{
    const auto* g = GestureEvent::from(e);
    if (!g)
        return;
    switch (g->phase()) {
    case GestureEvent::Phase::Begin:
        // Fingers already down have opened the gesture, so the pinch only joins in.
        if (!inputActive_ && !touchActive_) {
            total_ = 1;
            raiseTransform(GestureEvent::Phase::Begin, g->stageCenter(), g->timestamp(), 1, {});
        }
        inputActive_ = true;
        break;
    case GestureEvent::Phase::Update:
    case GestureEvent::Phase::All:
        // An update without a Begin before it opens the gesture itself, so listeners still get
        // Begin first.
        if (!inputActive_ && !touchActive_) {
            total_ = 1;
            raiseTransform(GestureEvent::Phase::Begin, g->stageCenter(), g->timestamp(), 1, {});
            inputActive_ = true;
        }
        // The event's scale is a step, so steps multiply: 1.1 twice makes a total of 1.21.
        total_ *= g->scale();
        raiseTransform(GestureEvent::Phase::Update, g->stageCenter(), g->timestamp(), g->scale(), {});
        break;
    case GestureEvent::Phase::End:
        if (!inputActive_)
            break;
        inputActive_ = false;
        // With fingers still down the end is left to the last one lifted.
        if (!touchActive_)
            raiseTransform(GestureEvent::Phase::End, g->stageCenter(), g->timestamp(), 1, {});
        break;
    }
}
