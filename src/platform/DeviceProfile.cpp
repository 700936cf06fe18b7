#include "platform/DeviceProfile.h"

#include <cmath>

double DeviceProfile::diagonalInches() const
{
    return std::hypot(static_cast<double>(widthPx), static_cast<double>(heightPx)) / (dpi > 0 ? dpi : 160.0);
}

namespace DeviceProfiles {

namespace {
DeviceProfile make(const char* id)
{
    DeviceProfile p;
    p.id = QString::fromLatin1(id);
    if (p.id == QLatin1String("android-phone")) {
        p.os = QStringLiteral("Android");
        p.osVersion = QStringLiteral("13");
        p.apiLevel = 33;
        p.widthPx = 1080;
        p.heightPx = 2340;
        p.dpi = 420;
        p.density = 2.625;
        p.statusBarPx = 63;
        p.cutoutTopPx = 63;
        p.yearClass = 2019;
        p.deviceName = QStringLiteral("Selvor Phone");
        p.brand = QStringLiteral("selvor");
        p.manufacturer = QStringLiteral("Selvor Devices");
        p.deviceCode = QStringLiteral("svphone");
        p.model = QStringLiteral("SV-P1");
        p.product = QStringLiteral("svphone_eea");
    } else if (p.id == QLatin1String("android-tablet")) {
        p.os = QStringLiteral("Android");
        p.osVersion = QStringLiteral("12");
        p.apiLevel = 31;
        p.widthPx = 1600;
        p.heightPx = 2560;
        p.dpi = 320;
        p.density = 2;
        p.statusBarPx = 48;
        p.cutoutTopPx = 0;
        p.yearClass = 2018;
        p.hasVibrator = false;
        p.deviceName = QStringLiteral("Selvor Tab");
        p.brand = QStringLiteral("selvor");
        p.manufacturer = QStringLiteral("Selvor Devices");
        p.deviceCode = QStringLiteral("svtab");
        p.model = QStringLiteral("SV-T10");
        p.product = QStringLiteral("svtab_eea");
    } else if (p.id == QLatin1String("ios-phone")) {
        p.os = QStringLiteral("iOS");
        p.osVersion = QStringLiteral("16.4");
        p.widthPx = 1170;
        p.heightPx = 2532;
        p.dpi = 460;
        p.density = 3;
        p.statusBarPx = 141;
        p.cutoutTopPx = 141;
        p.yearClass = 2020;
        p.deviceName = QStringLiteral("iPhone");
        p.brand = QStringLiteral("Apple");
        p.manufacturer = QStringLiteral("Apple");
        p.deviceCode = QStringLiteral("iPhone13,2");
        p.model = QStringLiteral("iPhone");
        p.product = QStringLiteral("iPhone13,2");
    } else if (p.id == QLatin1String("ios-tablet")) {
        p.os = QStringLiteral("iOS");
        p.osVersion = QStringLiteral("16.4");
        p.widthPx = 1620;
        p.heightPx = 2160;
        p.dpi = 264;
        p.density = 2;
        p.statusBarPx = 40;
        p.cutoutTopPx = 0;
        p.yearClass = 2019;
        p.hasVibrator = false;
        p.deviceName = QStringLiteral("iPad");
        p.brand = QStringLiteral("Apple");
        p.manufacturer = QStringLiteral("Apple");
        p.deviceCode = QStringLiteral("iPad7,11");
        p.model = QStringLiteral("iPad");
        p.product = QStringLiteral("iPad7,11");
    } else {
        p.id.clear();
    }
    return p;
}
} // namespace

QStringList names()
{
    return {QStringLiteral("android-phone"), QStringLiteral("android-tablet"), QStringLiteral("ios-phone"),
            QStringLiteral("ios-tablet")};
}

std::optional<DeviceProfile> byName(const QString& name)
{
    const QByteArray n = name.toLatin1();
    DeviceProfile p = make(n.constData());
    if (p.id.isEmpty())
        return std::nullopt;
    return p;
}

DeviceProfile defaultProfile()
{
    return make("android-phone");
}

} // namespace DeviceProfiles
