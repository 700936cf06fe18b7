#include "platform/desktop/QtPositionSource.h"

#include "runtime/Log.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QIODevice>
#include <QNmeaPositionInfoSource>

#include <algorithm>

// A read-only device that the replay fills and Qt's NMEA reader empties.
class NmeaFeed final : public QIODevice {
public:
    NmeaFeed() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    void append(const QByteArray& data)
    {
        buffer_.append(data);
        emit readyRead();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return buffer_.size() + QIODevice::bytesAvailable(); }
    bool canReadLine() const override { return buffer_.contains('\n') || QIODevice::canReadLine(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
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
    const std::optional<QByteArray> nmea = NmeaRecording::read(path, why);
    return nmea ? nmeaReplayOf(scheduler, *nmea, why) : nullptr;
}

std::unique_ptr<QtPositionSource> QtPositionSource::nmeaReplayOf(Scheduler& scheduler, const QByteArray& nmea,
                                                                 QString* why)
{
    QList<NmeaRecording::Group> groups = NmeaRecording::groups(nmea);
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
    auto source = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::RealTimeMode);
    source->setDevice(feed.get());
    std::unique_ptr<QtPositionSource> self(new QtPositionSource(scheduler, std::move(source)));
    self->feed_ = std::move(feed);
    self->groups_ = std::move(groups);
    return self;
}

QtPositionSource::QtPositionSource(Scheduler& scheduler, std::unique_ptr<QGeoPositionInfoSource> source)
    : scheduler_(scheduler), source_(std::move(source))
{
    if (!source_)
        return;
    QObject::connect(source_.get(), &QGeoPositionInfoSource::positionUpdated, source_.get(),
                     [this](const QGeoPositionInfo& info) { arrived(info); });
    QObject::connect(source_.get(), &QGeoPositionInfoSource::errorOccurred, source_.get(),
                     [](QGeoPositionInfoSource::Error error) {
                         qCInfo(lcPlatform) << "location: source error" << int(error);
                     });
}

QtPositionSource::~QtPositionSource()
{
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
    if (active_)
        source_->stopUpdates();
    active_ = true;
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
    if (origin_ < 0)
        origin_ = now;
    // Where the walk is now: the last moment already due, then the next ones on time.
    int due = -1;
    for (int i = 0; i < groups_.size() && origin_ + groups_.at(i).offsetMs <= now; ++i)
        due = i;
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
    while (nextGroup_ < groups_.size() && origin_ + groups_.at(nextGroup_).offsetMs <= now)
        feed_->append(groups_.at(nextGroup_++).sentences);
    if (nextGroup_ >= groups_.size())
        return;
    const std::weak_ptr<int> alive = alive_;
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
    pending_.reset();
    if (source_)
        source_->stopUpdates();
}

void QtPositionSource::arrived(const QGeoPositionInfo& info)
{
    if (!active_ || !info.isValid() || !info.coordinate().isValid())
        return;
    GeoFix fix{info.coordinate().latitude(), info.coordinate().longitude(), -1};
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        fix.accuracyM = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    const qint64 now = scheduler_.now();
    if (lastDelivered_ < 0 || now - lastDelivered_ >= intervalMs_) {
        pendingTimer_.cancel();
        pending_.reset();
        lastDelivered_ = now;
        report(fix);
        return;
    }
    pending_ = fix;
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
    pending_.reset();
    lastDelivered_ = scheduler_.now();
    report(fix);
}
