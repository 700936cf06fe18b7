#include "display/Renderer.h"

#include "display/Stage.h"

#include <cmath>
#include <utility>

namespace {

// Edges within this of a whole pixel count as on it: positions summed from fractional
// steps carry rounding error, and a pixel more or less must not redraw a cached layer.
constexpr double kPixelSlack = 1e-6;
QRect areaOf(const QRectF& r)
{
    const auto down = [](double v) { return static_cast<int>(std::floor(v + kPixelSlack)); };
    const auto up = [](double v) { return static_cast<int>(std::ceil(v - kPixelSlack)); };
    return QRect(QPoint(down(r.left()), down(r.top())), QPoint(up(r.right()) - 1, up(r.bottom()) - 1));
}

bool overlaps(const QRectF& a, const QRectF& b)
{
    // Like intersects(), but a zero-width or zero-height rect (a hairline) still counts.
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}
} // namespace

void Renderer::render(const Node& root, QPainter& painter, const QTransform& rootToDevice, const QRectF& deviceClip)
{
    stats_ = {};
    PaintContext top;
    top.device = rootToDevice;
    top.rootToDevice = rootToDevice;
    top.clip = deviceClip;
    painter.save();
    painter.setClipRect(deviceClip);
    paintNode(root, painter, top);
    painter.restore();
}

