/*
 * Turns a plain or HTML text into laid-out lines and answers questions about them: size, links,
 * caret places and drawing. Changes are stored and marked dirty, and nothing is shaped until a
 * reader such as textWidth() or draw() calls ensure(), which rebuilds the content first and then
 * lays it out. Simple plain text takes a light path, one QTextLayout per paragraph in paragraphs_;
 * other text goes through a QTextDocument in doc_, and plainLines_ says which of the two is
 * current. Caret questions need a document even for light text, so ensureDocument() builds one
 * beside the lines. version_ grows with changes that can alter the result.
 */
#include "display/TextLayout.h"

#include "display/HtmlText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// A document that never loads a resource, whatever asks it to.
class InertDocument : public QTextDocument {
public:
    InertDocument() = default;

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

TextLayout::TextLayout(const Fonts& fonts) : fonts_(fonts) {}

TextLayout::~TextLayout() = default;

void TextLayout::setPlainText(const QString& text, const TextFormat& format)
{
    if (!html_ && source_ == text && format_ == format && !contentDirty_)
        return;
    source_ = text;
    html_ = false;
    format_ = format;
    contentDirty_ = true;
    ++version_;
}

// The sheet is compared as a pointer, so passing the same sheet again with the same markup and
// format counts as no change.
void TextLayout::setHtml(const QString& html, const TextFormat& format, StyleSheetPtr sheet)
{
    if (html_ && source_ == html && format_ == format && sheet_ == sheet && !contentDirty_)
        return;
    source_ = html;
    html_ = true;
    format_ = format;
    sheet_ = std::move(sheet);
    contentDirty_ = true;
    ++version_;
}

void TextLayout::setFormat(const TextFormat& format)
{
    if (format_ == format)
        return;
    format_ = format;
    contentDirty_ = true;
    ++version_;
}

void TextLayout::setStyleSheet(StyleSheetPtr sheet)
{
    if (sheet_ == sheet)
        return;
    sheet_ = std::move(sheet);
    // Plain text keeps its built content and its version here; the new sheet is merely stored for
    // later HTML.
    if (html_) {
        contentDirty_ = true;
        ++version_;
    }
}

// Needs a rebuild and not just a repaint: the document path writes the override into the
// characters' formats, so the markup's own colours come back only by building from the source
// again.
void TextLayout::setColorOverride(std::optional<quint32> color)
{
    if (colorOverride_ == color)
        return;
    colorOverride_ = color;
    contentDirty_ = true;
    ++version_;
}

// The choice between lines and document is made in rebuild(), hence the content is marked dirty
// and not just the layout.
void TextLayout::setAlwaysDocument(bool on)
{
    if (alwaysDocument_ == on)
        return;
    alwaysDocument_ = on;
    contentDirty_ = true;
    ++version_;
}

// Wrapping doesn't touch the content: the paragraphs or the document are kept and broken into
// lines again.
void TextLayout::setWordWrap(bool wrap)
{
    if (wrap_ == wrap)
        return;
    wrap_ = wrap;
    layoutDirty_ = true;
    ++version_;
}

void TextLayout::setWidth(double width)
{
    // A negative width means no width is set. NaN must not be stored, as it is unequal to itself
    // and would make every later call look like a change.
    if (!std::isfinite(width))
        width = -1;
    if (width_ == width)
        return;
    width_ = width;
    layoutDirty_ = true;
    ++version_;
}

// Affects the content, since a one-line text has its breaks turned into spaces while it is built.
void TextLayout::setMultiline(bool multiline)
{
    if (multiline_ == multiline)
        return;
    multiline_ = multiline;
    contentDirty_ = true;
    ++version_;
}

// The order matters: rebuild() leaves layoutDirty_ set, so new content is laid out in the same
// call.
void TextLayout::ensure() const
{
    if (contentDirty_)
        rebuild();
    if (layoutDirty_)
        relayout();
}

// Picks the path for the current source and builds its content without laying it out. Passing true
// forces a document even where plain lines would do, which ensureDocument() relies on.
void TextLayout::rebuild(bool document) const
{
    plainLines_ = !document && linesFit();
    if (plainLines_) {
        doc_.reset();
        docDirty_ = true;
        buildLines();
        anyAligned_ = format_.align != TextAlign::Left;
        contentDirty_ = false;
        layoutDirty_ = true;
        return;
    }
    paragraphs_.clear();
    docDirty_ = false;
    doc_ = std::make_unique<InertDocument>();
    doc_->setUndoRedoEnabled(false);
    doc_->setDocumentMargin(0);
    doc_->setUseDesignMetrics(true);
    doc_->setIndentWidth(std::round(format_.size * 1.5));
    // Sizes are rounded to whole units for the default font: 12.5 asks for 13. The indent above
    // follows the unrounded size, so 12 gives 18.
    doc_->setDefaultFont(fonts_.font(format_.font, int(std::lround(format_.size)), format_.bold, format_.italic));
    const HtmlText::Options options{fonts_, sheet_.get(), format_, multiline_};
    if (html_)
        HtmlText::build(*doc_, source_, options);
    else
        HtmlText::buildPlain(*doc_, source_, options);
    // Merged last, over the finished text, so it replaces colours from markup and style sheet but
    // leaves fonts, sizes and links as they were built.
    if (colorOverride_) {
        QTextCursor all(doc_.get());
        all.select(QTextCursor::Document);
        QTextCharFormat cf;
        cf.setForeground(QColor::fromRgb(QRgb(0xFF000000u | (*colorOverride_ & 0xFFFFFFu))));
        all.mergeCharFormat(cf);
    }
    anyAligned_ = false;
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
        // The shaped glyphs stay with the lines: drawing would shape the text again.
        if (QTextLayout* l = b.layout())
            l->setCacheEnabled(true);
        // Centred, right and justified blocks all count as aligned; relayout() then needs a second
        // pass when there is no set width.
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (!(a & Qt::AlignLeft))
            anyAligned_ = true;
    }
    contentDirty_ = false;
    layoutDirty_ = true;
}

