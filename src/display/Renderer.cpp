#include "display/Renderer.h"

#include "display/Stage.h"

#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The whole pixels inside a device rect: an aliased fill rounds its edges to the nearest
// pixel, so it paints at least these.
bool onPixels(const QRectF& r)
{
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < kPixelSlack; };
    return whole(r.left()) && whole(r.top()) && whole(r.right()) && whole(r.bottom());
}

QRect pixelsInside(const QRectF& r)
{
    const int left = int(std::ceil(r.left() - kPixelSlack));
    const int top = int(std::ceil(r.top() - kPixelSlack));
    const int right = int(std::floor(r.right() + kPixelSlack));
    const int bottom = int(std::floor(r.bottom() + kPixelSlack));
    return right > left && bottom > top ? QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) : QRect();
}

// A picture of the renderer's own changed by a colour transform: the overlay in one
// composition step when the transform is one, else pixel by pixel.
void transformPicture(const ColorTransform& t, QImage& image)
{
    if (t.overlay())
        t.overlayPixels(image, image);
    else
        t.applyTo(image);
}

// Fills the parts of `target` outside `covered` with `colour`, line by line (the painter
// would split large fills into tasks for its thread pool, which costs more than the fill).
bool fillsByLines(const QImage& target)
{
    const QImage::Format f = target.format();
    return f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_RGB32 || f == QImage::Format_ARGB32;
}

// Sets the pixels of `region` (inside the image) to `colour`, line by line.
void fillLines(QImage& target, const QRegion& region, const QColor& colour)
{
    const QImage::Format f = target.format();
    const QRgb pixel = f == QImage::Format_ARGB32 ? colour.rgba()
        : f == QImage::Format_RGB32               ? (colour.rgb() | 0xFF000000u)
                                                  : qPremultiply(colour.rgba());
    uchar* const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (const QRect& r : region)
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(bits + y * stride) + r.left(), r.width(), pixel);
}

void fillOutside(QImage& target, const QRegion& covered, const QColor& colour, const QRect& within = {})
{
    if (within.isNull() && (covered.isEmpty() || !fillsByLines(target))) {
        target.fill(colour);
        return;
    }
    fillLines(target, QRegion(within.isNull() ? target.rect() : within & target.rect()).subtracted(covered), colour);
}
} // namespace

void Renderer::render(const Node& root, QPainter& painter, const QTransform& rootToDevice, const QRectF& deviceClip)
{
    plan(root, rootToDevice, deviceClip);
    paintPlanned(root, painter, rootToDevice, deviceClip);
}

void Renderer::plan(const Node& root, const QTransform& rootToDevice, const QRectF& deviceClip)
{
    cover_ = QRegion();
    occluded_.clear();
    underContent_.clear();
    occludedIn_ = &root;
    if (!root.visible_ || root.maskedBy_ || root.alpha_ < 1 || root.mask_ || !root.filters_.empty()
        || root.scrollRect_) {
        // Not a plain holder of screens: only what it draws as a whole may count.
        coverNode(root, rootToDevice, deviceClip, false, cover_);
        return;
    }
    const QTransform device = root.localToParent() * rootToDevice;
    // The children from the top down: one that lies wholly under opaque ones above it (a
    // screen covered by the one on top) is not drawn at all.
    QRegion above;
    for (auto it = root.children_.rbegin(); it != root.children_.rend(); ++it) {
        const Node& c = **it;
        if (!c.visible_ || c.maskedBy_)
            continue;
        if (!above.isEmpty() && c.filters_.empty())
            if (const auto& lb = c.localBounds()) {
                const QTransform d = c.localToParent() * device;
                const QRect area = areaOf(d.mapRect(*lb).intersected(deviceClip));
                if (!area.isEmpty() && QRegion(area).subtracted(above).isEmpty()) {
                    occluded_.push_back(&c);
                    continue;
                }
            }
        if (!root.cacheAsBitmap_ && !c.cacheAsBitmap_ && c.alpha_ >= 1 && !c.mask_ && c.filters_.empty()
            && !c.scrollRect_ && c.graphics_.items().size() == 1 && c.localBounds()) {
            // A screen's background: what its content covers is left to the content.
            const QTransform d = c.localToParent() * device;
            const QRect own = d.type() <= QTransform::TxScale && onPixels(d.mapRect(c.graphics_.items()[0].rect))
                ? opaqueRect(c.graphics_.items()[0], d, deviceClip)
                : QRect();
            if (!own.isEmpty()) {
                QRegion content;
                for (const auto& child : c.children_)
                    coverNode(*child, d, deviceClip, false, content);
                above += own;
                if (!content.isEmpty()) {
                    above += content;
                    underContent_.emplace_back(&c, std::move(content));
                }
                continue;
            }
        }
        coverNode(c, device, deviceClip, root.cacheAsBitmap_ && cacheFactory_, above);
    }
    QRegion own;
    for (const Graphics::Item& i : root.graphics_.items())
        if (const QRect r = opaqueRect(i, device, deviceClip); !r.isEmpty())
            own += r;
    cover_ = above.united(own);
}

