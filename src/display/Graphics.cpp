/*
 * Keeps a node's drawing as a list of shapes and works out from it how far the drawing reaches,
 * whether a point lies on it and how it is painted. The style calls only store a current fill and
 * stroke; the draw calls copy what they need of them into a new item, so a later style change
 * leaves earlier items as they are. Adding an item, or clearing a list that had some, tells the
 * owner node that its content changed. Painting walks the items in order and keeps derived images
 * and outlines in mutable fields of the items, so even a const paint writes to them.
 */
#include "display/Graphics.h"

#include "display/ImageFit.h"
#include "display/Node.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// Without an owner the list still records, measures and paints; there is just no node to tell.
void Graphics::changed()
{
    if (owner_)
        owner_->contentChanged();
}

// The current styles go too, so drawing after a clear starts with no fill and no line. The owner
// is told only if items were really removed.
void Graphics::clear()
{
    const bool had = !items_.empty();
    items_.clear();
    fill_.reset();
    stroke_.reset();
    if (had)
        changed();
}

// The empty gradient list is what marks this as a plain colour for brushFor() and paint().
void Graphics::beginFill(const QColor& color, double alpha)
{
    fill_ = Fill{color, std::clamp(alpha, 0.0, 1.0), {}, 0};
}

void Graphics::beginGradientFill(std::vector<GradientStop> stops, double angleDegrees)
{
    // No stops at all means no fill, the same as endFill().
    if (stops.empty()) {
        fill_.reset();
        return;
    }
    for (auto& s : stops) {
        s.position = std::clamp(s.position, 0.0, 1.0);
        s.alpha = std::clamp(s.alpha, 0.0, 1.0);
    }
    // setColorAt() in brushFor() replaces a stop already set at the same position, so among equal
    // positions the last one wins. The stable sort keeps the caller's order there, which makes
    // that the stop given last.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
    // Braced initialisers run from left to right, so the first stop's colour is copied before the
    // vector is moved away.
    fill_ = Fill{stops.front().color, 1, std::move(stops), angleDegrees};
}

void Graphics::endFill()
{
    fill_.reset();
}

// A thickness that is infinite or not a number removes the line just as a negative one does; 0 is
// kept, as a hairline.
void Graphics::lineStyle(double thickness, const QColor& color, double alpha)
{
    if (thickness < 0 || !std::isfinite(thickness))
        stroke_.reset();
    else
        stroke_ = Stroke{thickness, color, std::clamp(alpha, 0.0, 1.0)};
}

bool Graphics::hasBitmaps() const
{
    return std::any_of(items_.begin(), items_.end(), [](const Item& i) { return i.kind == Kind::Bitmap; });
}

// The draw calls all end here, so a new item can't be added without the owner hearing of it.
void Graphics::add(Item item)
{
    items_.push_back(std::move(item));
    changed();
}

Graphics::Item Graphics::shape(Kind kind, double x, double y, double w, double h) const
{
    Item i;
    i.kind = kind;
    // A negative size is turned round: x 10 with w -4 becomes a rectangle from 6 to 10.
    i.rect = QRectF(x, y, w, h).normalized();
    i.fill = fill_;
    i.stroke = stroke_;
    return i;
}

void Graphics::drawRect(double x, double y, double w, double h)
{
    add(shape(Kind::Rect, x, y, w, h));
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double ellipseW, double ellipseH)
{
    Item i = shape(Kind::RoundRect, x, y, w, h);
    // The ellipse sizes are diameters, so they are halved, then held to half the side so that
    // opposite corners can't overlap. A 100 x 40 box with ellipseW 60 and no ellipseH gets rx 30
    // and ry 20.
    i.rx = std::clamp(std::abs(ellipseW) / 2, 0.0, i.rect.width() / 2);
    i.ry = std::clamp((ellipseH < 0 ? std::abs(ellipseW) : ellipseH) / 2, 0.0, i.rect.height() / 2);
    add(std::move(i));
}

void Graphics::drawEllipse(double x, double y, double w, double h)
{
    add(shape(Kind::Ellipse, x, y, w, h));
}

void Graphics::drawLine(double x1, double y1, double x2, double y2)
{
    Item i;
    i.kind = Kind::Line;
    i.line = QLineF(x1, y1, x2, y2);
    i.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    // With no line style set, the line is an opaque black hairline. A line item thus has a stroke
    // in every case, and paint() dereferences it without asking.
    i.stroke = stroke_ ? stroke_ : Stroke{0, Qt::black, 1};
    add(std::move(i));
}

