#pragma once

class PositionSource;
class Scheduler;

// The C interface of the location module (libselvor_location), which holds the app's
// use of QtPositioning (QtPositionSource): the app loads it when it first asks for a
// position (LazyPositionSource), so positioning and its system plugin cost the start
// nothing.
extern "C" {
// The system's default source; null when the system has none. The caller owns it.
PositionSource* selvor_location_system(Scheduler* scheduler);
// A replay of an NMEA recording; null when it holds no timed sentence. The caller owns it.
PositionSource* selvor_location_replay(Scheduler* scheduler, const char* nmea, long long size);
}
