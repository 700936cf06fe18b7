/*
 * Turns the flat text keys of a preset into text formats for plain fields and style sheets for
 * HTML texts. Each value is optional: an empty key stays unset, while one that holds something
 * unreadable is also unset but has its name collected in `unreadable`. build() reads the formats
 * and heading factors first, because sheet() takes heading, link and list styles from them. A
 * sheet therefore mixes its own body keys with values of the title and primary formats.
 */
#include "views/items/ItemTextStyles.h"

#include "display/TextField.h"
#include "views/elements/ElementHtmlStyleSheet.h"

#include <cmath>

namespace ItemKeys {

std::optional<quint32> colour(const Record& preset, const QString& key, QStringList* unreadable)
{
    // An empty key is a normal case and isn't reported; only a value that is present and fails to
    // parse is added to the list, if the caller passed one.
    if (preset.isEmpty(key))
        return std::nullopt;
    const std::optional<quint32> c = Loose::colour(preset.value(key));
    if (!c && unreadable)
        unreadable->append(key);
    return c;
}

std::optional<double> number(const Record& preset, const QString& key, QStringList* unreadable)
{
    if (preset.isEmpty(key))
        return std::nullopt;
    const double n = Loose::number(preset.value(key));
    // Rejects infinities as well as NaN, so callers can calculate with the result without checking
    // again.
    if (!std::isfinite(n)) {
        if (unreadable)
            unreadable->append(key);
        return std::nullopt;
    }
    return n;
}

} // namespace ItemKeys

// The base is taken by value, so the caller's own format stays unchanged.
TextFormat ItemTextFormat::over(TextFormat base) const
{
    style.applyTo(base);
    return base;
}

ItemTextFormat ItemTextFormat::read(const Record& preset, const QString& prefix)
{
    ItemTextFormat f;
    const QString colourKey = prefix + QStringLiteral("_font_color");
    f.style.color = ItemKeys::colour(preset, colourKey, &f.unreadable);
    // The raw text is kept even when it didn't parse as a colour.
    if (!preset.isEmpty(colourKey))
        f.colorText = preset.str(colourKey);
    if (const QString font = preset.str(prefix + QStringLiteral("_font_type")); !font.isEmpty())
        f.style.font = font;
    f.style.size = ItemKeys::number(preset, prefix + QStringLiteral("_font_size"), &f.unreadable);
    // A size of 0 or below is a finite number and passes number(), so it is caught here, reported
    // and dropped. Leading and letter spacing have no such limit and may be negative.
    if (f.style.size && *f.style.size <= 0) {
        f.unreadable.append(prefix + QStringLiteral("_font_size"));
        f.style.size.reset();
    }
    f.style.leading = ItemKeys::number(preset, prefix + QStringLiteral("_font_leading"), &f.unreadable);
    f.style.letterSpacing = ItemKeys::number(preset, prefix + QStringLiteral("_font_spacing"), &f.unreadable);
    return f;
}

void ItemTextFormat::applyTo(TextField& field) const
{
    // Starts from the field's default format, not its current one, so applying a second format
    // doesn't build on the first.
    field.setTextFormat(over(field.defaultTextFormat()));
}

ItemTextStyles ItemTextStyles::build(const Record& preset)
{
    ItemTextStyles s;
    s.title = ItemTextFormat::read(preset, QStringLiteral("item_title"));
    s.subtitle = ItemTextFormat::read(preset, QStringLiteral("item_subtitle"));
    s.primary = ItemTextFormat::read(preset, QStringLiteral("item_primary"));
    s.secondary = ItemTextFormat::read(preset, QStringLiteral("item_secondary"));
    s.date = ItemTextFormat::read(preset, QStringLiteral("item_date"));
    for (const ItemTextFormat* f : {&s.title, &s.subtitle, &s.primary, &s.secondary, &s.date})
        s.unreadable += f->unreadable;
    bool badFactor = false;
    s.headingFactors =
        ElementHtmlStyleSheet::headingFactors(preset.value(QStringLiteral("contents_html_headings_metric")), &badFactor);
    if (badFactor)
        s.unreadable.append(QStringLiteral("contents_html_headings_metric"));
    // Both sheets need the formats and factors read above. They also append to `unreadable`
    // themselves, and a bad shared key such as contents_html_headings_color is reported by each,
    // which is why duplicates are removed afterwards.
    s.primarySheet = s.sheet(preset, QStringLiteral("item_html_primary"));
    s.secondarySheet = s.sheet(preset, QStringLiteral("item_html_secondary"));
    s.unreadable.removeDuplicates();
    return s;
}

