/*
 * Converts permission states to names and back, and simulates both the permission question and the
 * position updates. request() opens one question at a time and delivers the preset answer in a
 * later scheduler call through change(), which tells the listeners. FakePositionSource hands
 * pushed positions to report() only while active, so they leave as ordinary position events.
 */
#include "platform/Location.h"

namespace {
struct StatusNameEntry {
    LocationAuthorisation::Status status;
    const char* name;
};
// Both conversions and statusNames() read this table; a state without a row here gets an empty
// name.
constexpr StatusNameEntry kStatusNames[] = {
    {LocationAuthorisation::Status::NotDetermined, "ask"},
    {LocationAuthorisation::Status::Granted, "granted"},
    {LocationAuthorisation::Status::Denied, "denied"},
    {LocationAuthorisation::Status::DeniedForever, "denied-forever"},
};
} // namespace

QString LocationAuthorisation::statusName(Status s)
{
    for (const auto& e : kStatusNames)
        if (e.status == s)
            return QString::fromLatin1(e.name);
    return {};
}

std::optional<LocationAuthorisation::Status> LocationAuthorisation::statusFromName(const QString& name)
{
    // Case and outer spaces are ignored, so " Denied " matches "denied"; an unknown name gives
    // nothing rather than a default state.
    for (const auto& e : kStatusNames)
        if (name.trimmed().compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.status;
    return std::nullopt;
}

QStringList LocationAuthorisation::statusNames()
{
    QStringList out;
    for (const auto& e : kStatusNames)
        out << QString::fromLatin1(e.name);
    return out;
}

StandInLocationAuthorisation::StandInLocationAuthorisation(Scheduler& scheduler, Status initial, Status answer)
    : scheduler_(scheduler), status_(initial), answer_(answer),
      alive_(std::make_shared<StandInLocationAuthorisation*>(this))
{
}

StandInLocationAuthorisation::~StandInLocationAuthorisation()
{
    *alive_ = nullptr;
}

void StandInLocationAuthorisation::request()
{
    ++requests_;
    // The system shows its question only while nothing is decided for good, and
    // only one at a time.
    if (asking_ || status_ == Status::Granted || status_ == Status::DeniedForever)
        return;
    asking_ = true;
    ++shown_;
    std::weak_ptr<StandInLocationAuthorisation*> weak = alive_;
    scheduler_.callLater(0, [weak] {
        const auto p = weak.lock();
        if (!p || !*p)
            return;
        // The answer is read now, not when the question opened, so a setAnswer() made in between
        // counts. asking_ is cleared first, so a listener told by change() may ask again.
        StandInLocationAuthorisation& self = **p;
        self.asking_ = false;
        if (self.answer_ != Status::NotDetermined)
            self.change(self.answer_);
    });
}

void StandInLocationAuthorisation::change(Status s)
{
    if (s == status_)
        return;
    status_ = s;
    dispatch(Changed, {{QStringLiteral("status"), statusName(s)}});
}

void PositionSource::report(const GeoFix& fix)
{
    dispatch(PositionEvent, {{QStringLiteral("lat"), fix.lat},
                             {QStringLiteral("lon"), fix.lon},
                             {QStringLiteral("accuracy"), fix.accuracyM}});
}

void FakePositionSource::start(const LocationRequest& request)
{
    // An unavailable source records no request and leaves active_ as it was.
    if (!available_)
        return;
    starts_.append(request);
    active_ = true;
}

void FakePositionSource::push(double lat, double lon, double accuracyM)
{
    if (active_)
        report({lat, lon, accuracyM});
}
