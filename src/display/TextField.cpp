#include "display/TextField.h"

#include "display/InputEvents.h"
#include "display/Stage.h"

#include <QPainter>

#include <algorithm>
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

TextField::~TextField() { blink_.cancel(); }

void TextField::setText(const QString& text)
{
    plain_ = text;
    showText();
}

QString TextField::text() const { return layout_.isHtml() ? layout_.plainText() : plain_; }

QString TextField::shownText() const
{
    return password_ ? QString(plain_.size(), PasswordBullet) : plain_;
}

// Password bullets stand apart a little, as dots do on a phone.
TextFormat TextField::shownFormat() const
{
    TextFormat f = defaultFormat_;
    if (password_)
        f.letterSpacing += f.size * 0.3;
    return f;
}

// The plain text into the layout, as shown.
void TextField::showText()
{
    layout_.setPlainText(shownText(), shownFormat());
    caret_ = std::clamp(caret_, 0, int(plain_.size()));
    changed();
}

void TextField::setHtmlText(const QString& html)
{
    plain_.clear();
    layout_.setHtml(html, defaultFormat_, layout_.styleSheet());
    changed();
}

void TextField::setTextFormat(const TextFormat& format)
{
    defaultFormat_ = format;
    layout_.setFormat(shownFormat());
    changed();
}

// ---------------------------------------------------------------- input

void TextField::setType(TextFieldType type)
{
    if (type_ == type)
        return;
    type_ = type;
    if (type_ == TextFieldType::Input && layout_.isHtml())
        setText(text());
    if (type_ != TextFieldType::Input && focused_)
        if (Stage* s = stage(); s && s->focus() == this)
            s->setFocus(nullptr);
    changed();
}

void TextField::setDisplayAsPassword(bool on)
{
    if (password_ == on)
        return;
    password_ = on;
    if (!layout_.isHtml())
        showText();
}

void TextField::setPlaceholder(const QString& text)
{
    if (placeholder_ == text)
        return;
    placeholder_ = text;
    changed();
}

void TextField::setPlaceholderColor(quint32 rgb)
{
    if (placeholderColor_ == (rgb & 0xFFFFFFu))
        return;
    placeholderColor_ = rgb & 0xFFFFFFu;
    changed();
}

void TextField::setCaretIndex(int index)
{
    const int c = std::clamp(index, 0, int(text().size()));
    if (c == caret_)
        return;
    caret_ = c;
    keepCaretInView();
    restartBlink();
    contentChanged();
}

QRectF TextField::caretRect() const
{
    const QRectF r = settled().cursorRect(caret_);
    return r.translated(Gutter - scrollX_, Gutter);
}

bool TextField::requestSoftKeyboard()
{
    Stage* s = stage();
    return s && focused_ && s->requestSoftKeyboard(*this);
}

void TextField::focusChanged(bool focused)
{
    focused_ = focused;
    if (focused_) {
        restartBlink();
    } else {
        blink_.cancel();
        caretOn_ = false;
    }
    contentChanged();
}

// The caret shows at once after a move or an edit, then blinks on the stage's clock.
void TextField::restartBlink()
{
    blink_.cancel();
    caretOn_ = focused_ && isInput();
    Stage* s = stage();
    if (!caretOn_ || !s)
        return;
    const std::weak_ptr<Node> weak = weak_from_this();
    blink_ = s->scheduler().every(CaretBlinkMs, [weak] {
        if (const auto self = std::static_pointer_cast<TextField>(weak.lock())) {
            self->caretOn_ = !self->caretOn_;
            self->contentChanged();
        }
    });
}

void TextField::typeText(const QString& typed)
{
    if (typed.isEmpty())
        return;
    const QString t = text();
    edited(t.left(caret_) + typed + t.mid(caret_), caret_ + int(typed.size()));
}

void TextField::edited(const QString& text, int caret)
{
    plain_ = text;
    caret_ = std::clamp(caret, 0, int(plain_.size()));
    layout_.setPlainText(shownText(), shownFormat());
    changed();
    restartBlink();
    const NodePtr keep = weak_from_this().lock();
    Event change(TextEvents::Change);
    dispatchBubbling(change);
}

void TextField::placeCaretAt(QPointF local)
{
    setCaretIndex(layout_.cursorAt(local - QPointF(Gutter - scrollX_, Gutter)));
}

namespace {

// One character back or on from an index, a surrogate pair counting as one.
int stepBack(const QString& t, int i)
{
    if (i <= 0)
        return 0;
    return i >= 2 && t[i - 1].isLowSurrogate() && t[i - 2].isHighSurrogate() ? i - 2 : i - 1;
}

int stepOn(const QString& t, int i)
{
    if (i >= t.size())
        return int(t.size());
    return i + 1 < t.size() && t[i].isHighSurrogate() && t[i + 1].isLowSurrogate() ? i + 2 : i + 1;
}

// What a key types: its text without control characters (and, in one-line fields,
// without line breaks).
QString typedBy(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            out += c;
    return out;
}

} // namespace

