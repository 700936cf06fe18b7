#include "platform/desktop/DesktopPlatform.h"

#include "platform/ImageLoader.h"
#include "platform/KeychainSecureStore.h"
#include "platform/SettingsStore.h"
#include "platform/desktop/DesktopDialogs.h"
#include "platform/desktop/DesktopSounds.h"

#include <QDir>
#include <QWidget>
#include <QWindow>

namespace {
template <typename T, typename Base, typename... Args>
T* install(std::unique_ptr<Base>& slot, Args&&... args)
{
    auto p = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = p.get();
    slot = std::move(p);
    return raw;
}
} // namespace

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
}

DesktopPlatform makeDesktopPlatform(Scheduler& scheduler, const DesktopPlatformOptions& options)
{
    DesktopPlatform d;
    Platform& p = d.platform;
    const QDir data(options.dataDir);
    QDir().mkpath(options.dataDir);

    auto* http = install<QtHttpTransport>(p.http);
    ImageLoader::Options io;
    io.diskCacheDir = data.filePath(QStringLiteral("cache/images"));
    io.packageRoot = options.packageRoot;
    install<ImageLoader>(p.images, *http, io);
    install<SettingsStore>(p.store, options.dataDir);
    install<KeychainSecureStore>(p.secrets, options.dataDir);
    install<ProfileDeviceInfo>(p.device, options.profile, DeviceIds::forDataFolder(options.dataDir));
    d.appState = install<QtAppState>(p.appState);
    install<SystemReachability>(p.reachability, options.server);
    install<SystemUrlOpener>(p.urls);
    d.toasts = install<DesktopToasts>(p.toasts);
    d.alerts = install<DesktopAlerts>(p.alerts);
    install<RecordingHaptics>(p.haptics, options.profile.hasVibrator);
    d.sounds = install<DesktopSounds>(p.sounds, data.filePath(QStringLiteral("cache/sounds")));
    install<DesktopShareSheet>(p.share, *d.toasts);
    d.tracking = install<StandInTracking>(p.tracking, scheduler, options.profile.os == QLatin1String("iOS"));
    d.push = install<StandInPush>(p.push, scheduler);
    d.localNotifications = install<StandInLocalNotifications>(p.localNotifications, scheduler);
    DesktopToasts* toasts = d.toasts;
    d.localNotifications->setPresenter([toasts](const LocalNotification& n) {
        toasts->showToast(n.title.isEmpty() ? n.body : n.title + QStringLiteral(" ") + n.body, 3);
    });
    d.analytics = install<RecordingAnalytics>(p.analytics, options.analyticsLog);
    return d;
}
