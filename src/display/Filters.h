#pragma once

#include "display/Blur.h"
#include "display/Node.h"

#include <QColor>

// What a drop shadow and a glow share: the node's shape in one colour, blurred by
// blurX/blurY display pixels (whatever the node's scale), its alpha raised by
// `strength` (clamped) and lowered by `alpha`, drawn through Blur::shadow. Change
// members, then call node.filtersChanged().
class ShapeShadowFilter : public NodeFilter {
public:
    QColor color;
    double alpha = 1;
    double blurX;
    double blurY;
    double strength;
    int quality = 1; // blur passes: 1 low, 2 medium, 3 high

    QMarginsF outset(const FilterContext& ctx) const final;
    void apply(Layer& layer, const FilterContext& ctx) const final;

    virtual Blur::Shadow shadow() const;

protected:
    ShapeShadowFilter(QColor color, double blur, double strength)
        : color(color), blurX(blur), blurY(blur), strength(strength)
    {
    }
};

// The drop shadow of a node's drawing, moved by `distance` pixels at `angle` degrees
// (0 = right, 90 = down; 45 by default). With hideObject only the shadow is drawn
// (the outline of a text field is made this way).
class DropShadowFilter : public ShapeShadowFilter {
public:
    DropShadowFilter() : ShapeShadowFilter(Qt::black, 4, 1) {}

    double distance = 4;
    double angle = 45;
    bool hideObject = false;

    static std::shared_ptr<DropShadowFilter> create() { return std::make_shared<DropShadowFilter>(); }

    Blur::Shadow shadow() const override;
};

// A glow around a node's drawing, drawn beneath it (an outline with a high strength
// and a small blur).
class GlowFilter : public ShapeShadowFilter {
public:
    GlowFilter() : ShapeShadowFilter(Qt::red, 6, 2) {}

    static std::shared_ptr<GlowFilter> create() { return std::make_shared<GlowFilter>(); }
};