void TextField::keyPressed(const KeyboardEvent& key)
{
    if (!isInput() || !focused_)
        return;
    const QString t = text();
    switch (key.key()) {
    case Qt::Key_Backspace:
        if (caret_ > 0) {
            const int from = stepBack(t, caret_);
            edited(t.left(from) + t.mid(caret_), from);
        }
        return;
    case Qt::Key_Delete:
        if (caret_ < t.size())
            edited(t.left(caret_) + t.mid(stepOn(t, caret_)), caret_);
        return;
    case Qt::Key_Left:
        setCaretIndex(stepBack(t, caret_));
        return;
    case Qt::Key_Right:
        setCaretIndex(stepOn(t, caret_));
        return;
    case Qt::Key_Home:
    case Qt::Key_Up:
        setCaretIndex(0);
        return;
    case Qt::Key_End:
    case Qt::Key_Down:
        setCaretIndex(int(t.size()));
        return;
    default:
        break;
    }
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return; // shortcuts type nothing
    typeText(typedBy(key.text()));
}

// A one-line input field moves its text so the caret stays inside the box.
void TextField::keepCaretInView()
{
    settle();
    const double before = scrollX_;
    const double inner = std::max(0.0, boxW_ - 2 * Gutter);
    if (!isInput() || layout_.wordWrap() || autoSize_ != TextAutoSize::None || layout_.textWidth() <= inner) {
        scrollX_ = 0;
    } else {
        const double x = layout_.cursorRect(caret_).x();
        scrollX_ = std::clamp(scrollX_, x - inner, x);
        scrollX_ = std::clamp(scrollX_, 0.0, std::max(0.0, layout_.textWidth() - inner));
    }
    if (scrollX_ != before)
        ++look_;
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
    // A fit still due from the left edge belongs to it (with none, the box stays as set).
    if (mode != autoSize_ && autoSize_ == TextAutoSize::Left)
        settle();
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

// A box that keeps its left edge can wait for its fit; one anchored at its centre or
// right moves the field, and an input field's scroll follows its caret, so those fit now.
void TextField::changed()
{
    ++look_;
    fitDue_ = true;
    if (isInput() || autoSize_ == TextAutoSize::Center || autoSize_ == TextAutoSize::Right)
        fit();
    contentChanged();
}

// Lays the text out for the box and fits the box to it when auto-sizing.
void TextField::fit()
{
    fitDue_ = false;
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
    if (!placeholder_.isEmpty()) {
        if (!placeholderLayout_)
            placeholderLayout_ = std::make_unique<TextLayout>(fonts_);
        TextFormat f = defaultFormat_;
        f.color = placeholderColor_;
        placeholderLayout_->setMultiline(layout_.multiline());
        placeholderLayout_->setWordWrap(layout_.wordWrap());
        placeholderLayout_->setWidth(layout_.width() >= 0 ? layout_.width() : std::max(0.0, boxW_ - 2 * Gutter));
        placeholderLayout_->setPlainText(placeholder_, f);
    } else {
        placeholderLayout_.reset();
    }
    keepCaretInView();
}

double TextField::width() const { return settle(), tidySize(boxW_ * std::abs(scaleX())); }
double TextField::height() const { return settle(), tidySize(boxH_ * std::abs(scaleY())); }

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
    const std::optional<QPointF> p = settled().linkPoint(href);
    if (!p)
        return std::nullopt;
    const QPointF local = *p + QPointF(Gutter, Gutter);
    // A link cut off by the box can't be reached.
    return contentHit(local) ? std::optional<QPointF>(local) : std::nullopt;
}

std::optional<QRectF> TextField::contentBounds() const
{
    settle();
    return QRectF(0, 0, boxW_, boxH_);
}

bool TextField::contentHit(const QPointF& local) const
{
    settle();
    return local.x() >= 0 && local.y() >= 0 && local.x() <= boxW_ && local.y() <= boxH_;
}

