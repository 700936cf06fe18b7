/*
 * Gathers the facts about the device, derives phone or tablet and the stage metrics from them, and
 * registers the device with the server. init() runs the steps in order: set-up, application state
 * listeners, immersive display, then the registration, whose answer, good or bad, raises LOADED.
 * DeviceRegistration reads the fields of Dev and the configuration when it builds its request, so
 * the set-up has to come first. Callbacks check alive_ before touching the object. Without an
 * Initialize, init() does nothing, but the set-up methods and the static rules can be called
 * directly.
 */
#include "Startup/Dev.h"

#include "Initialize.h"
#include "Startup/Messages.h"
#include "platform/AppState.h"

#include <QRegularExpression>

#include <cmath>

namespace {
// An unreadable density counts as the baseline 160 dots per inch.
double density(double dpi)
{
    // The result is finite and above 0, so callers may divide by it: 1080 pixels at a reported
    // density of 0 count as 1080 / 160 = 6.75 inches.
    return std::isfinite(dpi) && dpi > 0 ? dpi : 160.0;
}
} // namespace

DeviceFacts DeviceFacts::from(const DeviceInfo& d)
{
    DeviceFacts f;
    f.osName = d.osName();
    f.osVersion = d.osVersion();
    f.apiLevel = d.apiLevel();
    f.name = d.deviceName();
    f.brand = d.brand();
    f.manufacturer = d.manufacturer();
    f.device = d.deviceCode();
    f.model = d.model();
    f.product = d.product();
    f.uniqueId = d.uniqueId();
    f.yearClass = d.yearClass();
    // Read once, so that the sizes and densities belong to the same reading; resolution and
    // display size get the same values.
    const DisplayMetrics m = d.displayMetrics();
    f.resolutionWidth = f.displayWidth = m.widthPx;
    f.resolutionHeight = f.displayHeight = m.heightPx;
    f.xdpi = m.xdpi;
    f.ydpi = m.ydpi;
    f.cutoutSafeTop = d.cutoutTopInset();
    f.cutoutAffectsView = f.cutoutSafeTop > 0;
    f.statusBarHeight = d.statusBarHeight();
    return f;
}

Dev::Dev(Initialize& app) : config_(app.config()), stg_(app.need<Stg>()), app_(&app) {}

Dev::~Dev()
{
    // The listeners capture this object and the state service belongs to the app, so they are
    // taken off here. The app must still exist at this point.
    if (app_)
        if (AppState* state = app_->platform().appState.get())
            for (ListenerId id : stateListeners_)
                state->removeListener(id);
}

void Dev::init()
{
    if (!app_)
        return;
    if (const DeviceInfo* device = app_->platform().device.get()) {
        const DeviceFacts facts = DeviceFacts::from(*device);
        setUp(facts);
        listenToAppState();
        DisplayInit();
    } else {
        setUpWithoutService();
    }
    // Last, because the request carries the device names and the suffix that either set-up has
    // just filled in.
    sendStartRegistration();
}

void Dev::DisplayInit()
{
    DeviceInfo* device = app_ ? app_->platform().device.get() : nullptr;
    if (!device)
        return;
    device->setImmersive(true);
    currentDisplayMode = QStringLiteral("Immersive");
    device->setStatusBarHidden(true);
}

void Dev::listenToAppState()
{
    AppState* state = app_->platform().appState.get();
    // A filled list means the listeners are in place, so a second init() doesn't make each event
    // arrive twice.
    if (!state || !stateListeners_.empty())
        return;
    // The lambdas hold only a weak pointer; a shared one would keep alive_ from ever expiring
    // while they are registered.
    const std::weak_ptr<int> alive = alive_;
    const auto foreground = [this, alive](Event&) {
        if (alive.expired())
            return;
        DisplayInit();
        if (onAppForeground)
            onAppForeground();
    };
    const auto background = [this, alive](Event&) {
        if (!alive.expired() && onAppBackground)
            onAppBackground();
    };
    // Both events share one handler, which runs once for each event raised, so onAppForeground has
    // to bear being called twice in a row.
    for (const QString& name : {AppState::Activate, AppState::Foreground})
        stateListeners_.push_back(state->addListener(name, foreground, alive));
    // Likewise, leaving the app can raise more than one of these, each calling onAppBackground.
    for (const QString& name : {AppState::Background, AppState::Deactivate, AppState::HomeKey, AppState::LockKey})
        stateListeners_.push_back(state->addListener(name, background, alive));
}

