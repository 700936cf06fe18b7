#pragma once

#include "display/InputEvents.h"
#include "display/Node.h"
#include "display/Templates.h"
#include "display/TextLayout.h"

#include "runtime/Scheduler.h"

#include <QImage>

#include <memory>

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
// Sizes read right after setting text are final. A field that only grows or shrinks from
// its left edge lays its text out when something first asks for a size or draws it, so
// a row's template texts replaced before it is shown are never shaped. Drawing keeps a bitmap of the field at the display's scale and pixel grid and
// only blits it until the text, format or scale changes.
//
// Links: a click on a link raises "link" (not bubbling) with "href" (as written) and
// "text" (the href without an "event:" prefix). Nothing is followed or loaded.
//
// Input fields (setType(Input)) take the stage's focus when pressed (Stage::setFocus),
// raising "focusIn" and "focusOut" (FocusEvents). While focused they show a blinking
// caret and edit their plain text with the keys of the device's keyboard
// (Stage::keyPress): characters go in at the caret, Backspace and Delete take one
// away, the arrows, Home and End move the caret; each edit raises "change" (bubbling),
// a text set by code does not. A one-line field whose text outruns its box scrolls
// sideways so the caret stays in view. A focused field may ask for the system keyboard
// (requestSoftKeyboard; a press does it for fields that need one). In password mode
// the field draws one bullet per character, in its drawing and its dump alike; text()
// still gives the text. A placeholder is drawn, in its own colour, while the text is
// empty; it is never part of the text. Nothing is ever selected.
enum class TextFieldType { Dynamic, Input };

class TextField : public Node {
public:
    static inline const QString LinkEvent = QStringLiteral("link");
    static constexpr double Gutter = 2;
    static constexpr qint64 CaretBlinkMs = 530;
    static constexpr QChar PasswordBullet = QChar(0x2022);

    TextField(const Fonts& fonts, QString name = {});
    ~TextField() override;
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

    // --- input
    void setType(TextFieldType type);
    TextFieldType type() const { return type_; }
    bool isInput() const { return type_ == TextFieldType::Input; }
    void setDisplayAsPassword(bool on);
    bool displayAsPassword() const { return password_; }
    void setPlaceholder(const QString& text);
    const QString& placeholder() const { return placeholder_; }
    void setPlaceholderColor(quint32 rgb);
    quint32 placeholderColor() const { return placeholderColor_; }
    // Whether the placeholder shows now (the text is empty).
    bool showsPlaceholder() const { return !placeholder_.isEmpty() && text().isEmpty(); }

    // The caret stands before the character at this index: 0 .. the text's length.
    int caretIndex() const { return caret_; }
    void setCaretIndex(int index);
    // The caret's box in the field's own coordinates (a line's height at its place).
    QRectF caretRect() const;
    // Whether the caret is drawn now (focused input field, in the blink's on phase).
    bool caretShown() const { return focused_ && isInput() && caretOn_; }
    // Inserts at the caret as typing does (the caret goes after it) and raises "change".
    void typeText(const QString& text);

    bool hasFocus() const { return focused_; }
    // Whether a press that gives the field the focus also asks for the system keyboard
    // (input fields; on unless turned off).
    bool needsSoftKeyboard() const { return needsSoftKeyboard_; }
    void setNeedsSoftKeyboard(bool on) { needsSoftKeyboard_ = on; }
    // Asks the stage for the system keyboard; false unless the field has the focus.
    bool requestSoftKeyboard();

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

    double textWidth() const { return settled().textWidth(); }
    double textHeight() const { return settled().textHeight(); }
    int numLines() const { return settled().lineCount(); }
    double boxWidth() const { return settle(), boxW_; }
    double boxHeight() const { return settle(), boxH_; }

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
    void onRemovedFromStage() override;
    void releaseOwnCaches() override;

private:
    friend class Stage;
    // The stage tells the field when it gains or loses the focus, and hands it the keys.
    void focusChanged(bool focused);
    void keyPressed(const KeyboardEvent& key);
    void placeCaretAt(QPointF local);
    void edited(const QString& text, int caret);
    void showText();
    void changed();
    // Fits the box to the text (and lays it out) as the last change left it.
    void fit();
    void settle() const
    {
        if (fitDue_)
            const_cast<TextField*>(this)->fit();
    }
    const TextLayout& settled() const { return settle(), layout_; }
    void keepCaretInView();
    void restartBlink();
    void drawText(QPainter& painter) const;
    void paintText(QPainter& painter, const PaintContext& ctx) const;
    QString shownText() const;
    TextFormat shownFormat() const;

    const Fonts& fonts_;
    TextLayout layout_;
    QString plain_; // the text of a plain field, as set (the layout may show bullets)
    TextFormat defaultFormat_;
    TextFieldType type_ = TextFieldType::Dynamic;
    bool password_ = false;
    QString placeholder_;
    quint32 placeholderColor_ = 0x9A9A9A;
    std::unique_ptr<TextLayout> placeholderLayout_;
    int caret_ = 0;
    double scrollX_ = 0; // how far a one-line input field's text is moved left
    bool focused_ = false;
    bool caretOn_ = false;
    bool needsSoftKeyboard_ = true;
    TimerHandle blink_;
    quint64 look_ = 1; // grows with every change of what the bitmap shows
    std::optional<quint32> colorBeforeOverride_;
    TextAutoSize autoSize_ = TextAutoSize::None;
    bool fitDue_ = false;
    double boxW_ = 100;
    double boxH_ = 100;

    struct Bitmap {
        QImage image;
        double m11 = 0, m22 = 0;
        quint64 version = 0;
        double boxW = 0, boxH = 0;
    };
    mutable Bitmap bitmap_;
    QSizeF inkedBox() const;
    bool bitmapCache_ = true;
    mutable int bitmapRenders_ = 0;
};