void Graphics::drawBitmap(const QImage& image, const QRectF& dest, bool smoothing)
{
    if (image.isNull())
        return;
    Item i;
    i.kind = Kind::Bitmap;
    // QRectF counts a zero or negative side as empty, so such a dest takes the image's own size
    // too.
    i.rect = dest.isEmpty() ? QRectF(dest.topLeft(), QSizeF(image.size())) : dest.normalized();
    i.image = image;
    i.smoothing = smoothing;
    add(std::move(i));
}

void Graphics::drawRows(const QImage& strip, int width, const QRectF& dest, bool smoothing)
{
    if (strip.isNull() || width <= 0)
        return;
    Item i;
    i.kind = Kind::Bitmap;
    i.rect = dest.isEmpty() ? QRectF(dest.topLeft(), QSizeF(width, strip.height())) : dest.normalized();
    i.image = strip;
    // A value above 0 is what makes paint() and pictureSize() take the image for a strip.
    i.rowsWidth = std::max(width, strip.width());
    i.smoothing = smoothing;
    add(std::move(i));
}

std::optional<QRectF> Graphics::bounds() const
{
    std::optional<QRectF> b;
    for (const Item& i : items_) {
        QRectF r = i.rect;
        // Half the line lies outside the shape: a thickness of 4 adds 2 on each side, a hairline
        // adds nothing. Bitmaps carry no line.
        if (i.stroke && i.kind != Kind::Bitmap) {
            const double h = i.stroke->thickness / 2;
            r.adjust(-h, -h, h, h);
        }
        // The union is taken side by side because QRectF::united() leaves out a null rectangle,
        // while here a shape of size 0 x 0 still counts by its position.
        if (!b)
            b = r;
        else
            b = QRectF(QPointF(std::min(b->left(), r.left()), std::min(b->top(), r.top())),
                       QPointF(std::max(b->right(), r.right()), std::max(b->bottom(), r.bottom())));
    }
    return b;
}

