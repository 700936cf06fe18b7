#pragma once

#include "display/StyleSheet.h"
#include "display/TextFormat.h"
#include "runtime/Json.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class TextField;

// One text format read from the five preset keys of a prefix (prefix + "_font_color",
// "_font_type", "_font_size", "_font_leading", "_font_spacing"). Only the keys that
// can be read are set; the others leave the field's own (template) value. The colour
// also stays as the text it was sent as, which style sheets reuse.
struct ItemTextFormat {
    TextStyle style;
    QString colorText;
    // The keys that held something that can't be read.
    QStringList unreadable;

    // `base` with the readable keys written over it.
    TextFormat over(TextFormat base) const;
    // The colour as a number, or `fallback` when the key gave none.
    quint32 color(quint32 fallback = 0) const { return style.color.value_or(fallback); }

    static ItemTextFormat read(const Record& preset, const QString& prefix);
    // Makes the format the field's default over its template format and restyles its text.
    void applyTo(TextField& field) const;
};

// The text formats and the two HTML style sheets of item pages, from the item keys of
// a screen's preset: the title, subtitle, primary, secondary and date formats, the
// primary sheet (introductions) and the secondary sheet (full texts).
class ItemTextStyles {
public:
    static ItemTextStyles build(const Record& preset);

    ItemTextFormat title, subtitle, primary, secondary, date;
    StyleSheetPtr primarySheet, secondarySheet;
    // The h1..h6 factors of contents_html_headings_metric; a missing or unreadable
    // factor counts as 1.
    std::array<double, 6> headingFactors{1, 1, 1, 1, 1, 1};

    // Keys whose values could not be read (for one debug message).
    QStringList unreadable;


    // The secondary sheet with its headings in the face and spacing of `heading` and
    // its links in that format's colour (the info boxes head theirs in the block-header
    // title style).
    StyleSheetPtr secondarySheetHeadedBy(const Record& preset, const ItemTextFormat& heading) const;

private:
    StyleSheetPtr sheet(const Record& preset, const QString& prefix);
};

// Readers of preset values that leave a value out when it is missing, empty or unreadable
// (and name the key in `unreadable` when it held something).
namespace ItemKeys {
std::optional<quint32> colour(const Record& preset, const QString& key, QStringList* unreadable = nullptr);
std::optional<double> number(const Record& preset, const QString& key, QStringList* unreadable = nullptr);
} // namespace ItemKeys
