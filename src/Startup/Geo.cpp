/*
 * Keeps the last device position and decides when it may be gathered and used. checkPermissions()
 * turns the system's answer into the flag in Permissions, starts or stops the updates and reports
 * on the stage; a change of the permission leads back into it. Positions come through a single
 * listener to onPosition(), which filters them before they are kept. Whether a kept position may
 * be used is worked out anew on each request by sendsPosition(), so switching location off takes
 * effect without clearing it.
 */
#include "Startup/Geo.h"

#include "Initialize.h"
#include "Startup/AppStage.h"
#include "Startup/Conf.h"
#include "Startup/Defaults.h"
#include "Startup/Messages.h"
#include "Startup/Permissions.h"
#include "driver/Trace.h"
#include "runtime/Json.h"

#include <QLocale>

#include <cmath>

namespace {
const QString kChannel = QStringLiteral("application");
} // namespace

Geo::Geo(Initialize& app) : app_(app)
{
    LocationAuthorisation* auth = app_.platform().locationAuthorisation.get();
    if (auth && locationAvailable())
        changeListener_ = auth->addListener(
            LocationAuthorisation::Changed,
            [this](Event&) {
                // The answer has come, so the timeout must not report for the same question as
                // well.
                questionTimeout_.cancel();
                checkPermissions(QStringLiteral("changed"));
            },
            alive_);
}

Geo::~Geo()
{
    // Dropped first: a timeout callback tests this token and returns before it touches the object.
    alive_.reset();
    questionTimeout_.cancel();
    Platform& p = app_.platform();
    if (p.locationAuthorisation && changeListener_)
        p.locationAuthorisation->removeListener(changeListener_);
    if (p.location) {
        if (positionListener_)
            p.location->removeListener(positionListener_);
        p.location->stop();
    }
}

bool Geo::devRun() const
{
    return !app_.platform().device;
}

bool Geo::locationAvailable() const
{
    const Platform& p = app_.platform();
    return p.location && p.locationAuthorisation && p.location->available();
}

bool Geo::authorised() const
{
    const LocationAuthorisation* auth = app_.platform().locationAuthorisation.get();
    return auth && auth->status() == LocationAuthorisation::Status::Granted;
}

bool Geo::sendsPosition() const
{
    const Defaults* d = app_.get<Defaults>();
    // Missing settings count as location switched on. The switch also holds for a development run,
    // which is excused only from the source and the permission.
    const bool use = !d || d->geoEnabled;
    return use && (devRun() || (locationAvailable() && authorised()));
}

void Geo::raiseChecked()
{
    if (Stage* stage = appStage(app_))
        stage->dispatch(PermissionsChecked);
}

void Geo::checkPermissions(const QString& context)
{
    Permissions* permissions = app_.get<Permissions>();
    const auto setFlag = [permissions](bool on) {
        if (permissions)
            permissions->GeolocationAuthorized = on;
    };
    // Without a usable source there is nothing to ask, but the check still reports so that a
    // waiting screen can go on. Only a development run changes the flag and the switch here.
    if (!locationAvailable()) {
        if (devRun()) {
            setFlag(true);
            if (Defaults* d = app_.get<Defaults>())
                d->geoEnabled = true;
        }
        raiseChecked();
        return;
    }
    LocationAuthorisation& auth = *app_.platform().locationAuthorisation;
    switch (auth.status()) {
    case LocationAuthorisation::Status::Granted: {
        setFlag(true);
        const Defaults* d = app_.get<Defaults>();
        // With the user's switch off, a granted permission sets the flag and reports but starts no
        // updates.
        if (!d || d->geoEnabled)
            startLocationUpdates();
        raiseChecked();
        return;
    }
    // The one branch that returns without a report: it follows from the change listener or the
    // timeout. Another check while the question is open leaves the running timeout alone, so the
    // 30 seconds count from the first one.
    case LocationAuthorisation::Status::NotDetermined: {
        setFlag(false);
        // The change listener checks again once the user has answered. A question
        // that never gets an answer must not keep a waiting screen for ever.
        if (!questionTimeout_.active()) {
            const std::weak_ptr<int> alive = alive_;
            questionTimeout_ = app_.scheduler().callLater(QUESTION_TIMEOUT_MS, [this, alive] {
                if (alive.expired())
                    return;
                app_.debug(kChannel, QStringLiteral("location: no answer to the permission question"));
                raiseChecked();
            });
        }
        auth.request();
        return;
    }
    case LocationAuthorisation::Status::Denied:
    case LocationAuthorisation::Status::DeniedForever:
        break;
    }
    setFlag(false);
    // Taken back (in the system settings): no more positions.
    stopLocationUpdates();
    if (context == QLatin1String("settings")) {
        if (Messages* messages = app_.get<Messages>()) {
            messages->showAlert(QStringLiteral("geosettings"),
                                Conf::userText(app_, QStringLiteral("MESSAGE_TITLE_PERMISSION_PROBLEM")),
                                Conf::userText(app_, QStringLiteral("MESSAGE_GEO_PERMISSION_DENIED_CONTENT")), false, true);
        }
    }
    raiseChecked();
}

