#pragma once

#include "Startup/AppConfig.h"
#include "Startup/Stg.h"
#include "platform/DeviceInfo.h"
#include "platform/Http.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Initialize;

// What the device-information service reports.
struct DeviceFacts {
    QString osName; // "Android", "iOS", ...
    QString osVersion;
    int apiLevel = 0;
    QString name, brand, manufacturer, device, model, product;
    QString uniqueId;
    int yearClass = 0;
    int resolutionWidth = 0, resolutionHeight = 0; // the screen resolution
    int displayWidth = 0, displayHeight = 0;       // the display metrics
    double xdpi = 0, ydpi = 0;                     // dots per inch of the display metrics
    bool cutoutAffectsView = false;
    int cutoutSafeTop = 0;
    int statusBarHeight = 0;

    // From the device service. The app draws into the cut-out (immersive, short
    // edges), so a cut-out reaches into its view whenever there is one.
    static DeviceFacts from(const DeviceInfo& device);
};

// The device: its facts, phone or tablet, the display cut-out. Its set-up also
// completes the stage metrics of Stg. One per application instance.
class Dev {
public:
    static inline const QString LOADED = QStringLiteral("DevLoad");

    // The app's service: works on the app's Stg and reads the app's device service.
    explicit Dev(Initialize& app);
    // The logic alone, for code and tests without an app.
    Dev(AppConfig& config, Stg& stg) : config_(config), stg_(stg) {}
    ~Dev();
    Dev(const Dev&) = delete;
    Dev& operator=(const Dev&) = delete;

    QString devSuffix;  // "_P" or "_T"
    QString deviceType; // "Phone" or "Tablet"
    QString deviceName, deviceBrand, deviceManufacturer, deviceDevice, deviceModel, deviceProduct;
    QString deviceId;
    QString playerId; // the push service's token, set when push registers
    QString pushToken; // the device's token with the push service, kept only to keep it out of what is printed
    QString deviceOs; // the OS name as reported
    QString osVersion;
    int apiLevel = 0;
    unsigned yearClass = 0;
    double floatDp = 0; // screen width in inches
    unsigned dp = 0;
    unsigned deviceTopCorrection = 0;
    QString currentDisplayMode = QStringLiteral("not set");
    bool localTesting = false;

    // The app's system persona: "Android" for "Android", "iOS" for anything else.
    static QString operatingSystemName(const QString& reportedOs);
    // On iOS an iPad (device code "iPad", or its hardware form "iPad<n>,<m>"); elsewhere
    // a screen diagonal of 7 inches or more (each side in inches by its own density).
    static bool isTablet(const QString& reportedOs, const QString& deviceCode, double widthPx, double heightPx,
                         double xdpi, double ydpi);
    // The cut-out's safe top inset when the cut-out reaches into the view, else 0.
    static unsigned topCorrection(bool cutoutAffectsView, int safeTopInset);

    // The device step of the start-up chain: the device facts (or the development
    // values without a device service), the display mode, the application state
    // events, then the start device registration. "DevLoad" is raised on the root
    // when the registration completes; a failed or timed-out one counts as completed.
    void init();

    // Immersive display into the cut-outs, status bar hidden; nothing without a
    // device service. The return to the foreground calls it again.
    void DisplayInit();

    // The application state events go here (the application service connects them):
    // activate and foreground, after the display mode is set again; background,
    // deactivate, home key and lock key.
    std::function<void()> onAppForeground;
    std::function<void()> onAppBackground;

    // The device step with the device-information service (the stage is set up).
    void setUp(const DeviceFacts& facts);
    // The device step of a development run without that service.
    void setUpWithoutService();

    bool isTablet() const { return devSuffix == QLatin1String("_T"); }

    // The device facts as the info alert shows them: one paragraph, a bold label and
    // the value per line. Values are escaped; model facts are read from the service now.
    QString debugDeviceMessage() const;
    // Shows them as a "close" alert titled "Info", cancelable, shown anyway.
    void debugDevice(bool show_anyway = false);

private:
    void setScale(bool tablet);
    void completeMetrics();
    void listenToAppState();
    void sendStartRegistration();

    AppConfig& config_;
    Stg& stg_;
    Initialize* app_ = nullptr;
    std::vector<ListenerId> stateListeners_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // answers after this is gone do nothing
};

// The variables of a device registration, sent in this order by all three
// registrations; only token, serviceToken, userid and groups differ.
struct DeviceRegistration {
    QString token = QStringLiteral("na");
    QString serviceToken = QStringLiteral("na");
    QString userid = QStringLiteral("0");
    QString groups;

    // At start the user's groups aren't known yet (they come with the configuration
    // and the user check), so none are sent.
    static DeviceRegistration atStart() { return {}; }
    static DeviceRegistration afterPushRegistration(const QString& pushToken, const QString& playerId,
                                                    const QString& userid, const QString& groups);
    static DeviceRegistration pushNotAuthorised(const QString& userid, const QString& groups);

    QList<QPair<QString, QString>> vars(const AppConfig& config, const Dev& dev) const;
    // POST to the server base URL + "index.php".
    HttpRequest request(const AppConfig& config, const Dev& dev) const;
};
