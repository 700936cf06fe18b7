#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The device the desktop build simulates (--device). The operating-system name
// decides platform behaviour ("Android" or "iOS"); the pixel size and density
// decide phone or tablet the way a real device would.
struct DeviceProfile {
    QString id;           // "android-phone", ...
    QString os;           // "Android" or "iOS"
    QString osVersion;    // "13", "16.4"
    int apiLevel = 0;     // Android API level; 0 on iOS
    int widthPx = 0;      // portrait
    int heightPx = 0;
    double dpi = 160;     // physical pixels per inch
    double density = 1;   // pixels per density-independent pixel
    int statusBarPx = 0;
    int cutoutTopPx = 0;  // display cut-out inset at the top
    int yearClass = 0;
    bool hasVibrator = true;
    QString deviceName, brand, manufacturer, deviceCode, model, product;

    double diagonalInches() const;
    QSize sizePx() const { return {widthPx, heightPx}; }
};

namespace DeviceProfiles {
QStringList names();
std::optional<DeviceProfile> byName(const QString& name);
DeviceProfile defaultProfile(); // android-phone
} // namespace DeviceProfiles
