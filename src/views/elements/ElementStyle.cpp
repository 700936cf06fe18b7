/*
 * Chooses style values from two records and reads them into typed results. The rules pick a raw
 * JSON value, colour() and number() turn it into an optional, and textFormat() chains both to lay
 * the found values over a base format, which applyFormat() then puts on a field. The two records
 * are only read here.
 */
#include "views/elements/ElementStyle.h"

#include "display/TextField.h"

#include <cmath>

namespace {

bool isSet(const QJsonValue& v)
{
    return !v.isUndefined() && !v.isNull() && !Loose::isEmpty(v);
}

} // namespace

QJsonValue ElementStyle::ruleA(const QString& key) const
{
    const QJsonValue own = aspect_.value(key);
    return isSet(own) ? own : preset_.value(key);
}

QJsonValue ElementStyle::ruleB(const QString& key, const QString& presetKey) const
{
    const QJsonValue own = aspect_.value(key);
    // An element's own value is ignored while the custom colour switch is off, even when it is
    // set.
    if (customColours() && isSet(own))
        return own;
    return preset_.value(presetKey.isEmpty() ? key : presetKey);
}

std::optional<quint32> ElementStyle::colour(const QJsonValue& v)
{
    if (!isSet(v))
        return std::nullopt;
    return Loose::colour(v);
}

std::optional<double> ElementStyle::number(const QJsonValue& v)
{
    if (!isSet(v))
        return std::nullopt;
    const double n = Loose::number(v);
    // NaN and infinity count as unreadable, so callers never compute with them.
    return std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
}

TextFormat ElementStyle::textFormat(const QString& prefix, TextFormat base) const
{
    if (const auto c = colour(ruleA(prefix + QStringLiteral("_font_color"))))
        base.color = *c;
    const QJsonValue face = ruleA(prefix + QStringLiteral("_font_type"));
    if (isSet(face))
        base.font = Loose::text(face);
    // A size must be above zero to replace the base's, while leading and spacing may be zero or
    // negative.
    if (const auto size = number(ruleA(prefix + QStringLiteral("_font_size"))); size && *size > 0)
        base.size = *size;
    if (const auto leading = number(ruleA(prefix + QStringLiteral("_font_leading"))))
        base.leading = *leading;
    if (const auto spacing = number(ruleA(prefix + QStringLiteral("_font_spacing"))))
        base.letterSpacing = *spacing;
    return base;
}

void ElementStyle::applyFormat(TextField& field, const TextFormat& format)
{
    field.setDefaultTextFormat(format);
    field.setTextFormat(format);
}
