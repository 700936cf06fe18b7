/*
 * Reads a small subset of CSS into text styles kept by selector, and lays such styles over each
 * other or over a text format. The parser strips comments, cuts the text into rules at the braces
 * and hands each declaration to a reader chosen by its property. A reader gives an empty optional
 * for a value it can't use, which leaves the style as it was. Parsing doesn't fail: what isn't
 * understood is reported through the debug callback and skipped. An unset member means the style
 * says nothing about it, so merging and applying touch only what is set.
 */
#include "display/StyleSheet.h"

#include <QRegularExpression>

#include <cmath>
#include <initializer_list>
#include <utility>

// Trims and ignores case. An unknown name gives nothing, so keep() leaves an earlier alignment
// standing.
std::optional<TextAlign> textAlignFromName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("left"))
        return TextAlign::Left;
    if (n == QLatin1String("center") || n == QLatin1String("centre"))
        return TextAlign::Center;
    if (n == QLatin1String("right"))
        return TextAlign::Right;
    if (n == QLatin1String("justify"))
        return TextAlign::Justify;
    return std::nullopt;
}

// Works member by member: size 12 and bold, merged with size 14 alone, gives size 14 and still
// bold.
void TextStyle::merge(const TextStyle& over)
{
    if (over.color)
        color = over.color;
    if (over.font)
        font = over.font;
    if (over.size)
        size = over.size;
    // Tests whether a value is present, not whether it is true: an explicit "normal" holds false
    // and does switch bold off.
    if (over.bold)
        bold = over.bold;
    if (over.italic)
        italic = over.italic;
    if (over.underline)
        underline = over.underline;
    if (over.align)
        align = over.align;
    if (over.leading)
        leading = over.leading;
    if (over.letterSpacing)
        letterSpacing = over.letterSpacing;
    if (over.leftMargin)
        leftMargin = over.leftMargin;
    if (over.bottomMargin)
        bottomMargin = over.bottomMargin;
    if (over.display)
        display = over.display;
}

// Members that aren't set leave the format's own values. `display` is not carried over, so a
// caller that heeds it must read it from the style.
void TextStyle::applyTo(TextFormat& f) const
{
    if (color)
        f.color = *color;
    if (font)
        f.font = *font;
    if (size)
        f.size = *size;
    if (bold)
        f.bold = *bold;
    if (italic)
        f.italic = *italic;
    if (underline)
        f.underline = *underline;
    if (align)
        f.align = *align;
    if (leading)
        f.leading = *leading;
    if (letterSpacing)
        f.letterSpacing = *letterSpacing;
    if (leftMargin)
        f.leftMargin = *leftMargin;
    if (bottomMargin)
        f.bottomMargin = *bottomMargin;
}

namespace {

// "12", "12px", "12.5pt", " -2 " -> the number; units are ignored, as sizes are in
// the field's own units.
std::optional<double> readLength(const QString& value)
{
    // Accepts "12.", ".5" and "+3px", but not "1e3", "50%" or "12em". Static, so the pattern is
    // built only once.
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+))\\s*(px|pt)?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    // The pattern allows digit strings of any length; one too large for a double is refused here.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Gives 0xRRGGBB without alpha. Colour names and other digit counts are refused.
std::optional<quint32> readColour(const QString& value)
{
    static const QRegularExpression re(QStringLiteral("^\\s*#([0-9a-fA-F]{6}|[0-9a-fA-F]{3})\\s*$"));
    const auto m = re.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    QString hex = m.captured(1);
    // Each short digit is doubled: "#f80" becomes "ff8800".
    if (hex.size() == 3)
        hex = QString(hex[0]) + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
    return hex.toUInt(nullptr, 16);
}

// The first family of a list, without quotes: "'standard-bold', sans-serif" -> standard-bold.
QString readFamily(const QString& value)
{
    QString first = value.section(QLatin1Char(','), 0, 0).trimmed();
    // A lone quote is both the first and the last character; the size test keeps it from passing
    // as a pair.
    if (first.size() >= 2 && (first.front() == QLatin1Char('"') || first.front() == QLatin1Char('\''))
        && first.back() == first.front())
        first = first.mid(1, first.size() - 2).trimmed();
    return first;
}

