#pragma once

#include "platform/Location.h"
#include "platform/NmeaRecording.h"
#include "runtime/Scheduler.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QGeoPositionInfo;
class QGeoPositionInfoSource;
class NmeaFeed;

// Positions from QtPositioning: the system's default source, or an NMEA recording
// replayed into QNmeaPositionInfoSource; part of the location module, which the app
// loads when it first asks for a position (LazyPositionSource). Whatever the source,
// at most one position per request interval reaches the app (the newest; the first at
// once), paced on the app's scheduler.
//
// The replay keeps the recording's own pace on the app's clock, so a test steps
// through it with the manual clock: each group of sentences that share a time goes
// to Qt's NMEA reader (real-time mode) when its moment comes, counted from the first
// start. After a stop it goes on where the walk is by then, like a phone that kept
// moving; after the last group the last position stays.
class QtPositionSource final : public PositionSource {
public:
    // The system's default source; unavailable when the system has none.
    static std::unique_ptr<QtPositionSource> systemDefault(Scheduler& scheduler);
    // No source at all: a device with location off.
    static std::unique_ptr<QtPositionSource> none(Scheduler& scheduler);
    // nullptr with the reason when the file can't be read or holds no timed sentence.
    static std::unique_ptr<QtPositionSource> nmeaReplay(Scheduler& scheduler, const QString& path,
                                                        QString* why = nullptr);
    static std::unique_ptr<QtPositionSource> nmeaReplayOf(Scheduler& scheduler, const QByteArray& nmea,
                                                          QString* why = nullptr);

    ~QtPositionSource() override;

    bool available() const override { return source_ != nullptr; }
    void start(const LocationRequest& request) override;
    void stop() override;
    bool active() const override { return active_; }

private:
    QtPositionSource(Scheduler& scheduler, std::unique_ptr<QGeoPositionInfoSource> source);
    void arrived(const QGeoPositionInfo& info);
    void deliverPending();
    void feedDue();

    Scheduler& scheduler_;
    std::unique_ptr<NmeaFeed> feed_;                  // the replay's device (before the source: outlives it)
    std::unique_ptr<QGeoPositionInfoSource> source_;
    QList<NmeaRecording::Group> groups_;               // the replay, empty otherwise
    qint64 origin_ = -1;                               // app time of the replay's first start
    int nextGroup_ = 0;
    TimerHandle feedTimer_;
    bool active_ = false;
    qint64 intervalMs_ = 0;
    qint64 lastDelivered_ = -1;
    std::optional<GeoFix> pending_;
    TimerHandle pendingTimer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