QImage Renderer::renderStage(Stage& stage, double scale)
{
    const QSize size(std::max(1, static_cast<int>(std::lround(stage.stageWidth() * scale))),
                     std::max(1, static_cast<int>(std::lround(stage.stageHeight() * scale))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    renderStageInto(stage, image, QTransform::fromScale(scale, scale));
    return image;
}

void Renderer::renderStageInto(Stage& stage, QImage& target, const QTransform& rootToDevice)
{
    // Filled as an image: the painter would split a whole-frame fill into tasks for
    // its thread pool each frame, which costs the frame more than the fill itself.
    target.fill(stage.background());
    QPainter p(&target);
    render(stage, p, rootToDevice, QRectF(target.rect()));
    p.end();
    stage.markDrawn();
}

QMarginsF Renderer::filterOutset(const Node& node, const FilterContext& fc) const
{
    QMarginsF out;
    for (const auto& f : node.filters_)
        out += f->outset(fc);
    return out;
}

void Renderer::paintNode(const Node& node, QPainter& painter, const PaintContext& parent)
{
    ++stats_.visited;
    if (!node.visible_ || node.maskedBy_)
        return;
    PaintContext ctx;
    ctx.alpha = parent.alpha * node.alpha_;
    if (ctx.alpha <= 0 && !parent.coverage)
        return;
    const auto& lb = node.localBounds();
    if (!lb)
        return;
    ctx.device = node.localToParent() * parent.device;
    ctx.clip = parent.clip;
    ctx.rootToDevice = parent.rootToDevice;
    ctx.coverage = parent.coverage;
    const ColorTransform own = node.colorTransform();
    ctx.color = own.isIdentity() ? parent.color : own.then(parent.color);

    const QRectF dev = ctx.device.mapRect(*lb);
    // A colour transform on a group (or on a node that may be cached) is applied to the
    // group's picture, drawn neutral, as a cached picture of it would be: the same
    // pixels either way. Shapes of a lone node take it on their colours; so does a
    // group seen through partial alpha, where a picture would change the look.
    const bool colourLayer = !ctx.coverage && !own.isIdentity() && ctx.alpha >= 1
        && (!node.children_.empty() || node.cacheAsBitmap_);
    const bool layered = !ctx.coverage && (!node.filters_.empty() || node.mask_ ||
                                           (node.cacheAsBitmap_ && cacheFactory_) || colourLayer);
    QMarginsF out;
    if (layered && !node.filters_.empty())
        out = filterOutset(node, FilterContext{ctx.device, ctx.deviceScale(), areaOf(dev)});
    if (!overlaps(dev.marginsAdded(out).adjusted(-1, -1, 1, 1), ctx.clip)) {
        ++stats_.culled;
        return;
    }
    if (layered)
        paintLayered(node, painter, ctx, dev, out, colourLayer);
    else
        paintContents(node, painter, ctx);
}

void Renderer::paintOwn(const Node& node, QPainter& painter, const PaintContext& ctx)
{
    const bool hasGraphics = !node.graphics_.isEmpty();
    const auto content = node.contentBounds();
    if (!hasGraphics && !content)
        return;
    ++stats_.drawn;
    painter.setTransform(ctx.device);
    painter.setOpacity(ctx.alpha);
    if (hasGraphics)
        node.graphics_.paint(painter, ctx);
    if (!content)
        return;
    if (ctx.coverage || ctx.color.isIdentity() || node.paintsColorTransform()) {
        node.paintContent(painter, ctx);
        return;
    }
    // The content can't take the colour transform itself: draw it apart and change its pixels.
    const QRect area = areaOf(ctx.device.mapRect(*content).intersected(ctx.clip));
    if (area.isEmpty())
        return;
    ++stats_.layers;
    QImage img(area.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter lp(&img);
        PaintContext c = ctx;
        c.device = ctx.device * QTransform::fromTranslate(-area.x(), -area.y());
        c.rootToDevice = ctx.rootToDevice * QTransform::fromTranslate(-area.x(), -area.y());
        c.clip = QRectF(0, 0, area.width(), area.height());
        c.alpha = 1;
        c.color = {};
        lp.setTransform(c.device);
        node.paintContent(lp, c);
    }
    ctx.color.applyTo(img);
    painter.resetTransform();
    painter.setOpacity(ctx.alpha);
    painter.drawImage(area.topLeft(), img);
}

void Renderer::paintContents(const Node& node, QPainter& painter, PaintContext ctx)
{
    bool clipped = false;
    if (node.scrollRect_) {
        painter.save();
        painter.setTransform(ctx.device);
        painter.setClipRect(*node.scrollRect_, Qt::IntersectClip);
        ctx.clip = ctx.clip.intersected(ctx.device.mapRect(*node.scrollRect_));
        clipped = true;
    }
    paintOwn(node, painter, ctx);
    for (const auto& c : node.children_)
        paintNode(*c, painter, ctx);
    if (clipped)
        painter.restore();
}

void Renderer::paintLayered(const Node& node, QPainter& painter, const PaintContext& ctx, const QRectF& dev,
                            const QMarginsF& out, bool colourLayer)
{
    const QRect area = areaOf(dev.marginsAdded(out).intersected(ctx.clip.marginsAdded(out)));
    if (area.isEmpty())
        return;

    std::optional<Layer> layer;
    bool kept = false; // the layer belongs to a cache and stays neutral
    if (node.cacheAsBitmap_ && cacheFactory_) {
        if (!node.renderCache_)
            node.renderCache_ = cacheFactory_(node);
        if (node.renderCache_) {
            const QTransform rootToDevice = ctx.rootToDevice;
            layer = node.renderCache_->layerFor(node, ctx.device, area,
                                                [this, &node, rootToDevice](const QTransform& d, const QRect& a) {
                                                    std::vector<Layer::MaskUse> masks;
                                                    auto* outer = std::exchange(maskLog_, &masks);
                                                    Layer l = neutralLayer(node, d, a, rootToDevice);
                                                    maskLog_ = outer;
                                                    l.masks = std::move(masks);
                                                    return l;
                                                });
            // A kept layer drawn into another one brings its masks along.
            if (layer && maskLog_)
                maskLog_->insert(maskLog_->end(), layer->masks.begin(), layer->masks.end());
            kept = layer.has_value();
        }
    }
    if (!layer) {
        if (node.filters_.empty() && !node.mask_ && !colourLayer) {
            paintContents(node, painter, ctx);
            return;
        }
        layer = neutralLayer(node, ctx.device, area, ctx.rootToDevice);
    }
    if (layer->isNull())
        return;
    painter.resetTransform();
    painter.setOpacity(ctx.alpha);
    if (ctx.color.isIdentity()) {
        painter.drawImage(layer->origin, layer->image);
    } else if (kept) {
        // Only what this frame shows of the kept picture (a sliding screen shows part).
        const QRect part = area.translated(-layer->origin);
        ctx.color.applyTo(layer->image, scratch_, part);
        painter.drawImage(layer->origin + part.intersected(layer->image.rect()).topLeft(), scratch_);
    } else {
        ctx.color.applyTo(layer->image);
        painter.drawImage(layer->origin, layer->image);
    }
}

Layer Renderer::renderLayer(const Node& node, const QTransform& device, const QRect& deviceArea)
{
    return neutralLayer(node, device, deviceArea, device);
}

Layer Renderer::neutralLayer(const Node& node, const QTransform& device, const QRect& area,
                             const QTransform& rootToDevice)
{
    Layer layer;
    if (area.isEmpty())
        return layer;
    ++stats_.layers;
    const QTransform shift = QTransform::fromTranslate(-area.x(), -area.y());
    layer.origin = area.topLeft();
    layer.image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.image.fill(Qt::transparent);
    {
        QPainter lp(&layer.image);
        PaintContext c;
        c.device = device * shift;
        c.rootToDevice = rootToDevice * shift;
        c.clip = QRectF(0, 0, area.width(), area.height());
        lp.setClipRect(c.clip);
        paintContents(node, lp, c);
    }
    if (node.mask_) {
        if (maskLog_)
            maskLog_->push_back({node.weak_from_this(), node.maskToLocal()});
        QImage m(area.size(), QImage::Format_ARGB32_Premultiplied);
        m.fill(Qt::transparent);
        {
            QPainter mp(&m);
            PaintContext mc;
            mc.device = node.maskToLocal() * device * shift;
            mc.rootToDevice = rootToDevice * shift;
            mc.clip = QRectF(0, 0, area.width(), area.height());
            mc.coverage = true;
            mp.setClipRect(mc.clip);
            // The mask counts by its shape: its own alpha and visibility don't matter.
            paintContents(*node.mask_, mp, mc);
        }
        QPainter lp(&layer.image);
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lp.drawImage(0, 0, m);
    }
    if (!node.filters_.empty()) {
        const auto& lb = node.localBounds();
        const FilterContext fc{device, PaintContext{device}.deviceScale(), lb ? areaOf(device.mapRect(*lb)) : QRect()};
        for (const auto& f : node.filters_)
            f->apply(layer, fc);
    }
    return layer;
}
