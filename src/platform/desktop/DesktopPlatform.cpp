#include "platform/desktop/DesktopPlatform.h"

#include "platform/ImageLoader.h"
#include "platform/KeychainSecureStore.h"
#include "platform/NmeaRecording.h"
#include "platform/SettingsStore.h"
#include "platform/desktop/DesktopDialogs.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/desktop/DesktopSounds.h"
#include "platform/desktop/DesktopModules.h"
#include "platform/desktop/StageWindow.h"

#include <QDir>
#include <QWidget>
#include <QWindow>

void DesktopPlatform::attachWindow(QWidget* window)
{
    if (!window)
        return;
    window->winId(); // makes the native window, so its handle exists
    if (appState)
        appState->attach(window->windowHandle());
    if (toasts)
        toasts->setHost(window);
    if (alerts)
        alerts->setHost(window);
    // The cast gives null for a window that is not a StageWindow, and the web view is then
    // attached to no window.
    if (webView)
        webView->attach(qobject_cast<StageWindow*>(window));
}

DesktopPlatform makeDesktopPlatform(Scheduler& scheduler, const DesktopPlatformOptions& options, QString* why)
{
    DesktopPlatform d;
    Platform& p = d.platform;
    const QDir data(options.dataDir);
    QDir().mkpath(options.dataDir);

    // Made before the image loader, which is given a reference to it.
    auto* http = Platform::install<QtHttpTransport>(p.http);
    ImageLoader::Options io;
    io.diskCacheDir = data.filePath(QStringLiteral("cache/images"));
    io.packageRoot = options.packageRoot;
    // The memory cache is sized from the stage, or from the profile's screen when no stage size is
    // set.
    io.memoryCacheBytes =
        ImageLoader::screensOfPixels(options.stageSize.isEmpty() ? options.profile.sizePx() : options.stageSize);
    Platform::install<ImageLoader>(p.images, *http, io);
    Platform::install<SettingsStore>(p.store, options.dataDir);
    Platform::install<KeychainSecureStore>(p.secrets, options.dataDir);
    Platform::install<ProfileDeviceInfo>(p.device, options.profile, DeviceIds::forDataFolder(options.dataDir));
    d.appState = Platform::install<QtAppState>(p.appState);
    Platform::install<SystemReachability>(p.reachability, options.server);
    // The two branches have different pointer types, so one is cast to the shared base for the
    // conditional to compile.
    UrlOpener* urls = options.systemBrowser ? static_cast<UrlOpener*>(Platform::install<SystemUrlOpener>(p.urls))
                                            : Platform::install<LoggingUrlOpener>(p.urls);
    d.toasts = Platform::install<DesktopToasts>(p.toasts);
    d.alerts = Platform::install<DesktopAlerts>(p.alerts);
    Platform::install<RecordingHaptics>(p.haptics, options.profile.hasVibrator);
    d.sounds = Platform::install<DesktopSounds>(p.sounds, data.filePath(QStringLiteral("cache/sounds")));
    Platform::install<DesktopShareSheet>(p.share, *d.toasts);
    d.tracking = Platform::install<StandInTracking>(p.tracking, scheduler, options.profile.os == QLatin1String("iOS"));
    d.locationAuthorisation = Platform::install<StandInLocationAuthorisation>(p.locationAuthorisation, scheduler,
                                                                              options.locationPermission);
    // Positions come from the location module, loaded when the app first asks for one.
    if (!options.locationFile.isEmpty()) {
        QString reason;
        std::optional<QByteArray> nmea = NmeaRecording::read(options.locationFile, &reason);
        // Written only on failure, so a caller that passes a string should start with it empty.
        if (!nmea && why)
            *why = QStringLiteral("%1: %2").arg(options.locationFile, reason);
        // An unreadable recording becomes an empty replay, which reports itself unavailable; the
        // system's source is not used in its place.
        p.location = LazyPositionSource::replay(scheduler, nmea.value_or(QByteArray()));
    } else {
        p.location = LazyPositionSource::system(scheduler);
    }
    d.push = Platform::install<StandInPush>(p.push, scheduler);
    // The lambda below copies this pointer rather than capturing d, a local that is gone once this
    // function returns.
    DesktopToasts* toasts = d.toasts;
    d.localNotifications = Platform::install<DesktopLocalNotifications>(
        p.localNotifications, scheduler, [toasts](const LocalNotification& n) {
            // Title "A" with body "B" shows "A B" for three seconds; without a title the body
            // stands alone.
            toasts->showToast(n.title.isEmpty() ? n.body : n.title + QStringLiteral(" ") + n.body, 3);
        });
    std::unique_ptr<FrameSource> frames;
    if (!options.scanImage.isEmpty()) {
        QString reason;
        // Unlike a bad recording, a still image that can't be read gives way to the camera, with
        // the reason kept in scanImageProblem.
        frames = StillFrames::fromFile(scheduler, options.scanImage, &reason);
        if (!frames)
            d.scanImageProblem = QStringLiteral("%1: %2").arg(options.scanImage, reason);
    }
    if (!frames)
        frames = std::make_unique<LazyCameraFrames>();
    d.scanner = Platform::install<CodeScanner>(p.scanner, scheduler, std::move(frames), lazyCodeReaders());
    d.analytics = Platform::install<RecordingAnalytics>(p.analytics, options.analyticsLog);
    Platform::install<LazyVideoService>(p.video);
    if (options.webView) {
        DesktopWebViewOptions wo;
        wo.stageSize = options.stageSize.isEmpty() ? options.profile.sizePx() : options.stageSize;
        wo.density = options.profile.density;
        wo.storageDir = data.filePath(QStringLiteral("webview"));
        // Takes the opener chosen above, so pages and the rest of the app share one. This runs
        // only when the options ask for a web view, which is why attachWindow tests the pointer.
        d.webView = Platform::install<LazyWebView>(p.webView, urls, wo);
    }
    return d;
}
