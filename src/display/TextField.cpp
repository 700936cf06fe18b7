#include "display/TextField.h"

#include "display/InputEvents.h"

#include <QPainter>

#include <cmath>

namespace {
// Fields whose bitmap would exceed this many device pixels are drawn directly.
constexpr double kMaxBitmapPixels = 4.0 * 1024 * 1024;
} // namespace

TextField::TextField(const Fonts& fonts, QString name) : Node(std::move(name)), fonts_(fonts), layout_(fonts)
{
    layout_.setMultiline(false);
    layout_.setPlainText(QString(), defaultFormat_);
    changed();
    addListener(PointerEvents::Click, [this](Event& e) {
        const auto* p = PointerEvent::from(e);
        if (!p || p->targetNode() != this)
            return;
        const QString href = linkAt(p->localIn(*this));
        if (href.isEmpty())
            return;
        const QString text = href.startsWith(QLatin1String("event:"), Qt::CaseInsensitive) ? href.mid(6) : href;
        dispatch(LinkEvent, {{QStringLiteral("href"), href}, {QStringLiteral("text"), text}});
    });
}

void TextField::setText(const QString& text)
{
    layout_.setPlainText(text, defaultFormat_);
    changed();
}

QString TextField::text() const { return layout_.isHtml() ? layout_.plainText() : layout_.source(); }

void TextField::setHtmlText(const QString& html)
{
    layout_.setHtml(html, defaultFormat_, layout_.styleSheet());
    changed();
}

void TextField::setTextFormat(const TextFormat& format)
{
    defaultFormat_ = format;
    layout_.setFormat(format);
    changed();
}

void TextField::setStyleSheet(StyleSheetPtr sheet)
{
    layout_.setStyleSheet(std::move(sheet));
    changed();
}

void TextField::setTextColor(quint32 rgb)
{
    if (!colorBeforeOverride_)
        colorBeforeOverride_ = defaultFormat_.color;
    defaultFormat_.color = rgb & 0xFFFFFFu;
    layout_.setColorOverride(defaultFormat_.color);
    changed();
}

void TextField::clearTextColor()
{
    if (!colorBeforeOverride_)
        return;
    defaultFormat_.color = *colorBeforeOverride_;
    colorBeforeOverride_.reset();
    layout_.setColorOverride(std::nullopt);
    changed();
}

void TextField::setAutoSize(TextAutoSize mode)
{
    autoSize_ = mode;
    changed();
}

void TextField::setWordWrap(bool on)
{
    layout_.setWordWrap(on);
    changed();
}

void TextField::setMultiline(bool on)
{
    layout_.setMultiline(on);
    changed();
}

// Lays the text out for the box and fits the box to it when auto-sizing.
void TextField::changed()
{
    const double inner = std::max(0.0, boxW_ - 2 * Gutter);
    if (layout_.wordWrap() || autoSize_ == TextAutoSize::None)
        layout_.setWidth(inner);
    else
        layout_.setWidth(-1);
    if (autoSize_ != TextAutoSize::None) {
        const double h = layout_.textHeight() + 2 * Gutter;
        if (!layout_.wordWrap()) {
            const double w = layout_.textWidth() + 2 * Gutter;
            // The anchor keeps its place in the parent: the box's change goes through the
            // field's scale and rotation before it moves the position.
            const double shift = autoSize_ == TextAutoSize::Center ? (boxW_ - w) / 2
                : autoSize_ == TextAutoSize::Right                 ? boxW_ - w
                                                                   : 0;
            if (shift != 0) {
                const QTransform m = localToParent();
                const QPointF d = m.map(QPointF(shift, 0)) - m.map(QPointF(0, 0));
                setPosition(x() + d.x(), y() + d.y());
            }
            boxW_ = w;
        }
        boxH_ = h;
    }
    contentChanged();
}

double TextField::width() const { return tidySize(boxW_ * std::abs(scaleX())); }
double TextField::height() const { return tidySize(boxH_ * std::abs(scaleY())); }

void TextField::setWidth(double w)
{
    if (!std::isfinite(w) || w < 0)
        return;
    const double s = std::abs(scaleX());
    boxW_ = s > 0 ? w / s : w;
    changed();
}

void TextField::setHeight(double h)
{
    if (!std::isfinite(h) || h < 0)
        return;
    const double s = std::abs(scaleY());
    boxH_ = s > 0 ? h / s : h;
    changed();
}

QString TextField::linkAt(QPointF local) const
{
    if (!contentHit(local))
        return {};
    return layout_.linkAt(local - QPointF(Gutter, Gutter));
}

std::optional<QPointF> TextField::linkPoint(const QString& href) const
{
    const std::optional<QPointF> p = layout_.linkPoint(href);
    if (!p)
        return std::nullopt;
    const QPointF local = *p + QPointF(Gutter, Gutter);
    // A link cut off by the box can't be reached.
    return contentHit(local) ? std::optional<QPointF>(local) : std::nullopt;
}

std::optional<QRectF> TextField::contentBounds() const { return QRectF(0, 0, boxW_, boxH_); }

bool TextField::contentHit(const QPointF& local) const
{
    return local.x() >= 0 && local.y() >= 0 && local.x() <= boxW_ && local.y() <= boxH_;
}

void TextField::drawText(QPainter& painter) const
{
    painter.setClipRect(QRectF(0, 0, boxW_, boxH_), Qt::IntersectClip);
    layout_.draw(painter, QPointF(Gutter, Gutter));
}

void TextField::paintContent(QPainter& painter, const PaintContext& ctx) const
{
    if (layout_.source().isEmpty() || boxW_ <= 0 || boxH_ <= 0)
        return;
    const QTransform& t = ctx.device;
    const bool axisAligned = t.m12() == 0 && t.m21() == 0 && t.m11() > 0 && t.m22() > 0;
    const double pixels = boxW_ * t.m11() * boxH_ * t.m22();
    if (!bitmapCache_ || !axisAligned || pixels > kMaxBitmapPixels) {
        painter.save();
        drawText(painter);
        painter.restore();
        return;
    }
    if (bitmap_.image.isNull() || bitmap_.version != layout_.version() || bitmap_.m11 != t.m11()
        || bitmap_.m22 != t.m22() || bitmap_.boxW != boxW_ || bitmap_.boxH != boxH_) {
        const QSize size(int(std::ceil(boxW_ * t.m11())), int(std::ceil(boxH_ * t.m22())));
        bitmap_.image = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        bitmap_.image.fill(Qt::transparent);
        {
            QPainter p(&bitmap_.image);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            p.scale(t.m11(), t.m22());
            drawText(p);
        }
        bitmap_.m11 = t.m11();
        bitmap_.m22 = t.m22();
        bitmap_.version = layout_.version();
        bitmap_.boxW = boxW_;
        bitmap_.boxH = boxH_;
        ++bitmapRenders_;
    }
    // On the device's pixel grid, so the glyphs stay sharp wherever the field moves.
    const QPointF origin = t.map(QPointF(0, 0));
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPoint(int(std::lround(origin.x())), int(std::lround(origin.y()))), bitmap_.image);
    painter.restore();
}

void TextField::releaseOwnCaches() { bitmap_ = {}; }

void TextField::setBitmapCache(bool on)
{
    bitmapCache_ = on;
    if (!on)
        bitmap_ = {};
    contentChanged();
}

QStringList TextField::dumpFields() const
{
    QString t = text();
    if (t.size() > 40)
        t = t.left(37) + QStringLiteral("...");
    t.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return {QStringLiteral("text=\"%1\"").arg(t)};
}
