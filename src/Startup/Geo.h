#pragma once

#include <QString>

class Initialize;

// Location. Stands in until the location service is built: created in step 7 of the
// start-up; the app's lifecycle already starts and stops its updates, and the
// permission check answers at once ("permissionsCheched" on the stage, next pass).
class Geo {
public:
    static inline const QString PermissionsChecked = QStringLiteral("permissionsCheched");

    explicit Geo(Initialize& app) : app_(app) {}

    void startLocationUpdates() { updating = true; }
    void stopLocationUpdates() { updating = false; }
    bool updating = false;

    void checkPermissions(const QString& caller = {});

private:
    Initialize& app_;
};
