#include "com/scrollController/TouchVelocity.h"

#include <algorithm>
#include <cmath>

double TouchVelocity::keep(double ms)
{
    return std::pow(0.5, std::max(0.0, ms) / HALF_LIFE_MS);
}

void TouchVelocity::begin(qint64 t, QPointF speed)
{
    speed_ = speed;
    last_ = t;
    ended_ = -1;
    before_ = speed;
    lastDelta_ = {};
    lastGap_ = 0;
}

void TouchVelocity::add(qint64 t, QPointF delta)
{
    if (t < last_)
        t = last_; // a timestamp from before the last one: count it as simultaneous
    if (t == last_) {
        if (lastGap_ <= 0) {
            // Nothing timed yet to fold it into: keep it for the next move.
            lastDelta_ += delta;
            return;
        }
        lastDelta_ += delta;
    } else {
        before_ = speed_;
        // What moved at the drag's first moment belongs to its first span.
        lastDelta_ = lastGap_ <= 0 ? lastDelta_ + delta : delta;
        lastGap_ = t - last_;
        last_ = t;
    }
    const QPointF inst = lastDelta_ / static_cast<double>(lastGap_);
    const double w = keep(static_cast<double>(lastGap_));
    speed_ = inst + (before_ - inst) * w;
}

void TouchVelocity::end(qint64 t)
{
    ended_ = std::max(t, last_);
}

QPointF TouchVelocity::at(qint64 t) const
{
    if (ended_ >= 0)
        t = std::min(t, ended_);
    return speed_ * keep(static_cast<double>(t - last_));
}