void TextLayout::relayout() const
{
    if (plainLines_) {
        docDirty_ = true;
        layOutLines();
        layoutDirty_ = false;
        return;
    }
    QTextOption option = doc_->defaultTextOption();
    option.setWrapMode(wrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    doc_->setDefaultTextOption(option);

    // Wrapped text gets at least one unit to break in, so a width of 0 is laid out as 1. Without
    // wrapping the width is taken as it is. layOutLines() follows the same rule.
    if (wrap_ && width_ >= 0) {
        doc_->setTextWidth(std::max(1.0, width_));
    } else if (width_ >= 0) {
        doc_->setTextWidth(width_);
    } else {
        // No box: lines are as long as their text and aligned inside the widest.
        doc_->setTextWidth(-1);
        if (anyAligned_)
            doc_->setTextWidth(doc_->idealWidth());
    }
    doc_->size(); // lays the whole document out now, not on first paint
    layoutWidth_ = doc_->textWidth() >= 0 ? doc_->textWidth() : doc_->idealWidth();

    std::vector<const QTextLayout*> blocks;
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next())
        if (const QTextLayout* l = b.layout())
            blocks.push_back(l);
    measure(blocks);
    layoutDirty_ = false;
}

// Tells whether the light path can stand in for the document. Markup, justified text, a left
// margin, right-to-left text, tabs, the Unicode line and paragraph separators and object
// placeholders go to the document. A bottom margin matters only between paragraphs: "a\nb" with a
// margin of 4 needs the document when multiline, but not in a one-line text, where the break
// becomes a space.
bool TextLayout::linesFit() const
{
    if (alwaysDocument_ || html_ || format_.align == TextAlign::Justify || format_.leftMargin != 0 || source_.isRightToLeft())
        return false;
    bool breaks = false;
    for (const QChar c : source_) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == 0x2028 || u == 0x2029 || u == 0xFFFC)
            return false;
        breaks = breaks || u == u'\n' || u == u'\r';
    }
    // Space between paragraphs is the document's to collapse.
    return !(breaks && multiline_ && format_.bottomMargin != 0);
}

void TextLayout::buildLines() const
{
    QString t = source_;
    // The pair must go before the single \r, or "a\r\nb" would end up with an empty paragraph in
    // the middle.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!multiline_)
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFont font = HtmlText::font(format_, fonts_);
    paragraphs_.clear();
    // An empty paragraphs_ is the mark by which layOutLines() knows the empty text. A multiline
    // "\n" isn't empty: it splits into two empty paragraphs.
    if (t.isEmpty()) {
        // A row's template fields are measured empty before their texts come: one line
        // of the font's height, with nothing to lay out.
        emptyHeight_ = fonts_.emptyLineHeight(font);
        return;
    }
    for (const QString& line : t.split(QLatin1Char('\n'))) {
        auto l = std::make_unique<QTextLayout>(line, font);
        l->setCacheEnabled(true);
        paragraphs_.push_back(std::move(l));
    }
}

