#include "display/RenderCache.h"

#include <cmath>

namespace {

// Edges within this of a whole pixel count as on it: positions summed from fractional
// steps carry rounding error, and a pixel more or less must not redraw a cached layer.
constexpr double kPixelSlack = 1e-6;

// Beyond this many pixels a cache only keeps what a frame needs.
constexpr qint64 kMaxCachedPixels = 4096LL * 4096LL;

bool sameLinear(const QTransform& a, const QTransform& b)
{
    constexpr double eps = 1e-9;
    return std::abs(a.m11() - b.m11()) < eps && std::abs(a.m12() - b.m12()) < eps && std::abs(a.m21() - b.m21()) < eps
        && std::abs(a.m22() - b.m22()) < eps && a.type() <= QTransform::TxRotate && b.type() <= QTransform::TxRotate;
}

QRect deviceRect(const QRectF& r)
{
    const auto down = [](double v) { return int(std::floor(v + kPixelSlack)); };
    const auto up = [](double v) { return int(std::ceil(v - kPixelSlack)); };
    return QRect(QPoint(down(r.left()), down(r.top())), QPoint(up(r.right()) - 1, up(r.bottom()) - 1));
}

// Rows usually have an opaque background: as an image without alpha the picture is
// copied onto the display instead of blended, which is what moving it costs.
QImage opaqueIfPossible(QImage image)
{
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return image;
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(line[x]) != 255)
                return image;
    }
    // Opaque premultiplied pixels are RGB32 pixels already: no copy (and no conversion
    // threads, which a loaded machine makes wait).
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

// Whether every mask drawn into the layer still stands where it stood. The placement
// goes through the transforms of the whole tree, so moving an ancestor of both the mask
// and its node changes its last bits: far less than a pixel is the same place.
bool masksInPlace(const Layer& layer)
{
    for (const Layer::MaskUse& use : layer.masks) {
        const auto n = use.node.lock();
        if (!n)
            return false;
        const QTransform now = n->maskToLocal();
        const QTransform& was = use.placement;
        const auto near = [](double a, double b, double eps) { return std::abs(a - b) <= eps; };
        if (!near(now.m11(), was.m11(), 1e-9) || !near(now.m12(), was.m12(), 1e-9)
            || !near(now.m21(), was.m21(), 1e-9) || !near(now.m22(), was.m22(), 1e-9)
            || !near(now.dx(), was.dx(), 1e-6) || !near(now.dy(), was.dy(), 1e-6))
            return false;
    }
    return true;
}

} // namespace

bool BitmapRenderCache::seeThrough(const Node& node)
{
    // Drawn uncached, alpha multiplies into each shape of the subtree; an image
    // composited with that alpha would show overlapping parts through each other. So
    // while the subtree is partly transparent (a fade) it is drawn as usual; the kept
    // image waits for the fade to end.
    double alpha = 1;
    for (const Node* n = &node; n; n = n->parent())
        alpha *= n->alpha();
    return alpha < 1;
}

std::optional<Layer> BitmapRenderCache::kept(const Node& node, const QTransform& device, const QRect& deviceArea) const
{
    if (!valid_ || revision_ != node.subtreeRevision() || !sameLinear(device, device_) || !masksInPlace(layer_))
        return std::nullopt;
    const double dx = device.dx() - device_.dx();
    const double dy = device.dy() - device_.dy();
    const QPoint shift(int(std::lround(dx)), int(std::lround(dy)));
    if (!QRect(layer_.origin + shift, layer_.image.size()).contains(deviceArea))
        return std::nullopt;
    Layer moved = layer_;
    moved.origin += shift;
    return moved;
}

std::optional<Layer> BitmapRenderCache::layerFor(const Node& node, const QTransform& device, const QRect& deviceArea,
                                                 const RenderFn& render)
{
    if (seeThrough(node))
        return std::nullopt;
    const quint64 revision = node.subtreeRevision();
    const bool changed = renders_ > 0 && revision != seen_;
    seen_ = revision;
    if (std::optional<Layer> moved = kept(node, device, deviceArea)) {
        changing_ = 0;
        return moved;
    }
    changing_ = changed ? changing_ + 1 : 0;
    // A picture of an older subtree is never shown again: it goes now, not when the
    // next one is made (a screen's picture is as large as the screen).
    if (revision_ != revision)
        dropLayer();
    if (changing_ > 1 || !render)
        return std::nullopt;
    // Nor do two pictures of one node live at once while the new one is drawn.
    dropLayer();

    // Draw the whole subtree (with what the filters add) so later moves find it; the
    // renderer's area gives the filters' reach beyond the bounds.
    QRect area = deviceArea;
    if (const auto& b = node.localBounds()) {
        const QRect whole = deviceRect(device.mapRect(*b));
        const QRect needed = deviceArea;
        // The filter outsets are what the requested area holds beyond the bounds.
        QRect full = whole;
        full.setLeft(std::min(whole.left(), needed.left()));
        full.setTop(std::min(whole.top(), needed.top()));
        full.setRight(std::max(whole.right(), needed.right()));
        full.setBottom(std::max(whole.bottom(), needed.bottom()));
        if (!node.filters().empty()) {
            FilterContext fc{device, 1, whole};
            QMarginsF out;
            for (const auto& f : node.filters())
                out += f->outset(fc);
            full = full.united(deviceRect(QRectF(whole).marginsAdded(out)));
        }
        if (qint64(full.width()) * full.height() <= kMaxCachedPixels)
            area = full;
    }
    layer_ = render(device, area);
    layer_.image = opaqueIfPossible(std::move(layer_.image));
    device_ = device;
    revision_ = node.subtreeRevision();
    valid_ = !layer_.isNull();
    ++renders_;
    return layer_;
}

bool BitmapRenderCache::landsExactly(const Node& node, const QTransform& device) const
{
    // Only a kept picture moved by a fraction of a pixel lands apart; a new one is drawn
    // at this transform.
    if (!valid_ || revision_ != node.subtreeRevision() || !sameLinear(device, device_))
        return true;
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < kPixelSlack; };
    return whole(device.dx() - device_.dx()) && whole(device.dy() - device_.dy());
}

Renderer::CacheFactory BitmapRenderCache::factory()
{
    return [](const Node&) { return std::make_shared<BitmapRenderCache>(); };
}
