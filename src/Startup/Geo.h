#pragma once

class Initialize;

// Location. Stands in until the location service is built: created in step 7 of the
// start-up; the app's lifecycle already starts and stops its updates.
class Geo {
public:
    explicit Geo(Initialize& app) : app_(app) {}

    void startLocationUpdates() { updating = true; }
    void stopLocationUpdates() { updating = false; }
    bool updating = false;
    // The last position reported, in degrees (0 until one comes).
    double currentLat = 0;
    double currentLon = 0;

private:
    [[maybe_unused]] Initialize& app_;
};