void Renderer::paintPlanned(const Node& root, QPainter& painter, const QTransform& rootToDevice,
                            const QRectF& deviceClip)
{
    beginFrame();
    paintPass(root, painter, rootToDevice, deviceClip);
    endFrame();
}

void Renderer::beginFrame()
{
    stats_ = {};
    newPictures_ = 0;
}

void Renderer::paintPass(const Node& root, QPainter& painter, const QTransform& rootToDevice, const QRectF& deviceClip)
{
    ++stats_.areas;
    PaintContext top;
    top.device = rootToDevice;
    top.rootToDevice = rootToDevice;
    top.clip = deviceClip;
    top.exactClip = onPixels(deviceClip);
    painter.save();
    painter.setClipRect(deviceClip);
    paintNode(root, painter, top);
    painter.restore();
    occluded_.clear();
    underContent_.clear();
    occludedIn_ = nullptr;
}

void Renderer::endFrame()
{
    // A dimmed picture's copy is kept only while frames draw one; masks while frames use them.
    if (!scratchUsed_)
        scratch_ = QImage();
    scratchUsed_ = false;
    std::erase_if(masks_, [&](const KeptMask& k) { return k.usedAt + 1 < frames_; });
    ++frames_;
}

QRect Renderer::opaqueRect(const Graphics::Item& i, const QTransform& device, const QRectF& clip)
{
    if (i.kind != Graphics::Kind::Rect || !i.fill || i.stroke || !i.fill->gradient.empty() || i.fill->alpha < 1
        || i.fill->color.alpha() != 255)
        return {};
    return pixelsInside(device.mapRect(i.rect).intersected(clip));
}

void Renderer::coverNode(const Node& node, const QTransform& parentDevice, QRectF clip, bool inCache,
                         QRegion& out) const
{
    // Only what is drawn whole and straight counts: a see-through, masked or filtered
    // subtree (a filter may soften anything) claims nothing.
    if (!node.visible_ || node.maskedBy_ || node.alpha_ < 1 || node.mask_ || !node.filters_.empty())
        return;
    const auto& lb = node.localBounds();
    if (!lb)
        return;
    const QTransform device = node.localToParent() * parentDevice;
    if (device.type() > QTransform::TxScale || !overlaps(device.mapRect(*lb), clip))
        return;
    // A kept picture is put on the nearest pixel: up to a pixel off where its shapes would fall.
    inCache = inCache
        || (node.cacheAsBitmap_ && cacheFactory_
            && !(!node.renderCache_ || node.renderCache_->landsExactly(node, device)));
    if (node.scrollRect_)
        clip = clip.intersected(device.mapRect(*node.scrollRect_));
    for (const Graphics::Item& i : node.graphics_.items()) {
        QRect r = opaqueRect(i, device, clip);
        if (inCache)
            r = r.adjusted(1, 1, -1, -1);
        if (r.isValid() && !r.isEmpty())
            out += r;
    }
    for (const auto& c : node.children_)
        coverNode(*c, device, clip, inCache, out);
}

void Renderer::drawStage(Stage& stage, QPainter& painter, const QTransform& rootToDevice, const QRectF& deviceClip)
{
    plan(stage, rootToDevice, deviceClip);
    const QRegion bare = QRegion(deviceClip.toAlignedRect()).subtracted(cover_);
    for (const QRect& r : bare)
        painter.fillRect(QRectF(r).intersected(deviceClip), stage.background());
    beginStageFrame(stage);
    paintPlanned(stage, painter, rootToDevice, deviceClip);
    stageFrame_.reset();
}