void TextLayout::layOutLines() const
{
    if (paragraphs_.empty()) {
        layoutWidth_ = width_ < 0 ? 0 : wrap_ ? std::max(1.0, width_) : width_;
        textWidth_ = 0;
        textHeight_ = emptyHeight_;
        lines_ = 1;
        return;
    }
    // As the document lays out a block: leading included, each line ceil(ascent +
    // descent + leading) plus the format's leading below the one before, in 1/64 units.
    const auto fixed = [](double v) { return std::round(v * 64) / 64; };
    constexpr double kUnbounded = 2147483647.0 / 64; // the document's width when it has none
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setUseDesignMetrics(true);
    option.setWrapMode(wrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(format_.align == TextAlign::Center ? Qt::Alignment(Qt::AlignHCenter)
                            : format_.align == TextAlign::Right ? (Qt::AlignRight | Qt::AlignAbsolute)
                                                                : (Qt::AlignLeft | Qt::AlignAbsolute));
    // Lays out every paragraph at one width, stacked from y = 0, and returns the widest natural
    // line width. It can run again on the same paragraphs, as beginLayout() starts them afresh.
    const auto pass = [&](double width) {
        double ideal = 0;
        double y = 0;
        for (const auto& l : paragraphs_) {
            l->setTextOption(option);
            l->setPosition(QPointF(0, y));
            double ly = 0;
            l->beginLayout();
            for (QTextLine line = l->createLine(); line.isValid(); line = l->createLine()) {
                line.setLeadingIncluded(true);
                // The width decides which characters the line holds, so it must be set before the
                // ascent and descent are read. With a summed height of 14.2 and a format leading
                // of 3, the next line starts ceil(14.2) + 3 = 18 units lower.
                line.setLineWidth(width);
                line.setPosition(QPointF(0, ly));
                ly = fixed(ly + fixed(std::ceil(line.ascent() + line.descent() + line.leading()) + format_.leading));
            }
            l->endLayout();
            ideal = std::max(ideal, fixed(l->maximumWidth()));
            y = fixed(y + ly);
        }
        return ideal;
    };
    if (width_ >= 0) {
        layoutWidth_ = wrap_ ? std::max(1.0, width_) : width_;
        pass(layoutWidth_);
    } else {
        // The first pass finds the widest line. Centred or right-aligned lines would stand far out
        // in the unbounded width, so they are laid out again inside the width just found.
        layoutWidth_ = pass(kUnbounded);
        if (anyAligned_)
            pass(layoutWidth_);
    }
    std::vector<const QTextLayout*> laid;
    for (const auto& l : paragraphs_)
        laid.push_back(l.get());
    measure(laid);
}

// Shared by both paths, so lines and documents are measured by the same rule. A last line at y =
// 18 that is 15 high gives a height of 33, whatever leading was added below it.
void TextLayout::measure(const std::vector<const QTextLayout*>& layouts) const
{
    textWidth_ = 0;
    textHeight_ = 0;
    lines_ = 0;
    for (const QTextLayout* l : layouts) {
        const QPointF at = l->position();
        for (int i = 0; i < l->lineCount(); ++i) {
            const QTextLine line = l->lineAt(i);
            ++lines_;
            // Natural width from the line's start, margins and list indents included;
            // the height stops at the last line's descent, so no leading after it.
            textWidth_ = std::max(textWidth_, at.x() + line.x() + line.naturalTextWidth());
            textHeight_ = std::max(textHeight_, at.y() + line.y() + line.height());
        }
    }
    textWidth_ = std::max(textWidth_, 0.0);
    // An empty source has no width, even if margins put its line's start further right; its line
    // count and height stand.
    if (lines_ == 0 || source_.isEmpty())
        textWidth_ = 0;
}

// Gives plain lines a document for caret questions, while drawing goes on with the lines.
// docDirty_ keeps that document in use until the next rebuild or relayout marks it stale. ensure()
// must come first, as both flags are current only after it.
void TextLayout::ensureDocument() const
{
    ensure();
    if (!plainLines_ || !docDirty_)
        return;
    // What a caret or a hit asks goes through the document, as for any other text.
    auto keep = std::move(paragraphs_);
    // Clears paragraphs_ and plainLines_, which sends the following relayout() down the document
    // path. That is why the lines are moved aside before and put back with their flag after. The
    // measured sizes are then those of the document's layout.
    rebuild(true);
    relayout();
    paragraphs_ = std::move(keep);
    plainLines_ = true;
    docDirty_ = false;
}

QString TextLayout::plainText() const
{
    ensure();
    if (plainLines_) {
        QStringList parts;
        for (const auto& l : paragraphs_)
            parts.push_back(l->text());
        QString t = parts.join(QLatin1Char('\n'));
        // One character is swapped for one, so the text's length and the positions in it don't
        // change.
        t.replace(QChar::Nbsp, QLatin1Char(' '));
        return t;
    }
    QString t = doc_->toPlainText();
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    t.replace(QChar::Nbsp, QLatin1Char(' '));
    return t;
}

double TextLayout::textWidth() const
{
    ensure();
    return textWidth_;
}

// Left-aligned plain lines start at x = 0, so their text width is also the right edge of the
// longest one. Other alignments and document texts give no answer.
std::optional<double> TextLayout::leftLinesRight() const
{
    ensure();
    if (!plainLines_ || format_.align != TextAlign::Left)
        return std::nullopt;
    return textWidth_;
}

double TextLayout::textHeight() const
{
    ensure();
    return textHeight_;
}

int TextLayout::lineCount() const
{
    ensure();
    return lines_;
}

double TextLayout::layoutWidth() const
{
    ensure();
    return layoutWidth_;
}

QString TextLayout::linkAt(QPointF point) const
{
    ensure();
    // The light path holds no markup and so no links; a document built for the caret needn't be
    // asked.
    if (plainLines_)
        return {};
    if (point.x() < 0 || point.y() < 0 || point.y() > textHeight_)
        return {};
    return doc_->documentLayout()->anchorAt(point);
}

// Looks through the text's fragments for an anchor with exactly this href and gives the middle of
// its part on the line where it starts.
std::optional<QPointF> TextLayout::linkPoint(const QString& href) const
{
    ensure();
    if (href.isEmpty() || plainLines_)
        return std::nullopt;
    const QAbstractTextDocumentLayout* docLayout = doc_->documentLayout();
    for (QTextBlock block = doc_->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href)
                continue;
            const int start = fragment.position() - block.position();
            const QTextLine line = layout->lineForTextPosition(start);
            if (!line.isValid())
                continue;
            // A link that wraps is cut at the end of its first line: with start 10, length 20 and
            // a line ending at 18, the point lies between 10 and 18, not between positions on
            // different lines.
            const int end = std::min(start + fragment.length(), line.textStart() + line.textLength());
            const QPointF origin = docLayout->blockBoundingRect(block).topLeft();
            const QPointF p(origin.x() + (line.cursorToX(start) + line.cursorToX(end)) / 2,
                            origin.y() + line.y() + line.height() / 2);
            // The point is given only if linkAt() finds the same link there, so the two agree;
            // otherwise the search goes on with the next fragment.
            if (linkAt(p) == href)
                return p;
        }
    }
    return std::nullopt;
}

