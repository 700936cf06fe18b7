#pragma once

#include "display/Fonts.h"
#include "display/StyleSheet.h"
#include "display/TextFormat.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTextDocument;
class QTextLayout;

// The text of one text field, laid out once per change: plain text or the HTML
// subset (p, div, br, a, strong, b, i, em, u, ul, ol, li, h1-h6, font color/face/size,
// span and p class) styled by a style sheet over a default format. The document is built
// directly from the markup, so nothing is ever loaded: images, files and network
// references in the HTML show nothing, and links are only reported (linkAt).
// Coordinates are those of the glyph box: (0, 0) is the top-left of the first line.
class TextLayout {
public:
    explicit TextLayout(const Fonts& fonts);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    void setPlainText(const QString& text, const TextFormat& format);
    void setHtml(const QString& html, const TextFormat& format, StyleSheetPtr sheet);
    // Restyles: rebuilds the current text with another default format or style sheet.
    void setFormat(const TextFormat& format);
    void setStyleSheet(StyleSheetPtr sheet);
    // Overrides the colour of every character (nullopt: the colours of the markup).
    void setColorOverride(std::optional<quint32> color);

    // Lines wrap at `width` when wrapping is on; otherwise they are as long as their
    // text. Alignment works inside `width` when one is given (< 0: none), else inside
    // the widest line.
    void setWordWrap(bool wrap);
    void setWidth(double width);
    // Off: line breaks, paragraphs and list items run on as one line.
    void setMultiline(bool multiline);

    // On: plain text too goes through a document, as rich text does (the lines it draws
    // are the same; tests and benchmarks compare the two).
    void setAlwaysDocument(bool on);

    bool isHtml() const { return html_; }
    const QString& source() const { return source_; }
    const TextFormat& format() const { return format_; }
    const StyleSheetPtr& styleSheet() const { return sheet_; }
    bool wordWrap() const { return wrap_; }
    bool multiline() const { return multiline_; }
    double width() const { return width_; }

    // The text as shown, paragraphs separated by "\n".
    QString plainText() const;
    // The glyph box: the widest line and the height of all lines with the leading
    // between them (none after the last).
    double textWidth() const;
    double textHeight() const;
    int lineCount() const;
    // The box the lines are aligned in (the widest line when no width is given).
    double layoutWidth() const;
    // How far from the glyph box's left edge the lines' advances reach, where that is
    // known from the lines alone: left-aligned plain lines. None for aligned, justified
    // or rich text, whose lines may start anywhere across the width.
    std::optional<double> leftLinesRight() const;

    // The href of the link under a point of the glyph box, "" when none.
    QString linkAt(QPointF point) const;
    // A point of the glyph box on the link with this href (the middle of its first run
    // on its first line); nullopt when the text has no such link.
    std::optional<QPointF> linkPoint(const QString& href) const;

    // The caret's place before the character at `position` of the text as shown (0: before
    // the first, its length: after the last): x, the top of its line and the line's height.
    QRectF cursorRect(int position) const;
    // The caret position nearest to a point of the glyph box.
    int cursorAt(QPointF point) const;

    // Draws the lines with the glyph box's top-left at `origin`.
    void draw(QPainter& painter, QPointF origin) const;

    // Increments whenever what draw() paints may have changed.
    quint64 version() const { return version_; }

private:
    void ensure() const;
    void rebuild(bool document = false) const;
    void relayout() const;
    // Plain text of one format goes without a document: its paragraphs laid out as a
    // document would lay them out, the document made only when a caret or a hit asks.
    bool linesFit() const;
    void buildLines() const;
    void layOutLines() const;
    // Line count and the lines' extent over laid-out paragraphs.
    void measure(const std::vector<const QTextLayout*>& layouts) const;
    void ensureDocument() const;

    const Fonts& fonts_;
    QString source_;
    bool html_ = false;
    TextFormat format_;
    StyleSheetPtr sheet_;
    std::optional<quint32> colorOverride_;
    bool wrap_ = false;
    bool multiline_ = true;
    double width_ = -1;
    bool alwaysDocument_ = false;

    mutable std::unique_ptr<QTextDocument> doc_;
    mutable std::vector<std::unique_ptr<QTextLayout>> paragraphs_; // without a document; none: empty
    mutable double emptyHeight_ = 0;
    mutable bool plainLines_ = false;
    mutable bool docDirty_ = true;
    mutable bool contentDirty_ = true;
    mutable bool layoutDirty_ = true;
    mutable bool anyAligned_ = false;
    mutable double textWidth_ = 0;
    mutable double textHeight_ = 0;
    mutable double layoutWidth_ = 0;
    mutable int lines_ = 0;
    quint64 version_ = 1;
};