void Dev::sendStartRegistration()
{
    HttpRequest request = DeviceRegistration::atStart().request(config_, *this);
    // LOADED is raised only in the answer's callback, so this limit also bounds how long the start
    // can wait for the server.
    request.timeoutMs = AppConstants::START_REQUEST_TIMEOUT_MS;
    const std::weak_ptr<int> alive = alive_;
    Initialize* app = app_;
    app_->platform().http->send(request, [this, alive, app](const HttpResponse& response) {
        // Tested before anything else; once this object is gone, neither the message nor LOADED
        // goes out.
        if (alive.expired())
            return;
        // The answer is not read, and a failure does not hold up the start.
        if (!response.ok)
            app->debug(QStringLiteral("application"),
                       QStringLiteral("device registration failed (%1); going on").arg(response.error));
        app->dispatch(LOADED);
    });
}

QString Dev::operatingSystemName(const QString& reportedOs)
{
    // The comparison is exact and case-sensitive, so even an empty name yields "iOS".
    return reportedOs == QLatin1String("Android") ? QStringLiteral("Android") : QStringLiteral("iOS");
}

bool Dev::isTablet(const QString& reportedOs, const QString& deviceCode, double widthPx, double heightPx,
                   double xdpi, double ydpi)
{
    if (operatingSystemName(reportedOs) == QLatin1String("iOS")) {
        // Matches "iPad" and "iPad13,4" but not "iPhone14,2", nor "iPad" followed by other text.
        // Static, so the pattern is built once.
        static const QRegularExpression ipad(QStringLiteral("^iPad(\\d+,\\d+)?$"));
        return ipad.match(deviceCode).hasMatch();
    }
    // Each side is turned into inches before the diagonal is taken: 1200 x 1920 at 320 dpi is 3.75
    // x 6, diagonal about 7.08, a tablet; 1080 x 1920 at 420 dpi is about 5.2, a phone. A side
    // that isn't finite counts as 0.
    const double w = std::isfinite(widthPx) ? widthPx / density(xdpi) : 0.0;
    const double h = std::isfinite(heightPx) ? heightPx / density(ydpi) : 0.0;
    // A hair of tolerance so that exactly 7 inches is not lost to rounding.
    return std::hypot(w, h) >= 7.0 - 1e-9;
}

unsigned Dev::topCorrection(bool cutoutAffectsView, int safeTopInset)
{
    // The sign is tested before the cast, as a negative inset would turn into a huge unsigned
    // number.
    return cutoutAffectsView && safeTopInset > 0 ? static_cast<unsigned>(safeTopInset) : 0u;
}

