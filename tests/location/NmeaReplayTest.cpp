/*
 * Plays recorded NMEA text through the desktop position source and checks which positions come
 * out, and when. Time is a manual clock: a test starts the source and advances the clock, and the
 * position events due by then reach a listener that notes their coordinates, in the replay tests
 * with the clock time. Further checks cover how sentences are grouped by their times, how an
 * unusable recording is refused, and whether the demo recording passes three given points.
 */
#include "platform/desktop/QtPositionSource.h"
#include "runtime/Clock.h"
#include "runtime/Scheduler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One sentence with its checksum.
QByteArray sentence(const char* body)
{
    // An NMEA checksum is the XOR of the characters between "$" and "*", so the body is passed
    // without either.
    quint8 sum = 0;
    for (const char* c = body; *c; ++c)
        sum ^= quint8(*c);
    // A sum below 16 has one hex digit and is padded: 10 becomes "0A".
    return "$" + QByteArray(body) + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// Three moments of a walk in Bologna: 09:30:00, 09:30:05 and 09:30:20, each an RMC
// and a GGA sentence; a satellite sentence without a time and a broken line between.
const QByteArray kWalk = sentence("GPGSV,1,1,00") +
                         sentence("GPRMC,093000.00,A,4429.6850,N,01120.3520,E,11.7,122.0,150324,,,A") +
                         sentence("GPGGA,093000.00,4429.6850,N,01120.3520,E,1,09,0.9,54.0,M,45.0,M,,") +
                         sentence("GPGSA,A,3,04,05,09,12,,,,,,,,,2.5,1.3,2.1") +
                         sentence("GPRMC,093005.00,A,4429.6676,N,01120.3910,E,11.7,122.0,150324,,,A") +
                         sentence("GPGGA,093005.00,4429.6676,N,01120.3910,E,1,09,0.9,54.0,M,45.0,M,,") +
                         "garbage, not a sentence\r\n" +
                         sentence("GPRMC,093020.00,A,4429.6454,N,01120.7786,E,11.7,100.0,150324,,,A") +
                         sentence("GPGGA,093020.00,4429.6454,N,01120.7786,E,1,09,0.9,54.0,M,45.0,M,,");

struct Reported {
    qint64 t;
    double lat, lon;
};

struct Replay {
    // The source is built from scheduler, which is built from clock, so the three must stay
    // declared in that order. The listener captures this, so a Replay must not be copied or moved.
    explicit Replay(const QByteArray& nmea = kWalk) : source(QtPositionSource::nmeaReplayOf(scheduler, nmea))
    {
        // The factory gives null for a recording it refuses; start() has no such check and needs a
        // source.
        if (source)
            source->addListener(PositionSource::PositionEvent, [this](Event& e) {
                seen.push_back({clock.nowMs(), e.field("lat").toDouble(), e.field("lon").toDouble()});
            });
    }
    void start(qint64 intervalMs)
    {
        LocationRequest r;
        r.intervalMs = intervalMs;
        source->start(r);
    }
    ManualClock clock;
    Scheduler scheduler{clock};
    std::unique_ptr<QtPositionSource> source;
    std::vector<Reported> seen;
};

// NMEA packs degrees and minutes together: 4429.6850 is 44 degrees and 29.6850 minutes, so 44 +
// 29.6850 / 60 = 44.49475.
constexpr double kLat0 = 44 + 29.6850 / 60, kLon0 = 11 + 20.3520 / 60;
constexpr double kLat1 = 44 + 29.6676 / 60, kLon1 = 11 + 20.3910 / 60;
constexpr double kLat2 = 44 + 29.6454 / 60, kLon2 = 11 + 20.7786 / 60;

void expectAt(const std::vector<Reported>& seen, const std::vector<Reported>& want)
{
    // Stops before the loop can index past the shorter list. It leaves only this helper, not the
    // test that called it.
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(seen[i].t, want[i].t) << i;
        // 1e-7 degrees of latitude is about 1 cm, enough slack for rounding in the parsed minutes.
        EXPECT_NEAR(seen[i].lat, want[i].lat, 1e-7) << i;
        EXPECT_NEAR(seen[i].lon, want[i].lon, 1e-7) << i;
    }
}

} // namespace

