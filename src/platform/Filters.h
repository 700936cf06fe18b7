#pragma once

#include "platform/Blur.h"
#include "platform/Node.h"

#include <QColor>

// The drop shadow of a node's drawing: its shape in one colour, blurred, moved by
// `distance` pixels at `angle` degrees (0 = right, 90 = down; 45 by default), its alpha
// raised by `strength` (clamped) and lowered by `alpha`. Blur and distance are in
// display pixels, whatever the node's scale. With hideObject only the shadow is drawn
// (the outline of a text field is made this way). Change members, then call
// node.filtersChanged().
class DropShadowFilter : public NodeFilter {
public:
    QColor color = Qt::black;
    double alpha = 1;
    double blurX = 4;
    double blurY = 4;
    double distance = 4;
    double angle = 45;
    double strength = 1;
    int quality = 1; // blur passes: 1 low, 2 medium, 3 high
    bool hideObject = false;

    static std::shared_ptr<DropShadowFilter> create() { return std::make_shared<DropShadowFilter>(); }

    QMarginsF outset(const FilterContext& ctx) const override;
    void apply(Layer& layer, const FilterContext& ctx) const override;

    Blur::Shadow shadow() const;
};

// A glow around a node's drawing: its shape in one colour, blurred and strengthened,
// drawn beneath it (an outline with a high strength and a small blur).
class GlowFilter : public NodeFilter {
public:
    QColor color = Qt::red;
    double alpha = 1;
    double blurX = 6;
    double blurY = 6;
    double strength = 2;
    int quality = 1;

    static std::shared_ptr<GlowFilter> create() { return std::make_shared<GlowFilter>(); }

    QMarginsF outset(const FilterContext& ctx) const override;
    void apply(Layer& layer, const FilterContext& ctx) const override;

    Blur::Shadow shadow() const;
};