QImage Renderer::renderStage(Stage& stage, double scale)
{
    const QSize size(std::max(1, static_cast<int>(std::lround(stage.stageWidth() * scale))),
                     std::max(1, static_cast<int>(std::lround(stage.stageHeight() * scale))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    renderStageInto(stage, image, QTransform::fromScale(scale, scale));
    return image;
}

void Renderer::beginStageFrame(const Stage& stage)
{
    stageFrame_.reset();
    if (stage.cachedShown() > 1)
        stageFrame_ = stage.drawCount();
}

void Renderer::renderStageInto(Stage& stage, QImage& target, const QTransform& rootToDevice)
{
    beginFrame();
    beginStageFrame(stage);
    if (const std::optional<QRegion> redraw = mend(stage, target, rootToDevice)) {
        // Mending makes no new pictures: the kept pixels do what they are for, and a new
        // row's picture would cost more than its strip.
        const int budget = std::exchange(newPicturesPerFrame_, 0);
        for (const QRect& r : *redraw) {
            plan(stage, rootToDevice, QRectF(r));
            fillOutside(target, cover_, stage.background(), r);
            QPainter p(&target);
            paintPass(stage, p, rootToDevice, QRectF(r));
        }
        newPicturesPerFrame_ = budget;
    } else {
        // Only what opaque drawing leaves bare is cleared: rows and screens fill the frame.
        const QRectF frame(target.rect());
        plan(stage, rootToDevice, frame);
        fillOutside(target, cover_, stage.background());
        QPainter p(&target);
        paintPass(stage, p, rootToDevice, frame);
    }
    endFrame();
    stageFrame_.reset();
    stage.markDrawn();
    kept_ = {&stage, stage.drawCount(), target.constBits(), target.cacheKey(), target.size(), rootToDevice};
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
    if (node.parent_ == occludedIn_ && !occluded_.empty()
        && std::find(occluded_.begin(), occluded_.end(), &node) != occluded_.end()) {
        ++stats_.culled;
        return;
    }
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
    if (hasGraphics && !fillOwnBackground(node, painter, ctx))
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
    transformPicture(ctx.color, img);
    painter.resetTransform();
    painter.setOpacity(ctx.alpha);
    painter.drawImage(area.topLeft(), img);
}

bool Renderer::fillOwnBackground(const Node& node, QPainter& painter, const PaintContext& ctx) const
{
    if (underContent_.empty() || ctx.coverage || ctx.alpha < 1 || !ctx.color.isIdentity())
        return false;
    const auto it = std::find_if(underContent_.begin(), underContent_.end(),
                                 [&](const auto& u) { return u.first == &node; });
    if (it == underContent_.end())
        return false;
    const Graphics::Item& i = node.graphics_.items()[0];
    const QRectF r = ctx.device.mapRect(i.rect);
    if (ctx.device.type() > QTransform::TxScale || !onPixels(r))
        return false;
    // Whole pixels, so the parts are the very pixels the whole fill would set.
    const QColor colour = i.fill->color;
    QPaintDevice* device = painter.device();
    QImage* frame = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    if (frame && ctx.exactClip && fillsByLines(*frame) && painter.compositionMode() == QPainter::CompositionMode_SourceOver) {
        const QRect inside = ctx.clip.toRect().intersected(frame->rect());
        fillLines(*frame, QRegion(r.toRect().intersected(inside)).subtracted(it->second), colour);
        return true;
    }
    painter.save();
    painter.resetTransform();
    for (const QRect& part : QRegion(r.toRect()).subtracted(it->second))
        painter.fillRect(part, colour);
    painter.restore();
    return true;
}

void Renderer::paintContents(const Node& node, QPainter& painter, PaintContext ctx)
{
    bool clipped = false;
    if (node.scrollRect_) {
        painter.save();
        painter.setTransform(ctx.device);
        painter.setClipRect(*node.scrollRect_, Qt::IntersectClip);
        const QRectF r = ctx.device.mapRect(*node.scrollRect_);
        ctx.clip = ctx.clip.intersected(r);
        ctx.exactClip = ctx.exactClip && ctx.device.type() <= QTransform::TxScale && onPixels(r);
        clipped = true;
    }
    paintOwn(node, painter, ctx);
    const auto& kids = node.children_;
    const size_t under = ctx.coverage ? 0 : coveredChildren(node, ctx);
    for (size_t k = 0; k < kids.size(); ++k) {
        if (under > 0 && std::find(covered_.end() - under, covered_.end(), kids[k].get()) != covered_.end()) {
            ++stats_.covered;
            continue;
        }
        paintNode(*kids[k], painter, ctx);
    }
    covered_.resize(covered_.size() - under);
    if (clipped)
        painter.restore();
}

namespace {
// The device pixels a subtree may paint, added to `out`: hidden children and masks left
// out (a bar's folded menu keeps its shadow hidden below the bar). A straight unstroked
// rectangle is filled aliased, to its edges rounded (off a half pixel); anything else
// may reach a pixel past its bounds. False when filters may paint past it.
bool drawnArea(const Node& node, const QTransform& parentDevice, QRect& out)
{
    if (!node.visible() || node.isMask())
        return true;
    if (!node.filters().empty())
        return false;
    const QTransform device = node.localToParent() * parentDevice;
    if (node.scrollRect()) {
        out |= areaOf(device.mapRect(*node.scrollRect())).adjusted(-1, -1, 1, 1);
        return true;
    }
    const bool straight = device.type() <= QTransform::TxScale;
    const auto rounded = [](double v, int away) {
        const double f = v - std::floor(v);
        return int(std::floor(v + 0.5)) + (std::abs(f - 0.5) < 1e-3 ? away : 0);
    };
    for (const Graphics::Item& i : node.graphics().items()) {
        const QRectF r = device.mapRect(i.rect);
        if (i.kind == Graphics::Kind::Rect && straight && !i.stroke)
            out |= QRect(QPoint(rounded(r.left(), -1), rounded(r.top(), -1)),
                         QPoint(rounded(r.right(), 1) - 1, rounded(r.bottom(), 1) - 1));
        else if (const auto b = node.graphics().bounds())
            out |= areaOf(device.mapRect(*b)).adjusted(-1, -1, 1, 1);
    }
    if (const auto content = node.contentBounds())
        out |= areaOf(device.mapRect(*content)).adjusted(-1, -1, 1, 1);
    for (const auto& c : node.children())
        if (!drawnArea(*c, device, out))
            return false;
    return true;
}
} // namespace

QRect Renderer::ownCover(const Node& c, const PaintContext& ctx) const
{
    // Only a plain opaque shape of the child's own, drawn straight onto the frame (a
    // colour transform keeps alpha).
    if (!c.visible_ || c.maskedBy_ || c.alpha_ < 1 || c.mask_ || !c.filters_.empty()
        || (c.cacheAsBitmap_ && cacheFactory_) || c.graphics_.items().empty())
        return {};
    const QTransform device = c.localToParent() * ctx.device;
    if (device.type() > QTransform::TxScale)
        return {};
    QRect cover;
    for (const Graphics::Item& i : c.graphics_.items())
        if (const QRect r = opaqueRect(i, device, ctx.clip); r.width() * qint64(r.height()) > cover.width() * qint64(cover.height()))
            cover = r;
    return cover;
}

size_t Renderer::coveredChildren(const Node& node, const PaintContext& ctx)
{
    // A child wholly under an opaque sibling drawn after it (a bar's menu folded away
    // under the bar) is not drawn: the sibling sets every pixel it would.
    const auto& kids = node.children_;
    if (kids.size() < 2 || ctx.alpha < 1)
        return 0;
    size_t found = 0;
    QRect cover;
    const QRect clip = areaOf(ctx.clip);
    for (size_t k = kids.size(); k-- > 0;) {
        const Node& c = *kids[k];
        if (!cover.isEmpty() && c.visible_ && !c.maskedBy_) {
            QRect drawn;
            if (drawnArea(c, ctx.device, drawn) && cover.contains(drawn & clip)) {
                covered_.push_back(&c);
                ++found;
                continue;
            }
        }
        if (k > 0)
            if (const QRect r = ownCover(c, ctx); r.width() * qint64(r.height()) > cover.width() * qint64(cover.height()))
                cover = r;
    }
    return found;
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
            // A frame makes only its share of new pictures, and none inside a picture being
            // made (that one will hold this one's drawing).
            const bool mayDraw = drawingPictures_ == 0 && !shownThisFrame(node)
                && (newPicturesPerFrame_ < 0 || newPictures_ < newPicturesPerFrame_);
            const QTransform rootToDevice = ctx.rootToDevice;
            NodeRenderCache::RenderFn render;
            if (mayDraw)
                render = [this, &node, rootToDevice](const QTransform& d, const QRect& a) {
                    ++newPictures_;
                    std::vector<Layer::MaskUse> masks;
                    auto* outer = std::exchange(maskLog_, &masks);
                    ++drawingPictures_;
                    Layer l = neutralLayer(node, d, a, rootToDevice);
                    --drawingPictures_;
                    maskLog_ = outer;
                    l.masks = std::move(masks);
                    // The picture holds what the pictures below it held: theirs would only take room.
                    for (const auto& c : node.children_)
                        dropRenderCaches(*c);
                    return l;
                };
            layer = node.renderCache_->layerFor(node, ctx.device, area, render);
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
        if (!colourLayer && node.filters_.empty() && paintMaskedInPlace(node, painter, ctx, area))
            return;
        layer = neutralLayer(node, ctx.device, area, ctx.rootToDevice);
    }
    if (layer->isNull())
        return;
    painter.resetTransform();
    painter.setOpacity(ctx.alpha);
    if (ctx.color.isIdentity()) {
        painter.drawImage(layer->origin, layer->image);
    } else if (kept) {
        // Only what this frame shows of the kept picture (a sliding screen shows part),
        // which stays as it is for the frames to come.
        const QRect part = area.translated(-layer->origin).intersected(layer->image.rect());
        if (part.isEmpty())
            return;
        QPaintDevice* device = painter.device();
        QImage* frame = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
        const bool opaque = layer->image.format() == QImage::Format_RGB32;
        if (frame && ctx.exactClip && ctx.color.overlay()
            && (frame->format() == QImage::Format_ARGB32_Premultiplied || (opaque && frame->format() == QImage::Format_RGB32))) {
            // The clip is whole pixels: the dimmed pixels go straight into the frame (laid
            // over it where the picture is see-through), the only pass over them.
            const QRect dest = QRect(layer->origin + part.topLeft(), part.size())
                                   .intersected(ctx.clip.toRect())
                                   .intersected(frame->rect());
            if (!dest.isEmpty())
                ctx.color.overlayPixels(layer->image, *frame, dest.translated(-layer->origin), dest.topLeft(), !opaque);
            return;
        }
        // A copy as large as the picture, so a part that grows frame by frame finds room.
        if (scratch_.width() < layer->image.width() || scratch_.height() < layer->image.height())
            scratch_ = QImage(layer->image.size(), QImage::Format_ARGB32_Premultiplied);
        if (ctx.color.overlay())
            ctx.color.overlayPixels(layer->image, scratch_, part);
        else
            ctx.color.applyTo(layer->image, scratch_, part);
        scratchUsed_ = true;
        painter.drawImage(layer->origin + part.topLeft(), scratch_, QRect(QPoint(0, 0), part.size()));
    } else {
        transformPicture(ctx.color, layer->image);
        painter.drawImage(layer->origin, layer->image);
    }
}

namespace {
// Whether a shape item paints nothing (a box kept for its size or hits).
bool paintsNothing(const Graphics::Item& i)
{
    if (i.kind == Graphics::Kind::Bitmap)
        return false;
    const bool fill = i.fill && (i.fill->alpha > 0 || !i.fill->gradient.empty());
    const bool stroke = i.stroke && i.stroke->alpha > 0;
    return !fill && !stroke;
}

// Counts the pictures the subtree draws; false when it draws anything else, or through
// a node that is more than a place (a mask, filters, a picture of its own, a clip, a
// colour). One picture drawn straight onto what lies below gives the pixels of its
// layer composited there, its opacity included: alpha is applied once either way.
bool drawsOnlyPictures(const Node& node, const QTransform& parentDevice, int& pictures, bool& evenSteps)
{
    if (!node.visible() || node.isMask() || node.alpha() <= 0)
        return true;
    if (node.mask() || !node.filters().empty() || node.cacheAsBitmap() || node.scrollRect()
        || !node.colorTransform().isIdentity() || node.contentBounds())
        return false;
    const QTransform device = node.localToParent() * parentDevice;
    for (const Graphics::Item& i : node.graphics().items()) {
        if (i.kind != Graphics::Kind::Bitmap) {
            if (!paintsNothing(i))
                return false;
            continue;
        }
        ++pictures;
        // The painter samples a scaled picture stepping along each line from where the
        // line starts drawing, in steps of 1/65536 of a source pixel: a line started at
        // another pixel lands on the same samples only when the step is exact.
        if (i.image.isNull())
            continue;
        QTransform toDevice = device;
        toDevice.translate(i.rect.x(), i.rect.y());
        const QSize picture = i.pictureSize();
        toDevice.scale(i.rect.width() / picture.width(), i.rect.height() / picture.height());
        const double step = toDevice.inverted().m11() * 65536;
        evenSteps = evenSteps && toDevice.type() <= QTransform::TxScale && step == std::floor(step);
    }
    for (const auto& c : node.children())
        if (!drawsOnlyPictures(*c, device, pictures, evenSteps))
            return false;
    return true;
}

// The device pixels a one-shape mask lets wholly through: a rectangle's inside, or for a
// rounded one the cross between its corners; none where it can't tell.
QRegion wholeMaskPart(const Node& mask, const QTransform& maskDevice)
{
    if (!mask.children().empty() || mask.contentBounds() || mask.graphics().items().size() != 1
        || maskDevice.type() > QTransform::TxScale)
        return {};
    const Graphics::Item& i = mask.graphics().items()[0];
    if ((i.kind != Graphics::Kind::Rect && i.kind != Graphics::Kind::RoundRect) || !i.fill || i.stroke)
        return {};
    const QRectF r = maskDevice.mapRect(i.rect.normalized());
    if (i.kind == Graphics::Kind::Rect)
        return QRegion(pixelsInside(r));
    // The corners' size as the path makes them (at most half the shape each way), a pixel
    // more for the edges' antialiasing.
    const double ry = std::min(std::abs(i.ry), i.rect.height() / 2) * std::abs(maskDevice.m22()) + 1;
    const double rx = std::min(std::abs(i.rx), i.rect.width() / 2) * std::abs(maskDevice.m11()) + 1;
    const QRect rows = pixelsInside(r.adjusted(0, ry, 0, -ry));
    const QRect columns = pixelsInside(r.adjusted(rx, 0, -rx, 0));
    if (rows.isEmpty() || columns.isEmpty())
        return {};
    return QRegion(rows).united(columns);
}
} // namespace

bool Renderer::paintMaskedInPlace(const Node& node, QPainter& painter, const PaintContext& ctx, const QRect& area)
{
    // A picture under a rounded mask (a list's thumbnail) is drawn straight into the
    // frame where the mask lets all of it through, and through a layer only at the
    // mask's corners: the same pixels, without a layer of the whole picture and its mask.
    if (ctx.alpha < 1 || !ctx.color.isIdentity() || !ctx.exactClip || node.scrollRect_
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return false;
    const QImage::Format format = static_cast<QImage*>(device)->format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32)
        return false;
    if (node.contentBounds())
        return false;
    int pictures = 0;
    bool evenSteps = true;
    for (const Graphics::Item& i : node.graphics_.items())
        if (!paintsNothing(i))
            return false;
    for (const auto& c : node.children_)
        if (!drawsOnlyPictures(*c, ctx.device, pictures, evenSteps))
            return false;
    if (pictures != 1 || !evenSteps)
        return false;
    const QRegion whole = wholeMaskPart(*node.mask_, node.maskToLocal() * ctx.device) & area;
    if (whole.isEmpty())
        return false;

    ++stats_.maskedInPlace;
    if (maskLog_)
        maskLog_->push_back({node.weak_from_this(), node.maskToLocal()});
    // The edges' layer is placed as the whole one would be, so the picture is sampled
    // at the very same places: only its edge pixels are drawn.
    if (const QRegion edges = QRegion(area).subtracted(whole); !edges.isEmpty()) {
        auto* log = std::exchange(maskLog_, nullptr);
        const Layer layer = neutralLayer(node, ctx.device, area, ctx.rootToDevice, &edges);
        maskLog_ = log;
        painter.resetTransform();
        painter.setOpacity(1);
        for (const QRect& r : edges)
            painter.drawImage(r.topLeft(), layer.image, r.translated(-layer.origin));
    }

    // Band by band, each under a plain clip: a picture drawn under a clip rectangle is
    // blitted, under a region it goes span by span.
    for (const QRect& band : whole) {
        painter.save();
        painter.resetTransform();
        painter.setClipRect(band, Qt::IntersectClip);
        // As a layer's fresh painter draws it.
        painter.setRenderHint(QPainter::Antialiasing, false);
        PaintContext inside = ctx;
        inside.clip = ctx.clip.intersected(QRectF(band));
        paintContents(node, painter, inside);
        painter.restore();
    }
    return true;
}

void Renderer::dropRenderCaches(const Node& node)
{
    node.renderCache_.reset();
    for (const auto& c : node.children_)
        dropRenderCaches(*c);
}

Layer Renderer::renderLayer(const Node& node, const QTransform& device, const QRect& deviceArea)
{
    return neutralLayer(node, device, deviceArea, device);
}

Layer Renderer::neutralLayer(const Node& node, const QTransform& device, const QRect& area,
                             const QTransform& rootToDevice, const QRegion* only)
{
    Layer layer;
    if (area.isEmpty())
        return layer;
    ++stats_.layers;
    const QTransform shift = QTransform::fromTranslate(-area.x(), -area.y());
    layer.origin = area.topLeft();
    layer.image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    const QRegion part = only ? only->translated(-area.topLeft()) & QRect(QPoint(0, 0), area.size()) : QRegion();
    // Clipped alike, a layer and its mask are drawn within the part only, a rectangle at a
    // time: under a region the raster engine blends span by span, and hands a hundred
    // spans or more to its threads, which a thumbnail's corners would only wait for.
    const auto drawInto = [&](QImage& image, const Node& what, PaintContext c) {
        QPainter p;
        if (!only) {
            image.fill(Qt::transparent);
            p.begin(&image);
            p.setClipRect(c.clip);
            paintContents(what, p, c);
            return;
        }
        fillLines(image, part, Qt::transparent);
        p.begin(&image);
        for (const QRect& r : part) {
            p.resetTransform();
            p.setClipRect(r);
            c.clip = QRectF(r);
            paintContents(what, p, c);
        }
    };
    {
        PaintContext c;
        c.device = device * shift;
        c.rootToDevice = rootToDevice * shift;
        c.clip = QRectF(0, 0, area.width(), area.height());
        c.intoPicture = drawingPictures_ > 0;
        drawInto(layer.image, node, c);
    }
    if (node.mask_) {
        if (maskLog_)
            maskLog_->push_back({node.weak_from_this(), node.maskToLocal()});
        const QTransform maskDevice = node.maskToLocal() * device * shift;
        KeptMask* kept = keptMask(*node.mask_, maskDevice, area.size(), part);
        QImage m;
        if (kept && !kept->image.isNull()) {
            m = kept->image;
            ++stats_.masksReused;
        } else {
            m = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
            PaintContext mc;
            mc.device = maskDevice;
            mc.rootToDevice = rootToDevice * shift;
            mc.clip = QRectF(0, 0, area.width(), area.height());
            mc.coverage = true;
            // The mask counts by its shape: its own alpha and visibility don't matter.
            drawInto(m, *node.mask_, mc);
            if (kept)
                kept->image = m;
        }
        QPainter lp(&layer.image);
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        if (!only)
            lp.drawImage(0, 0, m);
        for (const QRect& r : part)
            lp.drawImage(r.topLeft(), m, r);
    }
    if (!node.filters_.empty()) {
        const auto& lb = node.localBounds();
        const FilterContext fc{device, PaintContext{device}.deviceScale(), lb ? areaOf(device.mapRect(*lb)) : QRect()};
        for (const auto& f : node.filters_)
            f->apply(layer, fc);
    }
    return layer;
}

Renderer::KeptMask* Renderer::keptMask(const Node& mask, const QTransform& device, QSize size, const QRegion& part)
{
    // Only one plain shape: its coverage is then a matter of the shape, where it falls
    // and which pixels are asked for, all in the key.
    if (!mask.children_.empty() || mask.scrollRect_ || mask.contentBounds() || mask.graphics_.items().size() != 1
        || qint64(size.width()) * size.height() > kKeptMaskPixels)
        return nullptr;
    const Graphics::Item& i = mask.graphics_.items()[0];
    if (i.kind == Graphics::Kind::Line || i.kind == Graphics::Kind::Bitmap || !i.fill || i.stroke)
        return nullptr;
    KeptMask key{i.kind, i.rect, i.rx, i.ry, device, size, part, {}, frames_};
    // A list's thumbnails share their shape and, row after row, where it falls in its pixel.
    for (KeptMask& k : masks_)
        if (k.kind == key.kind && k.rect == key.rect && k.rx == key.rx && k.ry == key.ry && k.size == key.size
            && k.part == key.part && exactlyEqual(k.device, key.device)) {
            k.usedAt = frames_;
            return &k;
        }
    masks_.reserve(kKeptMasks);
    if (masks_.size() >= kKeptMasks)
        masks_.erase(std::min_element(masks_.begin(), masks_.end(),
                                      [](const KeptMask& a, const KeptMask& b) { return a.usedAt < b.usedAt; }));
    masks_.push_back(std::move(key));
    return &masks_.back();
}

bool Renderer::exactlyEqual(const QTransform& a, const QTransform& b)
{
    // QTransform's own == is fuzzy: a mask a hair off rasterises apart.
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m13() == b.m13() && a.m21() == b.m21() && a.m22() == b.m22()
        && a.m23() == b.m23() && a.m31() == b.m31() && a.m32() == b.m32() && a.m33() == b.m33();
}

// ---------------------------------------------------------------- frame to frame

std::optional<QRegion> Renderer::mend(Stage& stage, QImage& target, const QTransform& rootToDevice)
{
    // The image must hold this renderer's last frame of the stage as it left it, and the
    // stage must know every change since.
    const Stage::Damage& d = stage.damage();
    if (d.all || kept_.stage != &stage || kept_.drawCount != stage.drawCount() || kept_.bits != target.constBits()
        || kept_.key != target.cacheKey() || kept_.size != target.size() || kept_.rootToDevice != rootToDevice
        || rootToDevice.type() > QTransform::TxScale)
        return std::nullopt;
    const QRect frame = target.rect();
    // Antialiased edges reach a pixel past the bounds.
    const auto deviceArea = [&](const QRectF& stageRect) {
        return areaOf(rootToDevice.mapRect(stageRect)).adjusted(-2, -2, 2, 2) & frame;
    };
    QRegion damage;
    for (const auto& [weak, before] : d.nodes) {
        if (!before.isNull())
            damage += deviceArea(before);
        const auto n = weak.lock();
        if (!n || n->stage() != &stage)
            continue; // taken off: only where it stood
        const Node* area = Stage::damagedArea(*n);
        if (!area)
            return std::nullopt;
        if (const QRectF now = area->boundsIn(&stage); !now.isNull())
            damage += deviceArea(now);
    }
    QRegion redraw = damage;
    if (const auto scrolled = d.scrolled.lock(); scrolled && scrolled->stage() == &stage) {
        if (!moveScrolled(stage, *scrolled, d.scrolledFrom, rootToDevice, target, damage, redraw))
            redraw += deviceArea(scrolled->boundsIn(&stage));
    }
    // Each area drawn walks the tree: areas near each other go as one.
    std::vector<QRect> areas(redraw.begin(), redraw.end());
    std::sort(areas.begin(), areas.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    QRegion merged;
    QRect run;
    for (const QRect& r : areas) {
        if (!run.isNull() && r.top() > run.bottom() + 32) {
            merged += run;
            run = QRect();
        }
        run = run.united(r);
    }
    if (!run.isNull())
        merged += run;
    redraw = merged;
    // Most of the frame: drawn whole, in one pass.
    qint64 pixels = 0;
    for (const QRect& r : redraw)
        pixels += qint64(r.width()) * r.height();
    if (pixels * 10 > qint64(frame.width()) * frame.height() * 8)
        return std::nullopt;
    return redraw;
}

bool Renderer::moveScrolled(Stage& stage, const Node& node, const QRectF& from, const QTransform& rootToDevice,
                            QImage& target, const QRegion& damage, QRegion& redraw)
{
    // Moving pixels is what drawing gives only for plain content on the way to the frame:
    // no see-through, mask, filter, colour or picture of its own on the node or above it.
    if (!node.scrollRect_ || node.maskedBy_)
        return false;
    for (const Node* n = &node; n; n = n->parent_)
        if (!n->visible_ || n->alpha_ < 1 || n->mask_ || n->maskedBy_ || !n->filters_.empty()
            || !n->colorTransform().isIdentity() || (n->cacheAsBitmap_ && cacheFactory_))
            return false;
    const QTransform device = node.localToGlobalTransform() * rootToDevice;
    if (device.type() > QTransform::TxScale)
        return false;
    // The window's whole pixels move; a pixel its edge cuts is drawn as clipped.
    const QRectF window = device.mapRect(*node.scrollRect_);
    QRect area = pixelsInside(window) & target.rect();
    redraw += QRegion(areaOf(window) & target.rect()).subtracted(area);
    // Ancestors' scroll rectangles clip it too.
    for (const Node* n = node.parent_; n; n = n->parent_)
        if (n->scrollRect_) {
            const QRectF clip = (n->localToGlobalTransform() * rootToDevice).mapRect(*n->scrollRect_);
            if (!onPixels(clip))
                return false;
            area &= pixelsInside(clip);
        }
    if (area.isEmpty())
        return true;
    // A whole number of pixels, as the content's place in device pixels moved.
    const QPointF shiftF = device.map(from.topLeft()) - device.map(node.scrollRect_->topLeft());
    const QPoint shift(int(std::lround(shiftF.x())), int(std::lround(shiftF.y())));
    if (std::abs(shiftF.x() - shift.x()) > 1e-4 || std::abs(shiftF.y() - shift.y()) > 1e-4)
        return false;

    // What lies above the content in the area, as it does in both frames.
    QRegion above;
    for (const Node* child = &node; child->parent_; child = child->parent_) {
        const auto& siblings = child->parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](const NodePtr& c) { return c.get() == child; });
        for (++it; it != siblings.end(); ++it) {
            const Node& s = **it;
            if (!s.visible_ || s.alpha_ <= 0 || s.maskedBy_)
                continue;
            const QRectF b = s.boundsIn(&stage);
            if (!b.isNull())
                above += areaOf(rootToDevice.mapRect(b)).adjusted(-2, -2, 2, 2) & area;
        }
    }
    // Where the content isn't opaque, what lies below shows through and doesn't move.
    QRegion opaque;
    coverNode(node, node.parent_ ? node.parent_->localToGlobalTransform() * rootToDevice : rootToDevice, QRectF(area),
              false, opaque);
    const QRegion stale = above.united(damage & area);
    QRect moved = area & area.translated(shift);
    redraw += QRegion(area).subtracted(moved);
    redraw += QRegion(area).subtracted(opaque);
    redraw += stale;
    redraw += stale.translated(shift) & area;
    // Only the lines that keep some moved pixels.
    moved &= QRegion(moved).subtracted(redraw).boundingRect();
    if (moved.isEmpty())
        return true;

    // The kept pixels, line by line in the order that reads each before it is written.
    const int bpp = target.depth() / 8;
    if (bpp * 8 != target.depth())
        return false;
    uchar* const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const size_t bytes = size_t(moved.width()) * bpp;
    const auto line = [&](int y) {
        std::memmove(bits + y * stride + moved.left() * bpp, bits + (y - shift.y()) * stride + (moved.left() - shift.x()) * bpp,
                     bytes);
    };
    if (shift.x() == 0 && moved.left() == 0 && qsizetype(bytes) == stride)
        // Whole lines: one move, which copies at the memory's pace.
        std::memmove(bits + moved.top() * stride, bits + (moved.top() - shift.y()) * stride, bytes * moved.height());
    else if (shift.y() > 0)
        for (int y = moved.bottom(); y >= moved.top(); --y)
            line(y);
    else
        for (int y = moved.top(); y <= moved.bottom(); ++y)
            line(y);
    stats_.movedRows += moved.height();
    return true;
}
