#include "display/Gestures.h"

#include "display/Stage.h"

#include <cmath>

namespace {
double dist(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}
} // namespace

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
    points_.erase(te->pointId());
    if (!points_.empty()) {
        p.shared = true;
        for (auto& other : points_)
            other.second.shared = true;
    }
    points_[te->pointId()] = p;
    began(te->pointId(), p, te->timestamp());
}

void GestureRecognizer::onMoveOrEnd(Event& e, bool end)
{
    const auto* te = TouchEvent::from(e);
    if (!te)
        return;
    auto it = points_.find(te->pointId());
    if (it == points_.end())
        return;
    it->second.pos = te->stagePos();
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
    if (!isTap(p, t)) {
        hasLast_ = false;
        return;
    }
    if (hasLast_ && p.startTime - lastEnd_ <= double_.maxIntervalMs && dist(p.start, lastPos_) <= double_.maxDistancePx) {
        hasLast_ = false;
        GestureEvent e(GestureEvents::DoubleTap, GestureEvent::Phase::All, p.pos, t);
        raise(e);
        return;
    }
    hasLast_ = true;
    lastPos_ = p.pos;
    lastEnd_ = t;
}

// ---------------------------------------------------------------- pinch

std::shared_ptr<PinchRecognizer> PinchRecognizer::attach(const NodePtr& node)
{
    auto r = std::make_shared<PinchRecognizer>();
    if (node)
        r->install(node);
    return r;
}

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
        const QPointF c = points_.count(other) ? (points_.at(other).pos + p.pos) / 2 : p.pos;
        active_ = false;
        GestureEvent e(GestureEvents::Pinch, GestureEvent::Phase::End, c, t, 1, lastDistance_ / startDistance_);
        a_ = points_.count(other) ? other : -1;
        b_ = -1;
        raise(e);
        return;
    }
    a_ = -1;
}
