#include "platform/Platform.h"

// A new mandatory service must be added to this chain, or a bundle without it still counts as
// complete.
bool Platform::complete() const
{
    return http && images && store && secrets && device && appState && reachability && urls && toasts && alerts &&
           haptics && sounds && share && tracking && locationAuthorisation && location && push && localNotifications &&
           scanner && analytics;
}

FakePlatform makeFakePlatform(Scheduler& scheduler, const FakePlatformOptions& options)
{
    FakePlatform f;
    Platform& p = f.platform;
    f.http = Platform::install<FakeHttpTransport>(p.http, scheduler);
    f.images = Platform::install<FakeImageSource>(p.images, scheduler);
    f.images->setAnyImage(QSize(8, 8), QColor(128, 128, 128));
    f.store = Platform::install<MemoryKeyValueStore>(p.store);
    f.secrets = Platform::install<MemorySecureStore>(p.secrets);
    f.device = Platform::install<ProfileDeviceInfo>(p.device, options.profile, options.uniqueId);
    f.appState = Platform::install<FakeAppState>(p.appState);
    f.reachability = Platform::install<FakeReachability>(p.reachability);
    f.urls = Platform::install<FakeUrlOpener>(p.urls);
    f.toasts = Platform::install<FakeToasts>(p.toasts);
    f.alerts = Platform::install<FakeAlerts>(p.alerts);
    f.haptics = Platform::install<RecordingHaptics>(p.haptics, options.profile.hasVibrator);
    f.sounds = Platform::install<RecordingSounds>(p.sounds);
    f.share = Platform::install<FakeShareSheet>(p.share);
    // The comparison is exact and case-sensitive: a profile whose os is "ios" gets no tracking.
    f.tracking = Platform::install<StandInTracking>(p.tracking, scheduler, options.profile.os == QLatin1String("iOS"));
    f.locationAuthorisation = Platform::install<StandInLocationAuthorisation>(p.locationAuthorisation, scheduler);
    f.location = Platform::install<FakePositionSource>(p.location);
    f.push = Platform::install<StandInPush>(p.push, scheduler);
    f.localNotifications = Platform::install<StandInLocalNotifications>(p.localNotifications, scheduler);
    f.scanner = Platform::install<FakeScanner>(p.scanner, scheduler);
    f.analytics = Platform::install<RecordingAnalytics>(p.analytics);
    // f.urls must be filled by now; earlier it would still be null.
    f.webView = Platform::install<FakeWebView>(p.webView, scheduler, f.urls);
    f.video = Platform::install<FakeVideoService>(p.video);
    return f;
}