QRectF TextLayout::cursorRect(int position) const
{
    ensureDocument();
    // The count includes the closing paragraph mark: "abc" counts 4, so the last caret place is 3,
    // after the c. Positions outside the range are clamped to its ends.
    const int last = std::max(0, doc_->characterCount() - 1);
    position = std::clamp(position, 0, last);
    const QTextBlock block = doc_->findBlock(position);
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    // With no line to measure, the caret stands at the origin with a height estimated from the
    // format: size 12 gives 14.4.
    if (!layout || layout->lineCount() == 0)
        return QRectF(0, 0, 0, format_.size * 1.2);
    const int rel = position - block.position();
    QTextLine line = layout->lineForTextPosition(rel);
    if (!line.isValid())
        line = layout->lineAt(layout->lineCount() - 1);
    const QPointF origin = doc_->documentLayout()->blockBoundingRect(block).topLeft();
    return QRectF(origin.x() + line.cursorToX(rel), origin.y() + line.y(), 0, line.height());
}

// The fuzzy hit takes a point beside the text to a nearby position, and the clamp turns a miss
// (-1) into 0.
int TextLayout::cursorAt(QPointF point) const
{
    ensureDocument();
    const int at = doc_->documentLayout()->hitTest(point, Qt::FuzzyHit);
    return std::clamp(at, 0, std::max(0, doc_->characterCount() - 1));
}

void TextLayout::draw(QPainter& painter, QPointF origin) const
{
    ensure();
    painter.save();
    painter.translate(origin);
    if (plainLines_) {
        // Plain lines carry no colours of their own, so the override is applied here through the
        // pen. In a document it is already in the characters, and the palette colour below serves
        // text without a colour of its own.
        const quint32 rgb = colorOverride_ ? *colorOverride_ : format_.color;
        painter.setPen(QColor::fromRgb(QRgb(0xFF000000u | (rgb & 0xFFFFFFu))));
        for (const auto& l : paragraphs_)
            l->draw(&painter, QPointF());
        painter.restore();
        return;
    }
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, QColor::fromRgb(QRgb(0xFF000000u | format_.color)));
    doc_->documentLayout()->draw(&painter, ctx);
    painter.restore();
}
