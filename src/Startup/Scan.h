#pragma once

class Initialize;

// The code scanner. Stands in until the scanner is built: its creation (step 7 of
// the start-up) does nothing yet.
class Scan {
public:
    explicit Scan(Initialize& app) : app_(app) {}

private:
    [[maybe_unused]] Initialize& app_;
};
