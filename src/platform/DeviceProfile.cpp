/*
 * Holds a fixed table of simulated devices and builds a full profile from a row on request, by
 * name or as the default. The table stores plain literals, and conversion to QString waits until a
 * profile is asked for.
 */
#include "platform/DeviceProfile.h"

#include <cmath>

double DeviceProfile::diagonalInches() const
{
    // For 1080 x 2340 at 420 dpi the diagonal is about 2577 pixels, or 6.1 inches. A dpi of zero
    // or less counts as 160, which avoids dividing by zero.
    return std::hypot(static_cast<double>(widthPx), static_cast<double>(heightPx)) / (dpi > 0 ? dpi : 160.0);
}

namespace DeviceProfiles {

namespace {
// Rows are filled by position, so a field added or moved here needs the same change in every row.
struct Row {
    const char* id;
    const char* os;
    const char* osVersion;
    int apiLevel;
    int widthPx, heightPx;
    double dpi, density;
    int statusBarPx, cutoutTopPx;
    int yearClass;
    bool hasVibrator;
    const char *deviceName, *brand, *manufacturer, *deviceCode, *model, *product;
};

// The first row is the default profile.
constexpr Row kProfiles[] = {
    {"android-phone", "Android", "13", 33, 1080, 2340, 420, 2.625, 63, 63, 2019, true, "Selvor Phone", "selvor",
     "Selvor Devices", "svphone", "SV-P1", "svphone_eea"},
    {"android-tablet", "Android", "12", 31, 1600, 2560, 320, 2, 48, 0, 2018, false, "Selvor Tab", "selvor",
     "Selvor Devices", "svtab", "SV-T10", "svtab_eea"},
    {"ios-phone", "iOS", "16.4", 0, 1170, 2532, 460, 3, 141, 141, 2020, true, "iPhone", "Apple", "Apple",
     "iPhone13,2", "iPhone", "iPhone13,2"},
    {"ios-tablet", "iOS", "16.4", 0, 1620, 2160, 264, 2, 40, 0, 2019, false, "iPad", "Apple", "Apple", "iPad7,11",
     "iPad", "iPad7,11"},
};

DeviceProfile fromRow(const Row& r)
{
    // Reads one byte per character, so the table's texts must stay within Latin-1.
    const auto s = [](const char* t) { return QString::fromLatin1(t); };
    DeviceProfile p;
    p.id = s(r.id);
    p.os = s(r.os);
    p.osVersion = s(r.osVersion);
    p.apiLevel = r.apiLevel;
    p.widthPx = r.widthPx;
    p.heightPx = r.heightPx;
    p.dpi = r.dpi;
    p.density = r.density;
    p.statusBarPx = r.statusBarPx;
    p.cutoutTopPx = r.cutoutTopPx;
    p.yearClass = r.yearClass;
    p.hasVibrator = r.hasVibrator;
    p.deviceName = s(r.deviceName);
    p.brand = s(r.brand);
    p.manufacturer = s(r.manufacturer);
    p.deviceCode = s(r.deviceCode);
    p.model = s(r.model);
    p.product = s(r.product);
    return p;
}
} // namespace

QStringList names()
{
    QStringList out;
    for (const Row& r : kProfiles)
        out << QString::fromLatin1(r.id);
    return out;
}

// The match is exact, including case; an unknown name gives nullopt and the caller picks the
// fallback.
std::optional<DeviceProfile> byName(const QString& name)
{
    for (const Row& r : kProfiles)
        if (name == QLatin1String(r.id))
            return fromRow(r);
    return std::nullopt;
}

DeviceProfile defaultProfile()
{
    return fromRow(kProfiles[0]);
}

} // namespace DeviceProfiles