// A keyword value, any case: the meaning of the first keyword of the table it matches.
template <class T>
std::optional<T> readKeyword(const QString& value, std::initializer_list<std::pair<const char*, T>> table)
{
    // The value is lowered and the table is not, so the table's words must be written in lower
    // case.
    const QString v = value.trimmed().toLower();
    for (const auto& [word, meaning] : table)
        if (v == QLatin1String(word))
            return meaning;
    return std::nullopt;
}

std::optional<bool> readWeight(const QString& value)
{
    // Words are tried first, then whole numbers: "700" gives true, "500" gives false, and "heavy"
    // gives nothing.
    if (const auto w = readKeyword<bool>(value, {{"bold", true}, {"bolder", true}, {"normal", false}, {"lighter", false}}))
        return w;
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (ok)
        return n >= 600;
    return std::nullopt;
}

std::optional<bool> readFontStyle(const QString& value)
{
    return readKeyword<bool>(value, {{"italic", true}, {"oblique", true}, {"normal", false}});
}

// Underline is the one decoration the text fields draw; "none" takes it away.
std::optional<bool> readDecoration(const QString& value)
{
    return readKeyword<bool>(value, {{"underline", true}, {"none", false}});
}

std::optional<TextDisplay> readDisplay(const QString& value)
{
    return readKeyword<TextDisplay>(
        value, {{"inline", TextDisplay::Inline}, {"block", TextDisplay::Block}, {"none", TextDisplay::None}});
}

// Sets a member from a value that was read; a value that can't be read leaves the
// member as an earlier declaration set it.
template <class T>
bool keep(std::optional<T>& member, std::optional<T> value)
{
    // The false result travels back through declare() to parse(), which reports the declaration.
    if (!value)
        return false;
    member = std::move(value);
    return true;
}

std::optional<double> positiveLength(const QString& value)
{
    const auto v = readLength(value);
    // Zero and negative sizes count as unreadable, so "font-size: 0" keeps the size set before.
    return v && *v > 0 ? v : std::nullopt;
}

std::optional<QString> family(const QString& value)
{
    const QString f = readFamily(value);
    // An empty name, as from '' or a list starting with a comma, doesn't replace an earlier font.
    return f.isEmpty() ? std::nullopt : std::optional<QString>(f);
}

// Applies one declaration; false when the property or its value isn't understood.
bool declare(TextStyle& s, const QString& property, const QString& value)
{
    // Only the property is normalised here; each reader deals with spaces and case in its value.
    const QString p = property.trimmed().toLower();
    if (p == QLatin1String("color"))
        return keep(s.color, readColour(value));
    if (p == QLatin1String("font-family"))
        return keep(s.font, family(value));
    if (p == QLatin1String("font-size"))
        return keep(s.size, positiveLength(value));
    if (p == QLatin1String("font-weight"))
        return keep(s.bold, readWeight(value));
    if (p == QLatin1String("font-style"))
        return keep(s.italic, readFontStyle(value));
    if (p == QLatin1String("text-decoration"))
        return keep(s.underline, readDecoration(value));
    if (p == QLatin1String("text-align"))
        return keep(s.align, textAlignFromName(value));
    // Unlike the font size, leading, letter spacing and the margins may be zero or negative.
    if (p == QLatin1String("leading"))
        return keep(s.leading, readLength(value));
    if (p == QLatin1String("letter-spacing"))
        return keep(s.letterSpacing, readLength(value));
    if (p == QLatin1String("margin-left"))
        return keep(s.leftMargin, readLength(value));
    if (p == QLatin1String("margin-bottom"))
        return keep(s.bottomMargin, readLength(value));
    if (p == QLatin1String("display"))
        return keep(s.display, readDisplay(value));
    return false;
}

// A selector we can apply: a tag name or a class, either with a link state
// ("a:link", "a:hover").
bool validSelector(const QString& sel)
{
    // Refuses "p b", "p.note", "#id", "*" and the empty string, as well as link states outside the
    // four listed.
    static const QRegularExpression re(
        QStringLiteral("^\\.?[A-Za-z_][A-Za-z0-9_-]*(:(link|visited|hover|active))?$"));
    return re.match(sel).hasMatch();
}

