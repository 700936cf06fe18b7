#pragma once

#include "platform/Analytics.h"
#include "platform/AppState.h"
#include "platform/DeviceInfo.h"
#include "platform/FakeHttp.h"
#include "platform/Feedback.h"
#include "platform/Http.h"
#include "platform/Images.h"
#include "platform/KeyValueStore.h"
#include "platform/Location.h"
#include "platform/Push.h"
#include "platform/Reachability.h"
#include "platform/Scanner.h"
#include "platform/ShareSheet.h"
#include "platform/SystemDialogs.h"
#include "platform/Tracking.h"
#include "platform/UrlOpener.h"
#include "platform/VideoPlayer.h"
#include "platform/WebView.h"

#include <memory>

// One of each platform service; an app instance is built from one bundle and owns it.
struct Platform {
    std::unique_ptr<HttpTransport> http;
    std::unique_ptr<ImageSource> images;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<SecureStore> secrets;
    std::unique_ptr<DeviceInfo> device;
    std::unique_ptr<AppState> appState;
    std::unique_ptr<Reachability> reachability;
    std::unique_ptr<UrlOpener> urls;
    std::unique_ptr<SystemToasts> toasts;
    std::unique_ptr<SystemAlerts> alerts;
    std::unique_ptr<Haptics> haptics;
    std::unique_ptr<Sounds> sounds;
    std::unique_ptr<ShareSheet> share;
    std::unique_ptr<TrackingAuthorisation> tracking;
    std::unique_ptr<LocationAuthorisation> locationAuthorisation;
    std::unique_ptr<PositionSource> location;
    std::unique_ptr<PushService> push;
    std::unique_ptr<LocalNotifications> localNotifications;
    std::unique_ptr<Scanner> scanner;
    std::unique_ptr<Analytics> analytics;
    // The native web view; a platform without one leaves it empty (after urls: it
    // may hand new-window links to the opener).
    std::unique_ptr<WebView> webView;
    // Video playback; a platform without it leaves it empty (videos then show nothing).
    std::unique_ptr<VideoService> video;

    // True when every member is set (the web view and video may be missing).
    bool complete() const;

    // Makes a T in one of the slots above and returns it typed (for the builders'
    // typed access).
    template <typename T, typename Base, typename... Args>
    static T* install(std::unique_ptr<Base>& slot, Args&&... args)
    {
        auto p = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = p.get();
        slot = std::move(p);
        return raw;
    }
};

// The test set: fakes and stand-ins, all on the given scheduler, with typed access
// for the test. The typed pointers stay valid while whoever holds `platform`
// (after a move, the app) is alive.
struct FakePlatform {
    Platform platform;
    FakeHttpTransport* http = nullptr;
    FakeImageSource* images = nullptr;
    MemoryKeyValueStore* store = nullptr;
    MemorySecureStore* secrets = nullptr;
    ProfileDeviceInfo* device = nullptr;
    FakeAppState* appState = nullptr;
    FakeReachability* reachability = nullptr;
    FakeUrlOpener* urls = nullptr;
    FakeToasts* toasts = nullptr;
    FakeAlerts* alerts = nullptr;
    RecordingHaptics* haptics = nullptr;
    RecordingSounds* sounds = nullptr;
    FakeShareSheet* share = nullptr;
    StandInTracking* tracking = nullptr;
    StandInLocationAuthorisation* locationAuthorisation = nullptr;
    FakePositionSource* location = nullptr;
    StandInPush* push = nullptr;
    StandInLocalNotifications* localNotifications = nullptr;
    FakeScanner* scanner = nullptr;
    RecordingAnalytics* analytics = nullptr;
    FakeWebView* webView = nullptr;
    FakeVideoService* video = nullptr;
};

struct FakePlatformOptions {
    DeviceProfile profile = DeviceProfiles::defaultProfile();
    QString uniqueId = QStringLiteral("0f8e2b7c-4d1a-4c3e-9b6f-2a5d8e1c7b40");
};

// Tracking is available on an iOS profile only; haptics follow the profile's vibrator.
// The location permission is not asked yet (a question is answered "granted") and a
// position source is there. Every image address answers with an 8x8 grey image unless the test says otherwise.
FakePlatform makeFakePlatform(Scheduler& scheduler, const FakePlatformOptions& options = {});
