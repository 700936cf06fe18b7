#pragma once

#include "platform/Location.h"
#include "runtime/Events.h"
#include "runtime/Scheduler.h"

#include <QString>

#include <memory>

class Initialize;

// Location: checks and asks for the permission, starts and stops the position
// updates and keeps the last position, which the list, item, search and code
// requests send. Created in step 8 of the start-up.
//
// Updates run only while the user's location switch is on and the system allows
// location; they stop with the switch and when the app goes to the background. A
// position reaches the requests only under the same two conditions.
class Geo {
public:
    // On the stage once a check has its answer (spelt as the screen factory waits for it).
    static inline const QString PermissionsChecked = QStringLiteral("permissionsCheched");
    static constexpr double ACCURACY_M = 100;
    // geo_update_interval below this (missing, zero, unreadable) is raised to it.
    static constexpr double MIN_UPDATE_INTERVAL_S = 5;
    // A question the user never answers (dismissed, or no change event) ends after
    // this: the check reports, with the flag false.
    static constexpr qint64 QUESTION_TIMEOUT_MS = 30000;

    explicit Geo(Initialize& app);
    ~Geo();
    Geo(const Geo&) = delete;
    Geo& operator=(const Geo&) = delete;

    // The last position reported, in degrees; 0 until the first one.
    double currentLat = 0;
    double currentLon = 0;
    // Whether a position has been reported this run (0, 0 before is no position).
    bool positionKnown = false;

    // Checks the permission and raises "permissionsCheched" on the stage: at once
    // when the answer is known, after the user's answer when the system asks.
    // `context` "settings" (the settings row) explains a refusal with the alert
    // "geosettings"; "changed" comes from a change of the permission.
    void checkPermissions(const QString& context = {});
    // Starts the updates when location is allowed and the user's switch is on;
    // otherwise stops them. The position listener comes with them.
    void startLocationUpdates();
    void stopLocationUpdates();
    bool updating() const;

    // The user's location switch: stored at once; on starts the updates (when
    // allowed), off stops them.
    void setLocationUse(bool on);

    // The device can know its position (a source exists; a phone with location off can't).
    bool locationAvailable() const;
    // The system allows location now.
    bool authorised() const;
    // Whether requests may carry the position: the switch is on and location is
    // allowed (a development run without device services always may).
    bool sendsPosition() const;
    // The position the requests send: the last one, or 0, 0 while they may not.
    double latToSend() const { return sendsPosition() ? currentLat : 0; }
    double lonToSend() const { return sendsPosition() ? currentLon : 0; }
    // A position the app may use now: it may send one and one is known. Distances
    // the server measured from it are shown only then.
    bool hasPosition() const { return positionKnown && sendsPosition(); }
    // `geoOn` of the list and item requests: geoOrderOn + "," + lat + "," + lon; ""
    // when geoOrderOn is empty or there is no position to use (before the first fix
    // the server would measure from 0, 0).
    QString geoOn(const QString& geoOrderOn) const;
    // A coordinate as the requests write it: the shortest text that reads back the same.
    static QString coordinateText(double degrees);

    // The request of the updates: 100 m, balanced, geo_update_interval seconds (at
    // least the minimum; a debug message says when it was raised).
    LocationRequest locationRequest() const;

private:
    void attachPositionListener();
    void onPosition(const Event& e);
    void raiseChecked();
    bool devRun() const;

    Initialize& app_;
    ListenerId changeListener_ = 0;
    ListenerId positionListener_ = 0;
    TimerHandle questionTimeout_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
