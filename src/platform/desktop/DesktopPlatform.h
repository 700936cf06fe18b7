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

struct DesktopPlatformOptions {
    QString dataDir;                 // settings, device id, caches
    DeviceProfile profile = DeviceProfiles::defaultProfile();
    QUrl server;                     // for reachability
    QString analyticsLog;            // JSON lines of analytics records; empty: none
    QString packageRoot;             // folder of "app:/" files besides the resources
    QString scanImage;               // the scanner reads this image instead of the camera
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
    StandInTracking* tracking = nullptr;
    RecordingAnalytics* analytics = nullptr;

    // The window that stands in for the phone: its keys and state become the app
    // state events, and toasts and alerts are drawn over it.
    void attachWindow(QWidget* window);
};

// Build before the app runs (the secure store probes the keyring once). `problem`
// gets what could not be set up as asked (an unreadable scan image, say).
DesktopPlatform makeDesktopPlatform(Scheduler& scheduler, const DesktopPlatformOptions& options,
                                    QString* problem = nullptr);
