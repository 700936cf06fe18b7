// An NMEA recording as the location replay reads it: grouped by the sentences' times,
// then fed at its pace to Qt's reader, and the positions that come of it.
#include "FuzzSupport.h"

#include "platform/NmeaRecording.h"
#include "platform/desktop/QtPositionSource.h"
#include "runtime/Clock.h"
#include "runtime/Scheduler.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray nmea = Fuzz::bytes(data, size);
    const QList<NmeaRecording::Group> groups = NmeaRecording::groups(nmea);
    ManualClock clock;
    Scheduler scheduler(clock);
    auto source = QtPositionSource::nmeaReplayOf(scheduler, nmea);
    if (!source)
        return 0;
    int positions = 0;
    source->addListener(PositionSource::PositionEvent, [&positions](Event&) { ++positions; });
    LocationRequest request;
    request.intervalMs = 1000;
    source->start(request);
    // Through the whole walk, a moment at a time.
    for (const NmeaRecording::Group& g : groups)
        if (g.offsetMs >= clock.nowMs())
            clock.advance(g.offsetMs - clock.nowMs() + 1);
    clock.advance(2000);
    source->stop();
    return 0;
}