LocationRequest Geo::locationRequest() const
{
    LocationRequest r;
    r.accuracyM = ACCURACY_M;
    r.priority = LocationRequest::Priority::Balanced;
    const Conf* conf = app_.get<Conf>();
    const QJsonValue given = conf ? conf->Params.value(QStringLiteral("geo_update_interval")) : QJsonValue();
    double seconds = Loose::number(given);
    // NaN compares false with any number, so the minimum alone would let it through; isfinite()
    // catches it. For example, 3 is raised to 5 and gives 5000 ms, while 8 stays and gives 8000
    // ms.
    if (!std::isfinite(seconds) || seconds < MIN_UPDATE_INTERVAL_S) {
        app_.debug(kChannel, QStringLiteral("location: geo_update_interval \"%1\" is below %2 s; using %2 s")
                                 .arg(Loose::text(given))
                                 .arg(MIN_UPDATE_INTERVAL_S));
        seconds = MIN_UPDATE_INTERVAL_S;
    }
    r.intervalMs = qRound64(seconds * 1000);
    return r;
}

void Geo::startLocationUpdates()
{
    if (!locationAvailable())
        return;
    const Defaults* d = app_.get<Defaults>();
    PositionSource& source = *app_.platform().location;
    // Permission and switch are tested here again, so a caller may ask for a start at any time;
    // when either is off, the call works as a stop.
    if (authorised() && (!d || d->geoEnabled)) {
        // The listener comes with the updates: switching location on later must
        // bring positions too.
        attachPositionListener();
        source.start(locationRequest());
    } else {
        source.stop();
    }
}

void Geo::stopLocationUpdates()
{
    if (PositionSource* source = app_.platform().location.get())
        source->stop();
}

bool Geo::updating() const
{
    const PositionSource* source = app_.platform().location.get();
    return source && source->active();
}

void Geo::setLocationUse(bool on)
{
    // Stored before the start, because startLocationUpdates() reads geoEnabled again and would
    // stop the source if it still found it off.
    if (Defaults* d = app_.get<Defaults>())
        d->storeSwitch(Defaults::Switch::Geo, on);
    if (on)
        startLocationUpdates();
    else
        stopLocationUpdates();
}

void Geo::attachPositionListener()
{
    PositionSource* source = app_.platform().location.get();
    // A non-zero id marks the listener as attached, so repeated starts don't add a second one.
    // Stopping the updates leaves it in place for the next start.
    if (!source || positionListener_)
        return;
    positionListener_ = source->addListener(PositionSource::PositionEvent, [this](Event& e) { onPosition(e); }, alive_);
}

void Geo::onPosition(const Event& e)
{
    bool okLat = false, okLon = false;
    const double lat = e.field(QStringLiteral("lat")).toDouble(&okLat);
    const double lon = e.field(QStringLiteral("lon")).toDouble(&okLon);
    // A position counts only as a whole: latitude 91 with longitude 10 is dropped and the earlier
    // position stays. The limits themselves, 90 and 180, are accepted.
    if (!okLat || !okLon || !std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > 90 || std::abs(lon) > 180)
        return;
    currentLat = lat;
    currentLon = lon;
    positionKnown = true;
    if (Trace* trace = app_.get<Trace>())
        trace->location(lat, lon);
}

// QString::number() ignores the user's locale, so the decimal sign is a point and can't be
// mistaken for the commas that geoOn() puts between the parts.
QString Geo::coordinateText(double degrees)
{
    return QString::number(degrees, 'g', QLocale::FloatingPointShortest);
}

// With geoOrderOn "1", latitude 52.5 and longitude 13.25 the result is "1,52.5,13.25".
QString Geo::geoOn(const QString& geoOrderOn) const
{
    if (geoOrderOn.isEmpty() || !hasPosition())
        return {};
    return geoOrderOn + QLatin1Char(',') + coordinateText(currentLat) + QLatin1Char(',') + coordinateText(currentLon);
}
