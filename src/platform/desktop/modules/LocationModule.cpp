/*
 * Creates position sources behind a C interface, releasing ownership to the caller; a system
 * source that isn't available is destroyed and null returned.
 */
#include "LocationModule.h"

#include "platform/desktop/QtPositionSource.h"

extern "C" {

PositionSource* selvor_location_system(Scheduler* scheduler)
{
    auto source = QtPositionSource::systemDefault(*scheduler);
    return source->available() ? source.release() : nullptr;
}

PositionSource* selvor_location_replay(Scheduler* scheduler, const char* nmea, long long size)
{
    return QtPositionSource::nmeaReplayOf(*scheduler, QByteArray(nmea, qsizetype(size))).release();
}

} // extern "C"
