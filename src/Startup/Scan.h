#pragma once

class Initialize;

// The code scanner. Stands in until the scanner is built: its creation (step 7 of
// the start-up) does nothing yet.
class Scan {
public:
    explicit Scan(Initialize& app) : app_(app) {}

    // Whether the device has a scanner, and its camera authorisation check (which
    // writes Permissions::CameraAuthorized).
    bool hasScanner() const { return false; }
    void checkAuthorisation() {}

private:
    [[maybe_unused]] Initialize& app_;
};
