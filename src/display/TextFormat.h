#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

enum class TextAlign { Left, Center, Right, Justify };

// Reads "left", "center"/"centre", "right", "justify" (any case); nullopt otherwise.
std::optional<TextAlign> textAlignFromName(const QString& name);

// The look of a run of text: one of the seven embedded faces by name, a size in
// the field's units, a colour 0xRRGGBB, and the paragraph's alignment, leading
// (extra space between lines), left margin and the space after it.
struct TextFormat {
    QString font = QStringLiteral("standard-regular");
    double size = 12;
    quint32 color = 0x000000;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double leading = 0;
    double letterSpacing = 0;
    double leftMargin = 0;
    double bottomMargin = 0; // space after the paragraph (not inherited by its children)
    TextAlign align = TextAlign::Left;

    bool operator==(const TextFormat&) const = default;
};

// What a style-sheet rule (or an inline attribute) sets; unset members inherit.
enum class TextDisplay { Inline, Block, None };

struct TextStyle {
    std::optional<quint32> color;
    std::optional<QString> font;
    std::optional<double> size;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<TextAlign> align;
    std::optional<double> leading;
    std::optional<double> letterSpacing;
    std::optional<double> leftMargin;
    std::optional<double> bottomMargin;
    std::optional<TextDisplay> display;

    bool isEmpty() const
    {
        return !color && !font && !size && !bold && !italic && !underline && !align && !leading && !letterSpacing
            && !leftMargin && !bottomMargin && !display;
    }
    // Members set in `over` replace ours.
    void merge(const TextStyle& over);
    // Our set members written into the format (display is not a format member).
    void applyTo(TextFormat& format) const;

    bool operator==(const TextStyle&) const = default;
};