QString withoutComments(const QString& css)
{
    QString out;
    out.reserve(css.size());
    qsizetype i = 0;
    while (i < css.size()) {
        if (css[i] == QLatin1Char('/') && i + 1 < css.size() && css[i + 1] == QLatin1Char('*')) {
            const qsizetype end = css.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment swallows the rest of the text.
            if (end < 0)
                break;
            i = end + 2;
            out += QLatin1Char(' ');
            continue;
        }
        out += css[i++];
    }
    return out;
}

} // namespace

StyleSheet StyleSheet::parse(const QString& input, const DebugFn& debug)
{
    auto report = [&](const QString& m) {
        if (debug)
            debug(QStringLiteral("style sheet: ") + m);
    };
    StyleSheet sheet;
    const QString css = withoutComments(input);
    qsizetype pos = 0;
    while (pos < css.size()) {
        const qsizetype open = css.indexOf(QLatin1Char('{'), pos);
        if (open < 0) {
            // Blank text after the last rule is normal and isn't reported.
            if (!css.mid(pos).trimmed().isEmpty())
                report(QStringLiteral("text without a rule skipped"));
            break;
        }
        // Nested blocks (@media and the like) are skipped whole.
        qsizetype close = open + 1;
        // Counts braces until the first one is matched. For "@media x { p { } }" the depth goes 1,
        // 2, 1, 0, and `close` stops one past the last brace.
        int depth = 1;
        while (close < css.size() && depth > 0) {
            if (css[close] == QLatin1Char('{'))
                ++depth;
            else if (css[close] == QLatin1Char('}'))
                --depth;
            ++close;
        }
        const QString selectorText = css.mid(pos, open - pos).trimmed();
        // Leaves out the closing brace if there was one. In "p{a}" `open` is 1 and `close` is 4,
        // so one character, "a", is taken. An unterminated rule runs to the end of the text and,
        // though reported, is still applied.
        const QString body = css.mid(open + 1, (depth == 0 ? close - 1 : close) - open - 1);
        // Moved on before the checks below, so a skipped rule can't be read again.
        pos = close;
        if (depth > 0)
            report(QStringLiteral("unterminated rule \"%1\"").arg(selectorText));
        if (selectorText.startsWith(QLatin1Char('@'))) {
            report(QStringLiteral("rule \"%1\" skipped").arg(selectorText));
            continue;
        }

        TextStyle style;
        for (const QString& decl : body.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (decl.trimmed().isEmpty())
                continue;
            // Splits at the first colon only, so later ones stay in the value. A bad declaration
            // costs only itself.
            const qsizetype colon = decl.indexOf(QLatin1Char(':'));
            if (colon < 0 || !declare(style, decl.left(colon), decl.mid(colon + 1)))
                report(QStringLiteral("declaration \"%1\" skipped").arg(decl.trimmed()));
        }
        // The body was read once, and its style goes to each selector of the list. A bad or empty
        // selector, as after a trailing comma, is reported while the others still get the style.
        for (const QString& raw : selectorText.split(QLatin1Char(','))) {
            const QString sel = raw.trimmed().toLower();
            if (!validSelector(sel)) {
                report(QStringLiteral("selector \"%1\" skipped").arg(raw.trimmed()));
                continue;
            }
            sheet.setStyle(sel, style);
        }
    }
    return sheet;
}

void StyleSheet::setStyle(const QString& selector, const TextStyle& style)
{
    // Adds to what the selector already has: "p{font-size:12}" followed by "p{color:#f00}" leaves
    // both set, and a later value wins over an earlier one.
    rules_[selector.toLower()].merge(style);
}

void StyleSheet::replaceStyle(const QString& selector, const TextStyle& style)
{
    // Drops the earlier style whole, including members that the new one leaves unset.
    rules_[selector.toLower()] = style;
}

// An unknown selector gives a default-made style and adds no rule. There is no fallback from
// "a:hover" to "a"; a caller that wants both has to merge them.
TextStyle StyleSheet::style(const QString& selector) const { return rules_.value(selector.toLower()); }