namespace {
// Moves the point to the nearest corner ellipse's centre, or to itself between the corners, and
// measures from there. In a 100 x 40 box with radii 10, the point (2, 2) has its centre at (10,
// 10), so 0.64 + 0.64 = 1.28 is outside; (50, 1) gives 0 + 0.81 and is inside.
bool inRoundRect(const QRectF& r, double rx, double ry, const QPointF& p)
{
    if (!r.contains(p))
        return false;
    // Square corners; this also keeps the divisions below from dividing by zero.
    if (rx <= 0 || ry <= 0)
        return true;
    // Inside unless in a corner square and outside that corner's ellipse.
    const double cx = p.x() < r.left() + rx ? r.left() + rx : (p.x() > r.right() - rx ? r.right() - rx : p.x());
    const double cy = p.y() < r.top() + ry ? r.top() + ry : (p.y() > r.bottom() - ry ? r.bottom() - ry : p.y());
    const double dx = (p.x() - cx) / rx;
    const double dy = (p.y() - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// Projects the point on the line and holds the foot between the two ends. For the segment (0, 0)
// to (10, 0) and the point (13, 4), t is 1.3, held to 1, and the distance is 5. A segment without
// length gives the distance to its one point.
double distanceToSegment(const QLineF& l, const QPointF& p)
{
    const QPointF d = l.p2() - l.p1();
    const double len2 = d.x() * d.x() + d.y() * d.y();
    double t = len2 > 0 ? ((p.x() - l.x1()) * d.x() + (p.y() - l.y1()) * d.y()) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = l.p1() + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}
} // namespace

bool Graphics::hitTest(const QPointF& p) const
{
    for (const Item& i : items_) {
        // At least half a unit on each side, so that a hairline, whose thickness is 0, can still
        // be hit. Without a stroke nothing is added.
        const double half = i.stroke ? std::max(i.stroke->thickness / 2, 0.5) : 0;
        switch (i.kind) {
        case Kind::Rect:
            if (i.rect.adjusted(-half, -half, half, half).contains(p))
                return true;
            break;
        case Kind::RoundRect:
            // The radii grow with the box, so the tested curve is the outer edge of the line.
            if (inRoundRect(i.rect.adjusted(-half, -half, half, half), i.rx + half, i.ry + half, p))
                return true;
            break;
        case Kind::Ellipse: {
            const QRectF r = i.rect.adjusted(-half, -half, half, half);
            // An ellipse without width or height can't be hit, and would divide by zero.
            if (r.width() > 0 && r.height() > 0) {
                const double dx = (p.x() - r.center().x()) / (r.width() / 2);
                const double dy = (p.y() - r.center().y()) / (r.height() / 2);
                if (dx * dx + dy * dy <= 1.0)
                    return true;
            }
            break;
        }
        case Kind::Line:
            if (distanceToSegment(i.line, p) <= half)
                return true;
            break;
        case Kind::Bitmap:
            if (i.rect.contains(p))
                return true;
            break;
        }
    }
    return false;
}

namespace {
QColor withAlpha(const QColor& c, double alpha, const PaintContext& ctx)
{
    // A coverage pass asks only where something is drawn, so every colour becomes opaque black,
    // transparent ones included.
    if (ctx.coverage)
        return QColor(0, 0, 0, 255);
    QColor out = ctx.color.apply(c);
    // The colour's own alpha and the style's multiply: 0.5 and 0.5 give 0.25. It replaces whatever
    // alpha the transformed colour had.
    out.setAlphaF(static_cast<float>(std::clamp(c.alphaF() * alpha, 0.0, 1.0)));
    return out;
}

QBrush brushFor(const Graphics::Fill& f, const QRectF& box, const PaintContext& ctx)
{
    if (f.gradient.empty())
        return QBrush(withAlpha(f.color, f.alpha, ctx));
    // The gradient runs through the box's centre at the given angle, across its extent.
    const double a = f.angle * M_PI / 180.0;
    const double dx = std::cos(a), dy = std::sin(a);
    // Half the box's extent along the gradient's direction. A 100 x 100 box gives 50 at 0 degrees,
    // from edge to edge, and about 70.7 at 45 degrees, from corner to corner.
    const double half = (std::abs(dx) * box.width() + std::abs(dy) * box.height()) / 2;
    const QPointF c = box.center();
    QLinearGradient g(c - QPointF(dx, dy) * half, c + QPointF(dx, dy) * half);
    for (const GradientStop& s : f.gradient)
        g.setColorAt(s.position, withAlpha(s.color, s.alpha, ctx));
    return QBrush(g);
}

QPen penFor(const Graphics::Stroke& s, const PaintContext& ctx)
{
    QPen pen(withAlpha(s.color, s.alpha, ctx));
    pen.setWidthF(s.thickness);
    // A cosmetic pen ignores the transform, which keeps a hairline one device pixel wide at any
    // scale; other lines scale with the node.
    pen.setCosmetic(s.thickness == 0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// True for moves and scales only. A quarter turn does not count, though its edges are straight
// too.
bool axisAligned(const QTransform& t)
{
    return t.m12() == 0 && t.m21() == 0;
}

// The linear part of a transform (no move).
QTransform linearPart(const QTransform& t)
{
    return QTransform(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0);
}

// A rounded rectangle's or an ellipse's outline in device pixels (less the move), cut
// into segments within a quarter pixel of the curve, as the painter itself cuts it.
QPainterPath deviceOutline(const Graphics::Item& i, const QTransform& linear)
{
    QPainterPath curve;
    if (i.kind == Graphics::Kind::RoundRect)
        curve.addRoundedRect(i.rect, i.rx, i.ry);
    else
        curve.addEllipse(i.rect);
    // Cut at twice the size (half a pixel there), then brought back.
    QPolygonF polygon = curve.toFillPolygon(linear * QTransform::fromScale(2, 2));
    for (QPointF& p : polygon)
        p /= 2;
    QPainterPath out;
    out.addPolygon(polygon);
    out.closeSubpath();
    return out;
}
} // namespace

// Everything dropped here can be made again from the item's own image, so this may be called
// between any two paints.
void Graphics::releaseCaches() const
{
    for (const Item& i : items_) {
        i.tinted = QImage();
        i.tintedFor = {};
        i.whole = QImage();
    }
}

namespace {
// Whether a strip of one-colour rows lands one pixel to a device pixel on whole pixels:
// its copies side by side then set the very pixels the whole picture would.
bool stripsLandOnPixels(const QPainter& p, const Graphics::Item& i)
{
    // The picture must be drawn unscaled at its own size, and its corner must fall on a whole
    // pixel once the move is added: a move of 10.5 with a rect at 0.5 gives 11 and passes, with a
    // rect at 0 it does not.
    const QTransform& t = p.transform();
    const double x = t.dx() + i.rect.x(), y = t.dy() + i.rect.y();
    return t.type() <= QTransform::TxTranslate && i.rect.width() == i.rowsWidth && i.rect.height() == i.image.height()
        && x == std::floor(x) && y == std::floor(y);
}

// Draws `strip` (or its mask or tinted copy) side by side across the picture's width.
void drawStrips(QPainter& p, const Graphics::Item& i, const QImage& strip)
{
    // A strip 64 wide across a picture 150 wide is drawn as 64, 64 and 22, the last piece cut from
    // the strip's left side. The step is at least 1, since drawRows() refuses a null strip.
    const int step = strip.width();
    for (int x = 0; x < i.rowsWidth; x += step) {
        const int w = std::min(step, i.rowsWidth - x);
        p.drawImage(QRectF(i.rect.x() + x, i.rect.y(), w, i.rect.height()), strip, QRectF(0, 0, w, strip.height()));
    }
}
} // namespace

// The painter must come with ctx.device as its transform: round shapes replace it for a moment and
// then set ctx.device back.
void Graphics::paint(QPainter& p, const PaintContext& ctx) const
{
    const bool straight = axisAligned(ctx.device);
    for (const Item& i : items_) {
        switch (i.kind) {
        case Kind::Rect:
        case Kind::RoundRect:
        case Kind::Ellipse: {
            // A fill of alpha 0 is skipped when painting but counts in full for coverage.
            // Gradients carry their alpha in the stops, so they are taken as visible.
            const bool visibleFill = i.fill && (ctx.coverage || i.fill->alpha > 0 || !i.fill->gradient.empty());
            const bool visibleStroke = i.stroke && (ctx.coverage || i.stroke->alpha > 0);
            if (!visibleFill && !visibleStroke)
                break;
            // Only an upright rectangle goes without antialiasing, which keeps its edges sharp.
            p.setRenderHint(QPainter::Antialiasing, i.kind != Kind::Rect || !straight);
            p.setPen(visibleStroke ? penFor(*i.stroke, ctx) : QPen(Qt::NoPen));
            p.setBrush(visibleFill ? brushFor(*i.fill, i.rect, ctx) : QBrush(Qt::NoBrush));
            if (i.kind == Kind::Rect) {
                if (visibleFill && !visibleStroke)
                    p.fillRect(i.rect, p.brush());
                else
                    p.drawRect(i.rect);
            } else if (visibleFill && !visibleStroke && i.fill->gradient.empty()) {
                // A filled round shape: its outline is kept, so a move costs no curves.
                const QTransform linear = linearPart(ctx.device);
                // Compared without the move, so a scroll reuses the outline and only a scale or
                // turn makes it anew.
                if (i.outline.isEmpty() || i.outlineFor != linear) {
                    i.outline = deviceOutline(i, linear);
                    i.outlineFor = linear;
                }
                // The outline is already in device pixels, so the painter keeps only the move. A
                // gradient brush is set in the node's coordinates and would land wrong here, so
                // gradient fills take the branches below.
                p.setTransform(QTransform::fromTranslate(ctx.device.dx(), ctx.device.dy()));
                p.drawPath(i.outline);
                p.setTransform(ctx.device);
            } else if (i.kind == Kind::RoundRect) {
                p.drawRoundedRect(i.rect, i.rx, i.ry);
            } else {
                p.drawEllipse(i.rect);
            }
            break;
        }
        case Kind::Line:
            if (!ctx.coverage && i.stroke->alpha <= 0)
                break;
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(penFor(*i.stroke, ctx));
            p.drawLine(i.line);
            break;
        case Kind::Bitmap: {
            p.setRenderHint(QPainter::SmoothPixmapTransform, i.smoothing);
            // A strip of rows is drawn as strips where they give the picture's pixels;
            // elsewhere (scaled, turned, off whole pixels) the whole picture is made once.
            const bool strips = i.rowsWidth > 0 && stripsLandOnPixels(p, i);
            if (i.rowsWidth > 0 && !strips && i.whole.isNull())
                i.whole = ImageFit::widenedRows(i.image, i.rowsWidth);
            const QImage& image = i.rowsWidth > 0 && !strips ? i.whole : i.image;
            const auto draw = [&](const QImage& img) {
                if (strips)
                    drawStrips(p, i, img);
                else
                    p.drawImage(i.rect, img);
            };
            if (ctx.coverage) {
                QImage mask = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                QPainter mp(&mask);
                // SourceIn keeps the image's alpha and replaces its colours with black.
                mp.setCompositionMode(QPainter::CompositionMode_SourceIn);
                mp.fillRect(mask.rect(), Qt::black);
                mp.end();
                draw(mask);
            } else if (ctx.color.isIdentity()) {
                draw(image);
            } else {
                // The size is compared because the source can change between the strip and the
                // whole picture from one paint to the next; a tinted copy of the other one must
                // not be drawn.
                if (i.tinted.isNull() || !(i.tintedFor == ctx.color) || i.tinted.size() != image.size()) {
                    i.tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    if (ctx.color.overlay()) {
                        ctx.color.overlayPixels(i.tinted, i.tinted);
                    } else {
                        ctx.color.applyTo(i.tinted);
                    }
                    i.tintedFor = ctx.color;
                }
                draw(i.tinted);
            }
            break;
        }
        }
    }
}
