#include "platform/Platform.h"

bool Platform::complete() const
{
    return http && images && store && secrets && device && appState && reachability && urls && toasts && alerts &&
           haptics && sounds && share && tracking && push && localNotifications && analytics;
}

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

FakePlatform makeFakePlatform(Scheduler& scheduler, const FakePlatformOptions& options)
{
    FakePlatform f;
    Platform& p = f.platform;
    f.http = install<FakeHttpTransport>(p.http, scheduler);
    f.images = install<FakeImageSource>(p.images, scheduler);
    f.images->setAnyImage(QSize(8, 8), QColor(128, 128, 128));
    f.store = install<MemoryKeyValueStore>(p.store);
    f.secrets = install<MemorySecureStore>(p.secrets);
    f.device = install<ProfileDeviceInfo>(p.device, options.profile, options.uniqueId);
    f.appState = install<FakeAppState>(p.appState);
    f.reachability = install<FakeReachability>(p.reachability);
    f.urls = install<FakeUrlOpener>(p.urls);
    f.toasts = install<FakeToasts>(p.toasts);
    f.alerts = install<FakeAlerts>(p.alerts);
    f.haptics = install<RecordingHaptics>(p.haptics, options.profile.hasVibrator);
    f.sounds = install<RecordingSounds>(p.sounds);
    f.share = install<FakeShareSheet>(p.share);
    f.tracking = install<StandInTracking>(p.tracking, scheduler, options.profile.os == QLatin1String("iOS"));
    f.push = install<StandInPush>(p.push, scheduler);
    f.localNotifications = install<StandInLocalNotifications>(p.localNotifications, scheduler);
    f.analytics = install<RecordingAnalytics>(p.analytics);
    return f;
}
