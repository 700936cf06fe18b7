/*
 * Turns five loosely typed configuration values into a ScrollBarStyle. Each number is tested on
 * its own, so one bad entry costs only its own default and is reported with the value used in its
 * place.
 */
#include "com/scrollController/ScrollBarStyle.h"

#include "runtime/Json.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The number a loose value holds, or nullopt when it holds none (missing, "", text).
std::optional<double> numberIn(const QJsonValue& v)
{
    // Blank text is sorted out before the conversion, so that an unset entry can't pass for a
    // number.
    if (v.isUndefined() || v.isNull() || Loose::text(v).trimmed().isEmpty())
        return std::nullopt;
    const double n = Loose::number(v);
    return std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
}

} // namespace

ScrollBarStyle ScrollBarStyle::fromConfig(const QJsonValue& thickness, const QJsonValue& cornerRadius,
                                          const QJsonValue& sideMargin, const QJsonValue& color,
                                          const QJsonValue& opacity, const std::function<void(const QString&)>& debug)
{
    ScrollBarStyle s;
    const auto note = [&](const char* key, const QJsonValue& v, double used) {
        // The callback may be empty, and calling an empty std::function throws.
        if (debug)
            debug(QStringLiteral("scroll bars: %1 \"%2\" can't be used, %3 instead")
                      .arg(QLatin1String(key), Loose::text(v), QString::number(used)));
    };
    // `positive`: the value must be above 0 (it sizes or shows the bar); otherwise 0 is fine.
    const auto read = [&](const char* key, const QJsonValue& v, double& field, bool positive) {
        // Until it is assigned, `field` still holds the default, which is why the note can report
        // it as the value used. A thickness of 0 keeps 10, while a side margin of 0 is taken.
        const auto n = numberIn(v);
        if (n && (positive ? *n > 0 : *n >= 0))
            field = *n;
        else
            note(key, v, field);
    };
    read("scrollbar_thickness", thickness, s.thickness, true);
    read("scrollbar_corner_radius", cornerRadius, s.cornerRadius, false);
    read("scrollbar_side_margin", sideMargin, s.sideMargin, false);
    read("scrollbar_opacity", opacity, s.alpha, true);
    // Capped after reading, so 3 becomes 1 without a note.
    s.alpha = std::min(s.alpha, 1.0);
    if (const auto c = Loose::colour(color))
        s.color = *c;
    else if (debug)
        debug(QStringLiteral("scroll bars: scrollbar_color \"%1\" can't be used, black instead").arg(Loose::text(color)));
    return s;
}
