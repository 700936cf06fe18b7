/*
 * Plays the part of the push service and of the device's local notifications. Requests only change
 * state or count; the answers are queued on the scheduler and come back as dispatched events, so a
 * listener hears them after the request has returned. Push needs setUp() first, then
 * registerDevice(), which creates the player id; payloads injected before that id exists wait in
 * waiting_. Both classes guard their queued calls with alive_, a shared cell holding the object's
 * address.
 */
#include "platform/Push.h"

#include "runtime/Log.h"

#include <QUuid>

#include <utility>

// These texts are the "status" field of "authorisationChanged". A value outside the enum falls
// through to a null string.
QString PushService::authorisationName(Authorisation a)
{
    switch (a) {
    case Authorisation::NotDetermined:
        return QStringLiteral("notDetermined");
    case Authorisation::Denied:
        return QStringLiteral("denied");
    case Authorisation::Authorised:
        return QStringLiteral("authorised");
    case Authorisation::Provisional:
        return QStringLiteral("provisional");
    }
    return {};
}

StandInPush::StandInPush(Scheduler& scheduler, bool supported)
    : scheduler_(scheduler), supported_(supported), alive_(std::make_shared<StandInPush*>(this))
{
}

// Calls still queued in the scheduler hold only a weak reference to this cell, so after this they
// find nothing to run on.
StandInPush::~StandInPush()
{
    *alive_ = nullptr;
}

// The function receives the object as an argument rather than capturing this, so it runs only if
// the object still exists when its turn comes.
void StandInPush::later(std::function<void(StandInPush&)> fn)
{
    std::weak_ptr<StandInPush*> weak = alive_;
    scheduler_.callLater(0, [weak, fn = std::move(fn)] {
        const auto p = weak.lock();
        if (p && *p)
            fn(**p);
    });
}

// A refused call leaves the fields as they were, so an earlier successful set-up stays in force.
QString StandInPush::setUp(const QString& appId, bool displayWhileActive)
{
    if (!supported_)
        return QStringLiteral("push notifications not supported");
    if (!setUpError_.isEmpty())
        return setUpError_;
    appId_ = appId;
    displayWhileActive_ = displayWhileActive;
    setUp_ = true;
    return {};
}

void StandInPush::setAuthorisation(Authorisation a)
{
    if (a == authorisation_)
        return;
    authorisation_ = a;
    dispatch(QStringLiteral("authorisationChanged"), {{QStringLiteral("status"), authorisationName(a)}});
}

void StandInPush::requestAuthorisation()
{
    // Counted before the checks, so ignored requests show up in authorisationRequests() too.
    ++authRequests_;
    if (!setUp_ || authorisation_ != Authorisation::NotDetermined)
        return;
    // answer_ is read when the call runs, so setAnswer() still counts between the request and the
    // next pass.
    later([](StandInPush& self) { self.setAuthorisation(self.answer_); });
}

void StandInPush::registerDevice()
{
    ++registrations_;
    if (!setUp_)
        return;
    later([](StandInPush& self) {
        self.dispatch(QStringLiteral("registration"), {{QStringLiteral("state"), QStringLiteral("inProgress")}});
    });
    // Queued with the same zero delay as "inProgress", so the order of the two events rests on the
    // scheduler keeping the order of posting.
    later([](StandInPush& self) {
        // A failure leaves waiting_ alone; the payloads go out after a later registration that
        // succeeds.
        if (self.registrationFails_) {
            self.dispatch(QStringLiteral("registration"), {{QStringLiteral("state"), QStringLiteral("failed")}});
            return;
        }
        // Made once: registering again reports the same id and token. The token is two UUIDs of 32
        // hex digits each, 64 in all.
        if (self.playerId_.isEmpty()) {
            self.playerId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
            self.token_ = QUuid::createUuid().toString(QUuid::Id128) + QUuid::createUuid().toString(QUuid::Id128);
        }
        self.dispatch(QStringLiteral("registration"), {{QStringLiteral("state"), QStringLiteral("registered")},
                                                      {QStringLiteral("token"), self.token_},
                                                      {QStringLiteral("playerId"), self.playerId_}});
        // Emptying the list here keeps a second registration from delivering the same payloads
        // again.
        const QList<Delivery> waiting = std::exchange(self.waiting_, {});
        for (const Delivery& d : waiting)
            self.deliver(d);
    });
}

void StandInPush::sendTag(const QString& key, const QString& value)
{
    if (!canSendTags())
        return;
    // Appends without looking for the key, so sending one key twice leaves two entries in order.
    tags_.append({key, value});
}

void StandInPush::inject(const QByteArray& payloadText, const QString& appState, bool tapped)
{
    const Delivery d{QString::fromUtf8(payloadText), appState, tapped};
    // The player id is the sign of a finished registration; setUp() alone does not open the way.
    if (playerId_.isEmpty())
        waiting_.append(d);
    else
        deliver(d);
}

void StandInPush::deliver(const Delivery& d)
{
    later([d](StandInPush& self) {
        self.dispatch(d.tapped ? QStringLiteral("opened") : QStringLiteral("received"),
                      {{QStringLiteral("payload"), d.payload}, {QStringLiteral("appState"), d.appState}});
    });
}

StandInLocalNotifications::StandInLocalNotifications(Scheduler& scheduler, bool supported)
    : scheduler_(scheduler), supported_(supported), alive_(std::make_shared<StandInLocalNotifications*>(this))
{
}

StandInLocalNotifications::~StandInLocalNotifications()
{
    *alive_ = nullptr;
}

QString StandInLocalNotifications::setUp(bool displayWhileActive, const QString& channelId, const QString& channelName)
{
    if (!supported_)
        return QStringLiteral("local notifications not supported");
    displayWhileActive_ = displayWhileActive;
    channelId_ = channelId;
    channelName_ = channelName;
    return {};
}

void StandInLocalNotifications::post(const LocalNotification& notification)
{
    if (!supported_)
        return;
    // Recorded at once, so posted() also lists notifications whose delay is still running.
    posted_.append(notification);
    std::weak_ptr<StandInLocalNotifications*> weak = alive_;
    // A negative delay counts as none: -500 becomes 0.
    scheduler_.callLater(std::max<qint64>(0, notification.delayMs), [weak, notification] {
        const auto p = weak.lock();
        if (!p || !*p)
            return;
        auto& self = **p;
        // The presenter runs before the event, and only if one is set.
        if (self.presenter_)
            self.presenter_(notification);
        self.dispatch(QStringLiteral("received"), {{QStringLiteral("payload"), QString::fromUtf8(notification.payload)}});
    });
}