void TextField::drawText(QPainter& painter) const
{
    painter.setClipRect(QRectF(0, 0, boxW_, boxH_), Qt::IntersectClip);
    if (layout_.source().isEmpty()) {
        if (placeholderLayout_)
            placeholderLayout_->draw(painter, QPointF(Gutter, Gutter));
        return;
    }
    if (!password_ || layout_.isHtml()) {
        layout_.draw(painter, QPointF(Gutter - scrollX_, Gutter));
        return;
    }
    // The font's bullet is small: each character shows as a dot where its bullet stands.
    const double spacing = shownFormat().letterSpacing;
    const double radius = defaultFormat_.size * 0.21;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(QRgb(0xFF000000u | defaultFormat_.color)));
    for (int i = 0; i < plain_.size(); ++i) {
        const QRectF a = layout_.cursorRect(i), b = layout_.cursorRect(i + 1);
        const QPointF c(Gutter - scrollX_ + (a.x() + b.x() - spacing) / 2, Gutter + a.y() + a.height() * 0.56);
        painter.drawEllipse(c, radius, radius);
    }
    painter.restore();
}

void TextField::paintContent(QPainter& painter, const PaintContext& ctx) const
{
    settle();
    if (boxW_ <= 0 || boxH_ <= 0)
        return;
    if (!layout_.source().isEmpty() || placeholderLayout_)
        paintText(painter, ctx);
    if (caretShown()) {
        // Drawn apart from the text's bitmap, so blinking renders no text again.
        const QRectF r = caretRect();
        const double w = std::max(defaultFormat_.size / 10, 1 / std::max(1e-6, ctx.deviceScale()));
        painter.save();
        painter.setClipRect(QRectF(0, 0, boxW_, boxH_), Qt::IntersectClip);
        painter.fillRect(QRectF(r.x() - w / 2, r.y(), w, r.height()),
                         QColor::fromRgb(QRgb(0xFF000000u | defaultFormat_.color)));
        painter.restore();
    }
}

// The part of the box, from its top-left, that the text can ink: left-aligned plain lines
// end where their advances do, with an em to spare for glyphs reaching past them (italics,
// script faces). The rest of the box stays clear: its bitmap needn't clear and blend it.
QSizeF TextField::inkedBox() const
{
    const bool placeholder = layout_.source().isEmpty();
    const TextLayout* shown = placeholder ? placeholderLayout_.get() : &layout_;
    if (!shown || (password_ && !layout_.isHtml()))
        return {boxW_, boxH_};
    const std::optional<double> right = shown->leftLinesRight();
    if (!right)
        return {boxW_, boxH_};
    const double em = std::max(0.0, shown->format().size);
    const double left = placeholder ? Gutter : Gutter - scrollX_;
    return {std::clamp(left + *right + em, 0.0, boxW_), std::clamp(Gutter + shown->textHeight() + em, 0.0, boxH_)};
}

void TextField::paintText(QPainter& painter, const PaintContext& ctx) const
{
    const QTransform& t = ctx.device;
    const bool axisAligned = t.m12() == 0 && t.m21() == 0 && t.m11() > 0 && t.m22() > 0;
    const double pixels = boxW_ * t.m11() * boxH_ * t.m22();
    if (!bitmapCache_ || !axisAligned || pixels > kMaxBitmapPixels) {
        painter.save();
        drawText(painter);
        painter.restore();
        return;
    }
    // On the device's pixel grid, so the glyphs stay sharp wherever the field moves.
    const QPointF origin = t.map(QPointF(0, 0));
    const QPoint at(int(std::lround(origin.x())), int(std::lround(origin.y())));
    const bool same = bitmap_.version == look_ && bitmap_.m11 == t.m11() && bitmap_.m22 == t.m22()
        && bitmap_.boxW == boxW_ && bitmap_.boxH == boxH_;
    // A text drawn for the first time, or into a picture that will keep it, is drawn
    // straight: most are drawn once (a new row, whose picture the next frame makes) or
    // change before they are drawn again. The bitmap pays when one is drawn again.
    if (!same || bitmap_.image.isNull()) {
        if (!same || ctx.intoPicture) {
            if (!same)
                bitmap_ = {QImage(), t.m11(), t.m22(), look_, boxW_, boxH_};
            painter.save();
            painter.resetTransform();
            painter.translate(at);
            painter.scale(t.m11(), t.m22());
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            drawText(painter);
            painter.restore();
            return;
        }
        const QSizeF inked = inkedBox();
        const QSize size(int(std::ceil(inked.width() * t.m11())), int(std::ceil(inked.height() * t.m22())));
        bitmap_.image = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        bitmap_.image.fill(Qt::transparent);
        {
            QPainter p(&bitmap_.image);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            p.scale(t.m11(), t.m22());
            drawText(p);
        }
        ++bitmapRenders_;
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(at, bitmap_.image);
    painter.restore();
}

void TextField::onRemovedFromStage()
{
    if (Stage* s = stage(); s && s->focus() == this)
        s->dropFocus(*this);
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
    QString t = layout_.isHtml() ? text() : shownText();
    if (t.size() > 40)
        t = t.left(37) + QStringLiteral("...");
    t.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return {QStringLiteral("text=\"%1\"").arg(t)};
}