// Uses the stage width as it stands at the call, so it must run before setUp() replaces that width
// with the display's.
void Dev::setScale(bool tablet)
{
    deviceType = tablet ? QStringLiteral("Tablet") : QStringLiteral("Phone");
    devSuffix = tablet ? QStringLiteral("_T") : QStringLiteral("_P");
    stg_.baseW = tablet ? AppConstants::BASE_WIDTH_T : AppConstants::BASE_WIDTH_P;
    // A stage that reported no usable width keeps the scale 1 rather than dividing into 0.
    const double scale = stg_.stageW / stg_.baseW;
    // Zero, negative, infinite and NaN results all fall back to 1, because completeMetrics()
    // divides by this scale.
    stg_.stageScale = std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

void Dev::completeMetrics()
{
    // Stage size in scaled units: a width of 1000 at scale 2 gives 500. Needs setScale() to have
    // run, and must be run again whenever stageW or stageH changes.
    stg_.stageWs = stg_.stageW / stg_.stageScale;
    stg_.stageHs = stg_.stageH / stg_.stageScale;
    stg_.stagePixel = stg_.stageScale;
}

void Dev::setUp(const DeviceFacts& f)
{
    localTesting = false;
    deviceName = f.name;
    deviceBrand = f.brand;
    deviceManufacturer = f.manufacturer;
    deviceDevice = f.device;
    deviceModel = f.model;
    deviceProduct = f.product;
    deviceId = f.uniqueId;
    // A negative year class becomes 0 instead of wrapping around in the unsigned field.
    yearClass = f.yearClass > 0 ? static_cast<unsigned>(f.yearClass) : 0u;
    // The configuration gets the reduced name, "Android" or "iOS", which is what registrations
    // send; deviceOs keeps the name as reported, for display.
    config_.OPERATING_SYSTEM = operatingSystemName(f.osName);
    deviceOs = f.osName;
    osVersion = f.osVersion;
    apiLevel = f.apiLevel;

    // The scale comes from the stage set-up's width, before the display metrics below.
    setScale(isTablet(f.osName, f.device, f.displayWidth, f.displayHeight, f.xdpi, f.ydpi));

    deviceTopCorrection = topCorrection(f.cutoutAffectsView, f.cutoutSafeTop);

    // From here the stage has the display's size but keeps the scale worked out from the earlier
    // width, so stageWs equals baseW only if the two widths agree.
    stg_.stageW = f.displayWidth;
    stg_.stageH = f.displayHeight;
    completeMetrics();
    floatDp = f.displayWidth / density(f.xdpi);
    // Whole inches, rounded down: 1080 pixels at 420 dpi are about 2.57, giving 2. The test keeps
    // a negative value from the cast, which would be undefined.
    dp = floatDp > 0 ? static_cast<unsigned>(std::floor(floatDp)) : 0u;
}

void Dev::setUpWithoutService()
{
    localTesting = true;
    deviceName = QStringLiteral("Local test device");
    deviceBrand = QStringLiteral("local");
    deviceManufacturer = QStringLiteral("local");
    deviceDevice = QStringLiteral("localtest");
    deviceModel = QStringLiteral("LT-1");
    deviceProduct = QStringLiteral("localtest");
    deviceId = QStringLiteral("local-test-device");
    deviceOs = QString();
    yearClass = 2014;
    // Set directly, since operatingSystemName() would make "iOS" of the empty deviceOs.
    config_.OPERATING_SYSTEM = QStringLiteral("Android");
    setScale(false);
    // The stage size is not replaced here, so the metrics follow from the width and height the
    // stage already had.
    completeMetrics();
    deviceTopCorrection = 0;
    floatDp = 1.456874;
    // The floor of floatDp, as setUp() would compute it.
    dp = 1;
}

DeviceRegistration DeviceRegistration::afterPushRegistration(const QString& pushToken, const QString& playerId,
                                                             const QString& userid, const QString& groups)
{
    // Filled by position: token, serviceToken, userid, groups. All four are strings, so reordering
    // the struct's fields would swap values without an error from the compiler. The player id
    // travels as serviceToken.
    return {pushToken, playerId, userid, groups};
}

DeviceRegistration DeviceRegistration::pushNotAuthorised(const QString& userid, const QString& groups)
{
    // The same "na" tokens as atStart(), but with the user and groups, which are known by now.
    return {QStringLiteral("na"), QStringLiteral("na"), userid, groups};
}

QList<QPair<QString, QString>> DeviceRegistration::vars(const AppConfig& config, const Dev& dev) const
{
    // The values are copied when the list is built; later changes to the device or configuration
    // don't reach a request already made.
    const auto v = [](const char* name, const QString& value) { return qMakePair(QString::fromLatin1(name), value); };
    return {
        v("option", AppConstants::QEL_CODENAME),
        v("view", QStringLiteral("device")),
        v("token", token),
        v("serviceToken", serviceToken),
        v("os", config.OPERATING_SYSTEM),
        v("version", AppConstants::RELEASE_VERSION),
        v("build", AppConstants::BUILD_VERSION),
        v("userid", userid),
        v("groups", groups),
        v("appkey", config.APP_KEY),
        v("deviceName", dev.deviceName),
        v("deviceBrand", dev.deviceBrand),
        v("deviceManufacturer", dev.deviceManufacturer),
        v("deviceDevice", dev.deviceDevice),
        v("deviceModel", dev.deviceModel),
        v("deviceProduct", dev.deviceProduct),
        v("deviceId", dev.deviceId),
        v("devSuffix", dev.devSuffix),
    };
}

HttpRequest DeviceRegistration::request(const AppConfig& config, const Dev& dev) const
{
    HttpRequest r;
    r.method = HttpRequest::Method::Post;
    // Joined without a separator, so DOMAIN_ROOT has to end with a slash.
    r.url = QUrl(config.DOMAIN_ROOT + QStringLiteral("index.php"));
    r.vars = vars(config, dev);
    return r;
}

QString Dev::debugDeviceMessage() const
{
    DeviceInfo* device = app_ ? app_->platform().device.get() : nullptr;
    // Takes a pointer to a DeviceInfo getter and calls it when there is a service; otherwise the
    // value kept at set-up is shown. The lines that don't use it show the kept fields in either
    // case.
    const auto now = [device](QString (DeviceInfo::*fact)() const, const QString& kept) {
        return device ? (device->*fact)() : kept;
    };
    // With an app, the Stg is looked up and may be absent, in which case the resolution reads
    // HIGH.
    const Stg* stg = app_ ? app_->get<Stg>() : &stg_;
    const bool high = stg ? stg->highQuality : true;
    // The scheduler's rate with an app, the configured one without.
    const double fps = app_ ? app_->scheduler().frameRate() : config_.FRAME_RATE;
    const QList<QPair<QString, QString>> lines = {
        {QStringLiteral("Name:"), now(&DeviceInfo::deviceName, deviceName)},
        {QStringLiteral("Brand:"), now(&DeviceInfo::brand, deviceBrand)},
        {QStringLiteral("Manuf.:"), now(&DeviceInfo::manufacturer, deviceManufacturer)},
        {QStringLiteral("Device:"), now(&DeviceInfo::deviceCode, deviceDevice)},
        {QStringLiteral("Model:"), now(&DeviceInfo::model, deviceModel)},
        {QStringLiteral("PlayerId:"), playerId},
        {QStringLiteral("UniqueId:"), deviceId},
        {QStringLiteral("Product:"), now(&DeviceInfo::product, deviceProduct)},
        {QStringLiteral("Det. as:"), deviceType},
        {QStringLiteral("Det. Year:"), QString::number(yearClass)},
        {QStringLiteral("Det. OS:"),
         deviceOs + QLatin1Char(' ') + osVersion + QStringLiteral(" (Api ") + QString::number(apiLevel) + QLatin1Char(')')},
        {QStringLiteral("Display Mode:"), currentDisplayMode},
        {QStringLiteral("Density Pixel:"), QString::number(dp)},
        {QStringLiteral("Top corr.:"), QString::number(deviceTopCorrection)},
        {QStringLiteral("Resolution:"), high ? QStringLiteral("HIGH") : QStringLiteral("LOW")},
        {QStringLiteral("fps:"), QString::number(fps)},
    };
    QStringList parts;
    // Only the values are escaped: they come from the device, and an angle bracket in its name
    // must show as text. The labels are fixed strings.
    for (const auto& [label, value] : lines)
        parts << QStringLiteral("<b>") + label + QStringLiteral("</b> ") + value.toHtmlEscaped();
    return QStringLiteral("<p>") + parts.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

void Dev::debugDevice(bool show_anyway)
{
    Q_UNUSED(show_anyway); // the facts are always shown
    // Without an app or its Messages there is nowhere to show the alert, and nothing happens.
    if (Messages* messages = app_ ? app_->get<Messages>() : nullptr)
        messages->showAlert(QStringLiteral("close"), QStringLiteral("Info"), debugDeviceMessage(), true, true);
}
