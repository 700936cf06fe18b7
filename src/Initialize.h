#pragma once

#include "Startup/AppConfig.h"
#include "Startup/Helper.h"
#include "runtime/Events.h"
#include "runtime/Redaction.h"
#include "display/Node.h"
#include "platform/Platform.h"
#include "runtime/Scheduler.h"
#include "runtime/Tween.h"

#include <QString>

#include <cassert>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

// The application instance: the root that the platform creates first. It holds the
// built-in values (AppConfig), the platform bundle, the scheduler and tweening engine,
// and the service objects (Stg, Dev, Defaults, Conf, Conn, Messages, App, ...) that
// the start-up chain creates one by one. Every service belongs to exactly one
// Initialize, so a test builds a fresh app and nothing leaks between tests.
//
// Named events "on the root" ("StgLoad", "DevLoad", ...) are dispatched on this object.
class Initialize : public EventDispatcher {
public:
    // Events of the chain that no service class names (the others: Stg::LOADED,
    // Dev::LOADED, Defaults::INIT_COMPLETED, Conn::INIT_COMPLETED, Conf::INIT_COMPLETED,
    // Messages::INIT_COMPLETED, App::UserChecked). The screen engine raises
    // MAIN_SCREEN_ENTERED on the stage.
    static inline const QString FIREBASE_INIT_COMPLETED = QStringLiteral("Firebase_init_completed");
    static inline const QString MAIN_SCREEN_ENTERED = QStringLiteral("MainScreen_Entered");

    // The packaged splash images.
    static inline const QString SPLASH_BACKGROUND = QStringLiteral("app:/assets/splash/splash_background.png");
    static inline const QString SPLASH_FOREGROUND = QStringLiteral("app:/assets/splash/splash_foreground.png");

    Initialize(Platform platform, Scheduler& scheduler, AppConfig config = {});
    ~Initialize() override;
    Initialize(const Initialize&) = delete;
    Initialize& operator=(const Initialize&) = delete;

    // Runs the start-up chain, from the stage set-up to the home screen. The stage
    // (adopt<Stage>) must be registered first. Each step runs once; a second call
    // does nothing.
    void start();
    bool started() const { return started_; }

    // The root view: the bottom of the display tree, holding the splash layers.
    const NodePtr& view() const { return view_; }
    // The splash layers while they are on the root view (nullptr once removed).
    NodePtr backgroundClip() const;
    NodePtr foregroundClip() const;
    NodePtr splashSpinner() const;

    Scheduler& scheduler() const { return scheduler_; }
    Tweens& tweens() const { return *tweens_; }
    Platform& platform() { return platform_; }
    AppConfig& config() { return config_; }
    const AppConfig& config() const { return config_; }
    const Helper& helper() const { return *helper_; }

    // The service of type T, or nullptr before the chain (or a test) created it.
    template <class T>
    T* get() const
    {
        for (const auto& s : services_)
            if (s.type == std::type_index(typeid(T)))
                return static_cast<T*>(s.object.get());
        return nullptr;
    }
    // The service of type T, which the caller knows exists.
    template <class T>
    T& need() const
    {
        T* s = get<T>();
        assert(s && "service used before it was created");
        return *s;
    }
    // Creates the service T(*this, args...) and registers it; replaces an earlier one.
    template <class T, class... Args>
    T& create(Args&&... args)
    {
        auto object = std::make_shared<T>(*this, std::forward<Args>(args)...);
        T& ref = *object;
        remove<T>();
        services_.push_back({std::type_index(typeid(T)), std::static_pointer_cast<void>(object)});
        return ref;
    }
    // Registers a service made elsewhere (a test's placeholder of another type, say).
    template <class T>
    T& adopt(std::shared_ptr<T> object)
    {
        T& ref = *object;
        remove<T>();
        services_.push_back({std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(object))});
        return ref;
    }
    template <class T>
    void remove()
    {
        for (auto it = services_.begin(); it != services_.end(); ++it)
            if (it->type == std::type_index(typeid(T))) {
                services_.erase(it);
                return;
            }
    }
    // The shared owner of a service, for callbacks that must not outlive it.
    template <class T>
    std::weak_ptr<T> weak() const
    {
        for (const auto& s : services_)
            if (s.type == std::type_index(typeid(T)))
                return std::static_pointer_cast<T>(s.object);
        return {};
    }

    // Debug text on a channel ("application", "notifications", "scanner", "webview").
    // Goes to the message layer once it exists (the hook), always to the debug log,
    // both through redaction().
    void debug(const QString& channel, const QString& text) const;
    void setDebugHook(DebugFn hook) { debugHook_ = std::move(hook); }
    // The secret and personal values the app holds now (the app key always; the device
    // id, the push ids, the user's id, e-mail, card, password and web token once known),
    // for whatever prints: debug lines, Qt's messages, the trace.
    Redaction redaction() const;

private:
    struct Service {
        std::type_index type;
        std::shared_ptr<void> object;
    };

    // The steps of the chain, in order. Each is started by the completion event of
    // the one before; the listener for that event is a once-listener.
    void startStage();             // 1: Stg, "StgLoad"
    void startDevice();            // 2: Dev and the start registration, "DevLoad"
    void onDeviceLoaded();         //    the splash, then step 3
    void startDefaults();          // 3: Defaults, "Defaults_init_completed"
    void startConnection();        // 4: the no-connection overlay, "Conn_init_completed"
    void waitForNetwork();         // 5: "Conn_Available" / "Conn_Unavailable" on the stage
    void startConfiguration();     // 6: Conf, "Conf_init_completed"
    void onConfigurationProblem(); //    a failed load is tried again
    void startAnalytics();         // 7: "Firebase_init_completed"
    void startServices();          // 8: Permissions, Geo, Scan; the splash fades out
    void startMessages();          // 9: Messages, "On_Messages_Init_completed"
    void startApp();               // 10: App and the user check, "userChecked"
    void onUserChecked();          // 11: AppNotifications, the home screen
    void requestHomeScreen();
    void onMainScreenEntered();    //     the splash goes

    void setUpViewServices();
    void showSplash();
    void fadeSplash();
    void removeSplashLayers();

    Platform platform_;
    Scheduler& scheduler_;
    AppConfig config_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<Helper> helper_;
    std::vector<Service> services_;
    DebugFn debugHook_;

    NodePtr view_;
    NodePtr background_, foreground_, spinner_;
    std::vector<ListenerId> stageListeners_;
    ListenerId confProblemListener_ = 0;
    TimerHandle confRetry_;
    TimerHandle fadeDone_;
    bool started_ = false;
    // Listeners and calls on things that may outlive the app (the stage, the
    // scheduler) hold this weakly.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
