/*
 * Builds the style sheet in one pass: the group's values are read first through a local Reader,
 * then each selector's TextStyle is filled from them and handed to the sheet. The Reader turns
 * loose JSON values into optionals, so an unset value is silently absent, while a colour, number
 * or alignment that can't be read is absent and reported. The group's size feeds body, the
 * headings and ul, and its colour feeds body and strong, so a change to either reading reaches
 * several tags.
 */
#include "views/elements/ElementHtmlStyleSheet.h"

#include <QStringList>

#include <cmath>
#include <optional>

namespace {

// The two Qt states are ruled out first, so the loose test decides only about values of a real
// JSON type.
bool isSet(const QJsonValue& v)
{
    return !v.isUndefined() && !v.isNull() && !Loose::isEmpty(v);
}

// Keeps references to the style and the callback, so it must not outlive the arguments of build().
class Reader {
public:
    Reader(const ElementStyle& style, const ElementHtmlStyleSheet::DebugFn& debug) : style_(style), debug_(debug) {}

    // A key by rule A (element first), or the preset's alone.
    QJsonValue element(const QString& key) const { return style_.ruleA(key); }
    QJsonValue preset(const QString& key) const { return style_.preset().value(key); }

    std::optional<quint32> colour(const QString& key, const QJsonValue& v) const
    {
        if (!isSet(v))
            return std::nullopt;
        const auto c = ElementStyle::colour(v);
        if (!c)
            bad(key, v);
        return c;
    }
    // With `positive`, zero and negative numbers are reported and dropped like unreadable ones: -2
    // is refused as a font size but accepted as letter spacing.
    std::optional<double> number(const QString& key, const QJsonValue& v, bool positive) const
    {
        if (!isSet(v))
            return std::nullopt;
        const auto n = ElementStyle::number(v);
        if (!n || (positive && *n <= 0)) {
            bad(key, v);
            return std::nullopt;
        }
        return n;
    }
    std::optional<TextAlign> align(const QString& key, const QJsonValue& v) const
    {
        if (!isSet(v))
            return std::nullopt;
        const auto a = textAlignFromName(Loose::text(v));
        if (!a)
            bad(key, v);
        return a;
    }
    std::optional<QString> face(const QJsonValue& v) const
    {
        // Names the text layer looks up among the embedded faces (unknown ones fall back there).
        return isSet(v) ? std::optional<QString>(Loose::text(v)) : std::nullopt;
    }
    void bad(const QString& key, const QJsonValue& v) const
    {
        // The callback is optional in build(), and calling an empty std::function would throw.
        if (debug_)
            debug_(QStringLiteral("element style: %1 \"%2\" can't be read, left out").arg(key, Loose::text(v)));
    }

private:
    const ElementStyle& style_;
    const ElementHtmlStyleSheet::DebugFn& debug_;
};

} // namespace

namespace ElementHtmlStyleSheet {

StyleSheet build(const ElementStyle& style, const TextFormat& title, const TextFormat& fieldFormat, const DebugFn& debug,
                 const QString& group)
{
    const Reader r(style, debug);
    // The suffixes carry no leading underscore, so the group prefix has to end in one:
    // "element_html_primary_" and "font_size" give "element_html_primary_font_size".
    const auto key = [&group](const char* suffix) { return group + QLatin1String(suffix); };

    const std::optional<QString> face = r.face(r.element(key("font_type")));
    const std::optional<double> size = r.number(key("font_size"), r.element(key("font_size")), true);
    const std::optional<double> leading = r.number(key("font_leading"), r.element(key("font_leading")), false);
    const std::optional<double> spacing = r.number(key("font_spacing"), r.element(key("font_spacing")), false);
    const std::optional<quint32> colour = r.colour(key("font_color"), r.element(key("font_color")));
    const std::optional<TextAlign> align = r.align(key("text_align"), r.element(key("text_align")));

    StyleSheet sheet;
    TextStyle body;
    // Empty optionals are passed on as they are, which leaves the property unset in the style.
    body.color = colour;
    body.font = face;
    body.size = size;
    body.align = align;
    body.leading = leading;
    body.letterSpacing = spacing;
    sheet.setStyle(QStringLiteral("body"), body);

    // The heading factors, h1 first; one that can't be read keeps the body's size.
    const QJsonValue metric = r.preset(QStringLiteral("contents_html_headings_metric"));
    std::optional<double> factors[6];
    if (isSet(metric)) {
        const QStringList parts = Loose::text(metric).split(QLatin1Char(','));
        // A wrong count or a bad entry is reported once for the whole list, yet the good entries
        // still count: "2,1.5,x,1" sets h1, h2 and h4 and leaves h3, h5 and h6 without a factor.
        // Entries after the sixth are ignored.
        bool readable = parts.size() == 6;
        for (int i = 0; i < 6 && i < parts.size(); ++i) {
            bool ok = false;
            const double f = parts.at(i).trimmed().toDouble(&ok);
            if (ok && std::isfinite(f) && f > 0)
                factors[i] = f;
            else
                readable = false;
        }
        if (!readable)
            r.bad(QStringLiteral("contents_html_headings_metric"), metric);
    }
    const std::optional<quint32> headingColour =
        r.colour(QStringLiteral("contents_html_headings_color"), r.preset(QStringLiteral("contents_html_headings_color")));
    // The fallback serves the headings only; body and ul keep their size unset when the group has
    // none.
    const double S = size.value_or(fieldFormat.size);
    for (int level = 1; level <= 6; ++level) {
        TextStyle h;
        h.font = title.font;
        h.letterSpacing = title.letterSpacing;
        h.align = align;
        h.color = headingColour;
        // A size of 15 with factor 1.5 gives 22.5 and becomes 23. The lower bound of 1 matters for
        // tiny factors: 10 times 0.04 would otherwise round to 0.
        if (const std::optional<double> factor = factors[level - 1])
            h.size = std::max(1.0, std::floor(S * *factor + 0.5));
        sheet.setStyle(QStringLiteral("h") + QString::number(level), h);
    }

    TextStyle a;
    a.color = r.colour(QStringLiteral("element_title_font_color"), r.element(QStringLiteral("element_title_font_color")));
    sheet.setStyle(QStringLiteral("a"), a);

    TextStyle strong;
    strong.font = r.face(r.preset(QStringLiteral("contents_html_bold_font_type")));
    // With a face set, the weight is left to that face and the bold property stays untouched.
    if (!strong.font)
        strong.bold = true; // without a face of its own it still stands out
    strong.color = colour;
    strong.display = TextDisplay::Inline;
    sheet.setStyle(QStringLiteral("strong"), strong);

    TextStyle ul;
    ul.size = size;
    ul.color = r.colour(QStringLiteral("element_primary_font_color"), r.element(QStringLiteral("element_primary_font_color")));
    // Fixed, so lists ignore the group's text_align, unlike body and the headings.
    ul.align = TextAlign::Left;
    sheet.setStyle(QStringLiteral("ul"), ul);
    return sheet;
}

} // namespace ElementHtmlStyleSheet