StyleSheetPtr ItemTextStyles::secondarySheetHeadedBy(const Record& preset, const ItemTextFormat& heading) const
{
    // Works on a copy, so this object keeps its title and its list of unreadable keys. The
    // replaced title changes the headings' font and letter spacing and the colour of links; sizes
    // still come from the secondary body.
    ItemTextStyles headed = *this;
    headed.title = heading;
    return headed.sheet(preset, QStringLiteral("item_html_secondary"));
}

StyleSheetPtr ItemTextStyles::sheet(const Record& preset, const QString& prefix)
{
    TextStyle body;
    body.color = ItemKeys::colour(preset, prefix + QStringLiteral("_font_color"), &unreadable);
    if (const QString font = preset.str(prefix + QStringLiteral("_font_type")); !font.isEmpty())
        body.font = font;
    body.size = ItemKeys::number(preset, prefix + QStringLiteral("_font_size"), &unreadable);
    if (body.size && *body.size <= 0) {
        unreadable.append(prefix + QStringLiteral("_font_size"));
        body.size.reset();
    }
    body.leading = ItemKeys::number(preset, prefix + QStringLiteral("_font_leading"), &unreadable);
    body.letterSpacing = ItemKeys::number(preset, prefix + QStringLiteral("_font_spacing"), &unreadable);
    const QString alignKey = prefix + QStringLiteral("_text_align");
    if (!preset.isEmpty(alignKey)) {
        body.align = textAlignFromName(preset.str(alignKey));
        // An alignment name that isn't recognised leaves the alignment unset and is reported.
        if (!body.align)
            unreadable.append(alignKey);
    }

    auto sheet = std::make_shared<StyleSheet>();
    sheet->setStyle(QStringLiteral("body"), body);

    const std::optional<quint32> headings =
        ItemKeys::colour(preset, QStringLiteral("contents_html_headings_color"), &unreadable);
    // Index 0 is h1 and index 5 is h6. Headings take font and spacing from the title format, but
    // alignment and size basis from this sheet's body; without a body size their size stays unset.
    for (int i = 0; i < 6; ++i) {
        TextStyle h;
        h.font = title.style.font;
        h.letterSpacing = title.style.letterSpacing;
        h.align = body.align;
        h.color = headings;
        if (body.size)
            h.size = ElementHtmlStyleSheet::headingSize(*body.size, headingFactors[size_t(i)]);
        sheet->setStyle(QStringLiteral("h%1").arg(i + 1), h);
    }

    TextStyle a;
    // Links are coloured like the title, not like the text around them.
    a.color = title.style.color;
    sheet->setStyle(QStringLiteral("a"), a);

    TextStyle strong;
    if (const QString bold = preset.str(QStringLiteral("contents_html_bold_font_type")); !bold.isEmpty())
        strong.font = bold;
    strong.color = body.color;
    // Inline display keeps bold words running within their line.
    strong.display = TextDisplay::Inline;
    sheet->setStyle(QStringLiteral("strong"), strong);

    // Paragraphs of the server's texts stand apart by half a line.
    if (body.size) {
        // A body size of 14 gives a margin of 7, and 15 gives 7.5, rounded to 8. Without a body
        // size there is no "p" rule at all.
        TextStyle para;
        para.bottomMargin = std::round(*body.size * 0.5);
        sheet->setStyle(QStringLiteral("p"), para);
    }

    TextStyle ul;
    ul.size = body.size;
    // Lists take the primary format's colour in the secondary sheet too, and stay left-aligned
    // even when the body is centred.
    ul.color = primary.style.color;
    ul.align = TextAlign::Left;
    sheet->setStyle(QStringLiteral("ul"), ul);
    return sheet;
}
