#pragma once

#include "display/Node.h"
#include "display/Templates.h"
#include "display/TextLayout.h"

#include <QImage>

// A text field on the display tree: plain text or the HTML subset (TextLayout) with a
// default format and a style sheet, drawn with the embedded faces only.
//
// The field's box is width x height; its text sits inside a gutter of 2 units on each
// side, so textWidth()/textHeight() (the glyph box) are 4 less than an auto-sized
// field's width and height. Setting width or height sets the box (it doesn't scale).
// Auto-size: with word wrap the box keeps its width and takes the text's height; without
// it, the box takes the text's size too, anchored at its left edge, centre or right edge
// ("left", "center", "right"), so x moves for the last two. "none" keeps the box; text
// beyond it is cut off. Lines wrap at the box's width less the gutters.
//
// Layout happens once per change, at once, so sizes read right after setting text are
// final. Drawing keeps a bitmap of the field at the display's scale and pixel grid and
// only blits it until the text, format or scale changes.
//
// Links: a click on a link raises "link" (not bubbling) with "href" (as written) and
// "text" (the href without an "event:" prefix). Nothing is followed or loaded.
// The field is never selectable or editable.
class TextField : public Node {
public:
    static inline const QString LinkEvent = QStringLiteral("link");
    static constexpr double Gutter = 2;

    TextField(const Fonts& fonts, QString name = {});
    static std::shared_ptr<TextField> create(const Fonts& fonts, const QString& name = {})
    {
        return std::make_shared<TextField>(fonts, name);
    }

    QString kind() const override { return QStringLiteral("TextField"); }

    // --- text
    void setText(const QString& text);
    // The text as shown (for HTML: without the markup).
    QString text() const;
    void setHtmlText(const QString& html);
    // The markup as set ("" when the text was set as plain text).
    QString htmlText() const { return layout_.isHtml() ? layout_.source() : QString(); }
    bool isHtml() const { return layout_.isHtml(); }

    // --- format
    // The format of text set from now on.
    void setDefaultTextFormat(const TextFormat& format) { defaultFormat_ = format; }
    const TextFormat& defaultTextFormat() const { return defaultFormat_; }
    // Restyles the text there is with a format (and makes it the default).
    void setTextFormat(const TextFormat& format);
    void setStyleSheet(StyleSheetPtr sheet);
    const StyleSheetPtr& styleSheet() const { return layout_.styleSheet(); }
    // The colour of all the text (markup colours included) from now on.
    void setTextColor(quint32 rgb);
    quint32 textColor() const { return defaultFormat_.color; }
    // Ends setTextColor(): the markup's colours and the default colour before it return.
    void clearTextColor();

    // --- layout
    TextAutoSize autoSize() const { return autoSize_; }
    void setAutoSize(TextAutoSize mode);
    bool wordWrap() const { return layout_.wordWrap(); }
    void setWordWrap(bool on);
    bool multiline() const { return layout_.multiline(); }
    void setMultiline(bool on);

    double textWidth() const { return layout_.textWidth(); }
    double textHeight() const { return layout_.textHeight(); }
    int numLines() const { return layout_.lineCount(); }
    double boxWidth() const { return boxW_; }
    double boxHeight() const { return boxH_; }

    double width() const override;
    double height() const override;
    void setWidth(double w) override;
    void setHeight(double h) override;

    // The href under a point of the field's own coordinates ("" when none).
    QString linkAt(QPointF local) const;
    // A point of the field's own coordinates on the link with this href (as written);
    // nullopt when the field shows no such link.
    std::optional<QPointF> linkPoint(const QString& href) const;

    // Whether drawing goes through the field's bitmap (on by default; off draws the
    // glyphs every time, which the benchmark compares against).
    void setBitmapCache(bool on);
    bool bitmapCache() const { return bitmapCache_; }
    // For tests and the benchmark: how often the text was drawn into its bitmap.
    int bitmapRenders() const { return bitmapRenders_; }

    // --- node hooks
    std::optional<QRectF> contentBounds() const override;
    void paintContent(QPainter& painter, const PaintContext& ctx) const override;
    bool contentHit(const QPointF& local) const override;
    QStringList dumpFields() const override;

protected:
    void releaseOwnCaches() override;

private:
    void changed();
    void drawText(QPainter& painter) const;

    const Fonts& fonts_;
    TextLayout layout_;
    TextFormat defaultFormat_;
    std::optional<quint32> colorBeforeOverride_;
    TextAutoSize autoSize_ = TextAutoSize::None;
    double boxW_ = 100;
    double boxH_ = 100;

    struct Bitmap {
        QImage image;
        double m11 = 0, m22 = 0;
        quint64 version = 0;
        double boxW = 0, boxH = 0;
    };
    mutable Bitmap bitmap_;
    bool bitmapCache_ = true;
    mutable int bitmapRenders_ = 0;
};
