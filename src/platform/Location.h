#pragma once

#include "runtime/Events.h"
#include "runtime/Scheduler.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The location permission as the system keeps it. On a phone the system asks the
// user; on the desktop and in tests a stand-in of our own holds the state.
class LocationAuthorisation : public EventDispatcher {
public:
    // Raised on every change, with the field "status": statusName().
    static inline const QString Changed = QStringLiteral("locationAuthorisationChanged");
    // Granted covers "always" and "while in use"; Denied may be asked again by the
    // system's own rules, DeniedForever only changes in the system settings.
    enum class Status { NotDetermined, Granted, Denied, DeniedForever };
    // "ask", "granted", "denied", "denied-forever": the names the command line takes.
    static QString statusName(Status s);
    static std::optional<Status> statusFromName(const QString& name);
    static QStringList statusNames();

    virtual Status status() const = 0;
    // Asks the user for the permission while in use. The answer comes later, as a
    // change; a dismissed question changes nothing.
    virtual void request() = 0;
};

// The desktop's and the tests' permission: a state and the answer the "user" gives
// to a question, delivered through the scheduler. One question at a time: a request
// while one is open adds nothing. A request after "denied for ever" asks nobody.
class StandInLocationAuthorisation final : public LocationAuthorisation {
public:
    StandInLocationAuthorisation(Scheduler& scheduler, Status initial = Status::NotDetermined,
                                 Status answer = Status::Granted);
    ~StandInLocationAuthorisation() override;

    Status status() const override { return status_; }
    void request() override;

    // The answer to the next question; NotDetermined: the user dismisses it.
    void setAnswer(Status s) { answer_ = s; }
    // Changes the state as if the user did it in the system settings.
    void change(Status s);
    int requests() const { return requests_; }   // questions asked
    int questionsShown() const { return shown_; } // questions the user saw

private:
    Scheduler& scheduler_;
    Status status_;
    Status answer_;
    int requests_ = 0;
    int shown_ = 0;
    bool asking_ = false;
    std::shared_ptr<StandInLocationAuthorisation*> alive_;
};

// One reported position.
struct GeoFix {
    double lat = 0;
    double lon = 0;
    double accuracyM = -1; // unknown below 0
};

// What the app asks of the location updates.
struct LocationRequest {
    enum class Priority { HighAccuracy, Balanced, LowPower };
    double accuracyM = 100;
    Priority priority = Priority::Balanced;
    qint64 intervalMs = 60000;
};

// The device's position updates. Positions come as the event "position" with the
// fields "lat", "lon" and "accuracy" (metres, -1 unknown); errors are not reported:
// the last position stays.
class PositionSource : public EventDispatcher {
public:
    static inline const QString PositionEvent = QStringLiteral("position");

    // False where the device has no way to know its position (location off).
    virtual bool available() const = 0;
    // Starts, or restarts with a new request; does nothing when unavailable.
    virtual void start(const LocationRequest& request) = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;

protected:
    void report(const GeoFix& fix);
};

// Test fake: records the requests; the test reports positions with push().
class FakePositionSource final : public PositionSource {
public:
    explicit FakePositionSource(bool available = true) : available_(available) {}
    bool available() const override { return available_; }
    void start(const LocationRequest& request) override;
    void stop() override { active_ = false; }
    bool active() const override { return active_; }

    void setAvailable(bool on) { available_ = on; }
    // Reported only while active, as a real source does.
    void push(double lat, double lon, double accuracyM = 10);
    const QList<LocationRequest>& starts() const { return starts_; }

private:
    bool available_;
    bool active_ = false;
    QList<LocationRequest> starts_;
};
