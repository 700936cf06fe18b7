#pragma once

#include <QPointF>
#include <QtGlobal>

// The speed of a finger from its timed touch points: each move weighs in against the
// speed so far by how long it took, and time without a move counts as the finger
// resting. With a move every 1000/60 ms each one weighs half, so the speed halves
// every such span while the finger rests. Only the touches' own timestamps count,
// never when or how often frames ran.
class TouchVelocity {
public:
    static constexpr double HALF_LIFE_MS = 1000.0 / 60.0;

    // A drag begins at `t` carrying `speed` (units per ms) from what moved before.
    void begin(qint64 t, QPointF speed);
    // The finger moved by `delta` (units) at `t`. Moves with the time of the one before
    // are counted with it.
    void add(qint64 t, QPointF delta);
    // The drag ended at `t`: later reads see the speed of that moment.
    void end(qint64 t);

    QPointF at(qint64 t) const;

private:
    static double keep(double ms); // weight the old speed keeps after ms
    QPointF speed_;
    qint64 last_ = 0;
    qint64 ended_ = -1;
    // The last move, so one with the same timestamp can be folded into it.
    QPointF before_;
    QPointF lastDelta_;
    qint64 lastGap_ = 0;
};
