/*
 * Delivers positions from the system's source or from a recorded NMEA text, no more often than the
 * requested interval. For a replay, groupNmea() cuts the text into moments, feedDue() writes each
 * into NmeaFeed when the scheduler's clock reaches it, and Qt's NMEA reader turns it into a
 * position. Both kinds then meet in arrived(), which reports a fix or holds it for
 * deliverPending(). The timers' callbacks check alive_ before they touch the object.
 */
#include "platform/QtPositionSource.h"

#include "runtime/Log.h"

#include <QFile>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QIODevice>
#include <QNmeaPositionInfoSource>
#include <QTime>

#include <algorithm>

// A read-only device that the replay fills and Qt's NMEA reader empties.
class NmeaFeed final : public QIODevice {
public:
    // Unbuffered, so that QIODevice keeps no read buffer of its own beside buffer_.
    NmeaFeed() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    void append(const QByteArray& data)
    {
        // The data must be in place before the signal, as the reader may read during it.
        buffer_.append(data);
        emit readyRead();
    }
    bool isSequential() const override { return true; }
    // The base class part counts bytes QIODevice itself holds, such as those put back after a
    // peek.
    qint64 bytesAvailable() const override { return buffer_.size() + QIODevice::bytesAvailable(); }
    bool canReadLine() const override { return buffer_.contains('\n') || QIODevice::canReadLine(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // With 70 bytes waiting and room for 100 it hands out 70. An empty buffer gives 0, which
        // means nothing at present; -1 would mean the end of the stream.
        const qint64 n = std::min<qint64>(maxSize, buffer_.size());
        std::copy_n(buffer_.constData(), n, data);
        buffer_.remove(0, n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray buffer_;
};

namespace {

// The time of a sentence in ms since midnight, when its kind carries one.
std::optional<qint64> sentenceTime(const QByteArray& line)
{
    // Seven characters are the least for "$", a two-letter talker, a three-letter kind and a
    // comma.
    if (!line.startsWith('$') || line.size() < 7)
        return std::nullopt;
    // Skips the talker, so "$GPRMC" and "$GNRMC" are treated alike.
    const QByteArray kind = line.mid(3, 3);
    int field = -1;
    // Fields count from 0, the sentence's name. GLL puts its position first, so its time comes in
    // field 5.
    if (kind == "RMC" || kind == "GGA" || kind == "GNS" || kind == "ZDA")
        field = 1;
    else if (kind == "GLL")
        field = 5;
    if (field < 0)
        return std::nullopt;
    QByteArray body = line;
    // Cuts off the checksum, which would otherwise stick to the last field.
    if (const qsizetype star = body.indexOf('*'); star > 0)
        body.truncate(star);
    const QList<QByteArray> fields = body.split(',');
    if (fields.size() <= field)
        return std::nullopt;
    const QByteArray t = fields.at(field).trimmed();
    // A receiver without a time yet leaves the field empty; such a sentence counts as untimed.
    if (t.size() < 6)
        return std::nullopt;
    const QTime time = QTime::fromString(QString::fromLatin1(t.left(6)), QStringLiteral("HHmmss"));
    if (!time.isValid())
        return std::nullopt;
    qint64 ms = time.msecsSinceStartOfDay();
    // "123519.50" gives 45319000 ms for 12:35:19, then ".50" is read as 0.50 and adds 500, making
    // 45319500. A fraction that can't be parsed leaves the whole second.
    if (t.size() > 7 && t.at(6) == '.') {
        bool ok = false;
        const double fraction = QByteArray("0").append(t.mid(6)).toDouble(&ok);
        if (ok)
            ms += qRound64(fraction * 1000);
    }
    return ms;
}

QGeoPositionInfoSource::PositioningMethods methodsFor(LocationRequest::Priority p)
{
    switch (p) {
    case LocationRequest::Priority::HighAccuracy:
        return QGeoPositionInfoSource::SatellitePositioningMethods;
    case LocationRequest::Priority::LowPower:
        return QGeoPositionInfoSource::NonSatellitePositioningMethods;
    case LocationRequest::Priority::Balanced:
        break;
    }
    return QGeoPositionInfoSource::AllPositioningMethods;
}

} // namespace

QList<QtPositionSource::NmeaGroup> QtPositionSource::groupNmea(const QByteArray& nmea)
{
    QList<NmeaGroup> groups;
    // lastTime is a time of day, while first and last also include the days passed; -1 means none
    // seen yet.
    qint64 first = -1, last = -1, days = 0, lastTime = -1;
    for (QByteArray line : nmea.split('\n')) {
        // Trimming also removes a carriage return, so both kinds of line ending work; one uniform
        // ending is put back below.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        line.append("\r\n");
        const std::optional<qint64> t = sentenceTime(line);
        if (t && *t != lastTime) {
            // A time of day that goes backwards is taken as a new day. From 235959 to 000000 the
            // time falls from 86399000 to 0, days becomes 1, and the offset grows by 1000 ms.
            if (lastTime >= 0 && *t < lastTime)
                ++days; // past midnight
            lastTime = *t;
            const qint64 absolute = days * 86400000 + *t;
            if (first < 0)
                first = absolute;
            // Rounding can make two times meet: 235959.9996 becomes 86400000, the same moment as
            // 000000 on the next day, and both stay in one group.
            if (absolute != last || groups.isEmpty())
                groups.append(NmeaGroup{absolute - first, {}});
            last = absolute;
        }
        if (groups.isEmpty())
            continue; // nothing timed yet: no moment to put it in
        groups.last().sentences.append(line);
    }
    return groups;
}

// Returns an object even when the system has no source; its start() then does nothing.
std::unique_ptr<QtPositionSource> QtPositionSource::systemDefault(Scheduler& scheduler)
{
    std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
    if (!source)
        qCInfo(lcPlatform) << "location: the system has no position source";
    return std::unique_ptr<QtPositionSource>(new QtPositionSource(scheduler, std::move(source)));
}

std::unique_ptr<QtPositionSource> QtPositionSource::none(Scheduler& scheduler)
{
    return std::unique_ptr<QtPositionSource>(new QtPositionSource(scheduler, nullptr));
}

std::unique_ptr<QtPositionSource> QtPositionSource::nmeaReplay(Scheduler& scheduler, const QString& path, QString* why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = file.errorString();
        return nullptr;
    }
    // A recording is a few hundred kilobytes at most; more is not a recording.
    constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    // Checked before readAll(), so an oversized file is not loaded into memory.
    if (file.size() > kMaxBytes) {
        if (why)
            *why = QStringLiteral("larger than 16 MB");
        return nullptr;
    }
    return nmeaReplayOf(scheduler, file.readAll(), why);
}

std::unique_ptr<QtPositionSource> QtPositionSource::nmeaReplayOf(Scheduler& scheduler, const QByteArray& nmea,
                                                                 QString* why)
{
    QList<NmeaGroup> groups = groupNmea(nmea);
    if (groups.isEmpty()) {
        if (why)
            *why = QStringLiteral("no NMEA sentence with a time");
        return nullptr;
    }
    // Qt's reader holds a position back for 20 ms of wall-clock time to merge late
    // sentences; the replay hands over whole moments, so it may pass them on at once.
    if (qEnvironmentVariableIsEmpty("QT_NMEA_PUSH_DELAY"))
        qputenv("QT_NMEA_PUSH_DELAY", "-1");
    auto feed = std::make_unique<NmeaFeed>();
    // Real-time mode passes data on as it arrives, which leaves the pace to feedDue().
    auto source = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::RealTimeMode);
    source->setDevice(feed.get());
    std::unique_ptr<QtPositionSource> self(new QtPositionSource(scheduler, std::move(source)));
    // Moving the pointer does not move the device, so the address given to the source stays good.
    self->feed_ = std::move(feed);
    self->groups_ = std::move(groups);
    return self;
}

QtPositionSource::QtPositionSource(Scheduler& scheduler, std::unique_ptr<QGeoPositionInfoSource> source)
    : scheduler_(scheduler), source_(std::move(source))
{
    if (!source_)
        return;
    // The source is the context of both connections, so they end with it; it is owned here, so the
    // captured this outlives them.
    QObject::connect(source_.get(), &QGeoPositionInfoSource::positionUpdated, source_.get(),
                     [this](const QGeoPositionInfo& info) { arrived(info); });
    QObject::connect(source_.get(), &QGeoPositionInfoSource::errorOccurred, source_.get(),
                     [](QGeoPositionInfoSource::Error error) {
                         qCInfo(lcPlatform) << "location: source error" << int(error);
                     });
}

QtPositionSource::~QtPositionSource()
{
    // Expires the weak references held by timer callbacks before anything else is taken down.
    alive_.reset();
    feedTimer_.cancel();
    pendingTimer_.cancel();
    source_.reset(); // before the device it reads
}

void QtPositionSource::start(const LocationRequest& request)
{
    if (!source_)
        return;
    intervalMs_ = std::max<qint64>(0, request.intervalMs);
    // A second start() while running restarts the source so that it takes the new settings.
    if (active_)
        source_->stopUpdates();
    active_ = true;
    // No groups means a live source, which gets the priority and interval itself. Qt takes an int,
    // so a longer interval is capped there.
    if (groups_.isEmpty()) {
        source_->setPreferredPositioningMethods(methodsFor(request.priority));
        source_->setUpdateInterval(int(std::min<qint64>(intervalMs_, INT_MAX)));
        source_->startUpdates();
        return;
    }
    // The replay paces itself; Qt's reader passes every moment on.
    source_->setUpdateInterval(0);
    source_->startUpdates();
    const qint64 now = scheduler_.now();
    // Set only at the first start: the recording's clock runs on through a stop(), and a later
    // start() joins it where it is by then.
    if (origin_ < 0)
        origin_ = now;
    // Where the walk is now: the last moment already due, then the next ones on time.
    int due = -1;
    for (int i = 0; i < groups_.size() && origin_ + groups_.at(i).offsetMs <= now; ++i)
        due = i;
    // With moments at 0, 1000, 2000 and 3000 ms and a start 2500 ms after the origin, due is 2:
    // the first two are skipped, the third is fed now and the last 500 ms later. The index only
    // moves forward, so a moment already fed is not repeated.
    if (due > nextGroup_)
        nextGroup_ = due;
    feedDue();
}

void QtPositionSource::feedDue()
{
    feedTimer_.cancel();
    if (!active_ || !feed_)
        return;
    const qint64 now = scheduler_.now();
    // The index advances before append() runs, so a start() called from within a report does not
    // feed the same moment again.
    while (nextGroup_ < groups_.size() && origin_ + groups_.at(nextGroup_).offsetMs <= now)
        feed_->append(groups_.at(nextGroup_++).sentences);
    if (nextGroup_ >= groups_.size())
        return;
    const std::weak_ptr<int> alive = alive_;
    // The loop has stopped at a moment still to come, so the delay is above zero. Each run sets
    // one timer for the next moment, until the recording ends.
    feedTimer_ = scheduler_.callLater(origin_ + groups_.at(nextGroup_).offsetMs - now, [this, alive] {
        if (!alive.expired())
            feedDue();
    });
}

void QtPositionSource::stop()
{
    if (!active_)
        return;
    active_ = false;
    feedTimer_.cancel();
    pendingTimer_.cancel();
    // A held fix is dropped, but lastDelivered_ stays, so the interval also counts across a stop
    // and a new start.
    pending_.reset();
    if (source_)
        source_->stopUpdates();
}

void QtPositionSource::arrived(const QGeoPositionInfo& info)
{
    if (!active_ || !info.isValid() || !info.coordinate().isValid())
        return;
    // An accuracy of -1 stands for unknown.
    GeoFix fix{info.coordinate().latitude(), info.coordinate().longitude(), -1};
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        fix.accuracyM = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    const qint64 now = scheduler_.now();
    // The first fix goes out at once. With an interval of 5000 and the last report at 10000, a fix
    // at 12000 is held, one at 13000 replaces it, and that one is reported at 15000.
    if (lastDelivered_ < 0 || now - lastDelivered_ >= intervalMs_) {
        pendingTimer_.cancel();
        pending_.reset();
        lastDelivered_ = now;
        report(fix);
        return;
    }
    pending_ = fix;
    // The running timer already aims at the end of the interval; only the fix it will deliver has
    // changed.
    if (pendingTimer_.active())
        return;
    const std::weak_ptr<int> alive = alive_;
    pendingTimer_ = scheduler_.callLater(lastDelivered_ + intervalMs_ - now, [this, alive] {
        if (!alive.expired())
            deliverPending();
    });
}

void QtPositionSource::deliverPending()
{
    if (!active_ || !pending_)
        return;
    const GeoFix fix = *pending_;
    // Cleared and timed before report(), so that a listener calling start() or stop() finds the
    // state already settled.
    pending_.reset();
    lastDelivered_ = scheduler_.now();
    report(fix);
}
