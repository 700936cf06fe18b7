#pragma once

#include "platform/Platform.h"
#include "platform/QtHttp.h"

#include <QUrl>

class QWidget;
class DesktopToasts;
class DesktopAlerts;
class DesktopSounds;
class DesktopLocalNotifications;
class CodeScanner;
class DesktopWebView;

struct DesktopPlatformOptions {
    QString dataDir;                 // settings, device id, caches
    DeviceProfile profile = DeviceProfiles::defaultProfile();
    QUrl server;                     // for reachability
    QString analyticsLog;            // JSON lines of analytics records; empty: none
    QString packageRoot;             // folder of "app:/" files besides the resources
    QString locationFile;            // an NMEA recording replayed as the position; empty: the system's source
    LocationAuthorisation::Status locationPermission = LocationAuthorisation::Status::NotDetermined;
    QString scanImage;               // the scanner reads this image instead of the camera
    QSize stageSize;                 // stage pixels, for the web view's own host when headless
    bool webView = true;             // Qt WebEngine (call DesktopWebView::prepareProcess first)
    bool systemBrowser = true;       // outside addresses to the desktop; off: only logged (headless)
};

// The desktop set, with typed access to the parts the shell and the demo drive.
struct DesktopPlatform {
    Platform platform;
    QtAppState* appState = nullptr;
    DesktopToasts* toasts = nullptr;
    DesktopAlerts* alerts = nullptr;
    DesktopSounds* sounds = nullptr;
    StandInPush* push = nullptr;
    DesktopLocalNotifications* localNotifications = nullptr;
    CodeScanner* scanner = nullptr;
    // Why the scan image could not be read ("" when it could, or none was given).
    QString scanImageProblem;
    StandInTracking* tracking = nullptr;
    StandInLocationAuthorisation* locationAuthorisation = nullptr;
    RecordingAnalytics* analytics = nullptr;
    DesktopWebView* webView = nullptr;

    // The window that stands in for the phone: its keys and state become the app
    // state events, toasts and alerts are drawn over it, and the web view lies in
    // its native-view layer.
    void attachWindow(QWidget* window);
};

// Build before the app runs (the secure store probes the keyring once). A location
// file that can't be replayed leaves the device without a position, with the reason
// in `why`.
DesktopPlatform makeDesktopPlatform(Scheduler& scheduler, const DesktopPlatformOptions& options,
                                    QString* why = nullptr);