TEST(NmeaReplayTest, PositionsComeAtTheirRecordedTimes)
{
    Replay r;
    ASSERT_TRUE(r.source && r.source->available());
    r.clock.advance(1000); // the replay counts from its first start, not from its creation
    r.start(1000);
    // One millisecond short of the second position, which is due 5000 ms after the start.
    r.clock.advance(4999);
    EXPECT_EQ(r.seen.size(), 1u);
    r.clock.advance(60000);
    // The offsets 0, 5000 and 20000 are counted from the start at 1000.
    expectAt(r.seen, {{1000, kLat0, kLon0}, {6000, kLat1, kLon1}, {21000, kLat2, kLon2}});
}

TEST(NmeaReplayTest, TheIntervalKeepsTheNewestAndAStopPausesNothingButTheReports)
{
    Replay r;
    r.start(10000);
    r.clock.advance(30000);
    // 09:30:05 waits for the interval; 09:30:20 is due at 20 s, 10 s after it.
    expectAt(r.seen, {{0, kLat0, kLon0}, {10000, kLat1, kLon1}, {20000, kLat2, kLon2}});

    Replay s;
    s.start(1000);
    s.clock.advance(1000);
    s.source->stop();
    s.clock.advance(9000); // 09:30:05 passes while stopped
    EXPECT_EQ(s.seen.size(), 1u);
    s.start(1000); // goes on where the walk is now
    s.clock.advance(20000);
    // The restart at 10000 reports the 5 s position at once. The last one still comes at 20000, so
    // the 9 s stop has not shifted the recording.
    expectAt(s.seen, {{0, kLat0, kLon0}, {10000, kLat1, kLon1}, {20000, kLat2, kLon2}});
}

TEST(NmeaReplayTest, GroupsFollowTheTimesAndARecordingWithoutTimesIsRefused)
{
    const auto groups = NmeaRecording::groups(kWalk);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].offsetMs, 0);
    EXPECT_EQ(groups[1].offsetMs, 5000);
    EXPECT_EQ(groups[2].offsetMs, 20000);
    EXPECT_TRUE(groups[0].sentences.contains("GPGSA")); // untimed: with the moment before it
    EXPECT_FALSE(groups[0].sentences.contains("GPGSV")); // before any time: dropped

    // Across midnight the time of day falls, yet the offset must grow: 0.5 s to midnight and 1 s
    // after it make 1500 ms.
    const auto night = NmeaRecording::groups(sentence("GPGGA,235959.50,4429.6850,N,01120.3520,E,1,09,0.9,54,M,,M,,") +
                                                   sentence("GPGGA,000001.00,4429.6850,N,01120.3520,E,1,09,0.9,54,M,,M,,"));
    ASSERT_EQ(night.size(), 2);
    EXPECT_EQ(night[1].offsetMs, 1500);

    QString why;
    ManualClock clock;
    Scheduler scheduler(clock);
    EXPECT_EQ(QtPositionSource::nmeaReplayOf(scheduler, sentence("GPGSV,1,1,00") + "not nmea\r\n", &why), nullptr);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(QtPositionSource::nmeaReplay(scheduler, "/nonexistent/walk.nmea", &why), nullptr);
    // Unlike a refused recording, none() gives a real object that reports itself unavailable.
    EXPECT_FALSE(QtPositionSource::none(scheduler)->available());
}

TEST(NmeaReplayTest, TheDemoWalkPassesTheDemoStores)
{
    ManualClock clock;
    Scheduler scheduler(clock);
    QString why;
    auto source = QtPositionSource::nmeaReplay(scheduler, SELVOR_SOURCE_DIR "/demo/location/bologna-walk.nmea", &why);
    ASSERT_TRUE(source) << why.toStdString();
    std::vector<std::pair<double, double>> seen;
    source->addListener(PositionSource::PositionEvent, [&](Event& e) {
        seen.emplace_back(e.field("lat").toDouble(), e.field("lon").toDouble());
    });
    LocationRequest r;
    r.intervalMs = 2000;
    source->start(r);
    clock.advance(300000);
    ASSERT_GT(seen.size(), 50u);
    // Ugo Bassi, Rizzoli, Strada Maggiore: each passed within 15 m.
    for (const auto& [lat, lon] : {std::pair{44.49446, 11.33985}, {44.49409, 11.34631}, {44.49221, 11.35192}}) {
        // Nearest approach in metres on a flat map: a degree of latitude is taken as 111320 m, and
        // a degree of longitude shrinks by the cosine of the latitude, to about 79 km here.
        double best = 1e9;
        for (const auto& [plat, plon] : seen)
            best = std::min(best, std::hypot((plat - lat) * 111320, (plon - lon) * 111320 * std::cos(lat * M_PI / 180)));
        EXPECT_LT(best, 15) << lat << "," << lon;
    }
}
