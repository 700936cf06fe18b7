/*
 * Turns filter settings into Blur::Shadow parameters; shadow() is virtual, so a drop shadow's
 * offset reaches both the margins and the drawing.
 */
#include "display/Filters.h"

#include <algorithm>
#include <cmath>

Blur::Shadow ShapeShadowFilter::shadow() const
{
    Blur::Shadow s;
    s.color = color;
    s.alpha = alpha;
    s.blurX = blurX;
    s.blurY = blurY;
    s.strength = strength;
    s.passes = std::clamp(quality, 1, 15);
    return s;
}

QMarginsF ShapeShadowFilter::outset(const FilterContext&) const { return QMarginsF(Blur::shadowMargins(shadow())); }

void ShapeShadowFilter::apply(Layer& layer, const FilterContext&) const { Blur::shadow(layer.image, shadow()); }

Blur::Shadow DropShadowFilter::shadow() const
{
    Blur::Shadow s = ShapeShadowFilter::shadow();
    const double a = angle * M_PI / 180.0;
    const double d = std::isfinite(distance) ? distance : 0;
    // Distance 4 at 45 degrees is 2.83 on each axis, which rounds to (3, 3).
    s.offset = QPoint(int(std::lround(std::cos(a) * d)), int(std::lround(std::sin(a) * d)));
    s.hideObject = hideObject;
    return s;
}
