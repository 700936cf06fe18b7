#pragma once

class Initialize;

// The app's permission flags. Stands in until the permission set-up is built: its
// creation (step 7 of the start-up) does nothing yet.
class Permissions {
public:
    explicit Permissions(Initialize& app) : app_(app) {}

    bool GeolocationAuthorized = false;

private:
    [[maybe_unused]] Initialize& app_;
};
