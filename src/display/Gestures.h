#pragma once

#include "display/InputEvents.h"
#include "display/Node.h"
#include "runtime/Scheduler.h"

#include <QPointF>

#include <map>
#include <memory>

class Stage;

// Recognisers turn the touch points that begin on a node into gestures raised on that
// node ("tap", "doubleTap", "singleTap", "pinch", "transform", GestureEvent). They work on touch-point events,
// so they see nothing while the stage's touch switch is off. A point is followed
// from its "touchBegin" on the node (or a descendant) to its "touchEnd" wherever it
// goes, through the events that bubble to the stage. attach() keeps the recogniser
// alive as long as the node; it holds the node weakly.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    virtual ~GestureRecognizer() = default;
    NodePtr node() const { return node_.lock(); }

protected:
    struct Point {
        QPointF start, pos;
        qint64 startTime = 0;
        bool shared = false; // another point was down during this one's life
    };
    void install(const NodePtr& node);
    virtual void began(int id, const Point& p, qint64 t) = 0;
    virtual void moved(int /*id*/, const Point& /*p*/, qint64 /*t*/) {}
    virtual void ended(int id, const Point& p, qint64 t) = 0;
    void raise(Event& e);

    std::map<int, Point> points_;

private:
    void onBegin(Event& e);
    void onMoveOrEnd(Event& e, bool end);
    NodeWeak node_;
    Stage* watching_ = nullptr;
};

// A single touch (no other point down meanwhile) lifted within maxDurationMs of its begin, no further than maxMovePx from
// where it began, over the node: where the stage's hit test finds the node or one of its descendants.
class TapRecognizer : public GestureRecognizer {
public:
    struct Options {
        qint64 maxDurationMs = 300;
        double maxMovePx = 24;
    };
    static std::shared_ptr<TapRecognizer> attach(const NodePtr& node, Options options);
    static std::shared_ptr<TapRecognizer> attach(const NodePtr& node) { return attach(node, Options{}); }
    explicit TapRecognizer(Options o) : options_(o) {}

protected:
    void began(int, const Point&, qint64) override {}
    void ended(int id, const Point& p, qint64 t) override;
    bool isTap(const Point& p, qint64 t) const;
    Options options_;
};

// Two taps whose second begins within maxIntervalMs of the first one's end, no
// further than maxDistancePx from it. Raises "doubleTap". With singleTaps on, a tap
// that no second tap completed raises "singleTap" once that has failed: when
// maxIntervalMs pass after it with no finger down, or when the next touch ends without
// making a double tap; so a view can tell one tap from two without acting twice.
class DoubleTapRecognizer : public TapRecognizer {
public:
    struct DoubleOptions {
        Options tap;
        qint64 maxIntervalMs = 300;
        double maxDistancePx = 48;
        bool singleTaps = false;
    };
    static std::shared_ptr<DoubleTapRecognizer> attach(const NodePtr& node, DoubleOptions options);
    static std::shared_ptr<DoubleTapRecognizer> attach(const NodePtr& node)
    {
        return attach(node, DoubleOptions{});
    }
    explicit DoubleTapRecognizer(DoubleOptions o) : TapRecognizer(o.tap), double_(o) {}

protected:
    void ended(int id, const Point& p, qint64 t) override;

private:
    void raiseSingle(qint64 t);
    DoubleOptions double_;
    bool hasLast_ = false;
    QPointF lastPos_;
    qint64 lastEnd_ = 0;
    bool singlePending_ = false;
    TimerHandle singleTimer_;
};

// Two points down on the node: "pinch" with phase Begin when the second lands,
// Update on every move (scale since the previous event, totalScale since Begin,
// centre between the points), End when either is lifted.
class PinchRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PinchRecognizer> attach(const NodePtr& node);
    bool active() const { return active_; }

protected:
    void began(int id, const Point& p, qint64 t) override;
    void moved(int id, const Point& p, qint64 t) override;
    void ended(int id, const Point& p, qint64 t) override;

private:
    double distance() const;
    QPointF centre() const;
    bool active_ = false;
    int a_ = -1, b_ = -1;
    double startDistance_ = 1, lastDistance_ = 1;
};

// One or two points down on the node pan and pinch it: "transform" with phase Begin
// when the first point lands, Update on every move (pan(): how far the centre moved
// since the previous event; scale(): the change of the two points' distance since then,
// 1 with one point; the centre: the point, or the middle of the two), End when the last
// point is lifted. A point landing or lifting midway moves the centre without a jump.
// Further points take no part. A pinch that the input device gives whole (InputPinch
// from Stage::pinchBy, bubbling to the node) comes as the same gesture without a pan.
class TransformRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<TransformRecognizer> attach(const NodePtr& node);
    bool active() const { return touchActive_ || inputActive_; }

protected:
    void began(int id, const Point& p, qint64 t) override;
    void moved(int id, const Point& p, qint64 t) override;
    void ended(int id, const Point& p, qint64 t) override;

private:
    void onInputPinch(Event& e);
    void rebase();
    QPointF centre() const;
    double spread() const;
    void raiseTransform(GestureEvent::Phase phase, QPointF centre, qint64 t, double scale, QPointF pan);

    bool touchActive_ = false;
    bool inputActive_ = false;
    QPointF lastCentre_;
    double lastSpread_ = 0;
    double total_ = 1;
};
