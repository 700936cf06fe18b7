#pragma once

#include "runtime/Events.h"
#include "runtime/Scheduler.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

// Push notifications in the shape of the OneSignal service. A payload is the JSON
// text the service delivers: "title", "body", "additionalData" (the server's record),
// "launchURL", and whatever else the sender put in. Events:
//  "authorisationChanged"  field "status": authorisationName()
//  "registration"          fields "state" ("inProgress", "registered", "changed",
//                          "failed", "error"), "token", "playerId"
//  "received", "opened"    fields "payload" (the payload's JSON text, as delivered:
//                          may not be JSON), "appState" ("foreground" or "background")
class PushService : public EventDispatcher {
public:
    enum class Authorisation { NotDetermined, Denied, Authorised, Provisional };
    static QString authorisationName(Authorisation a); // "notDetermined", "denied", "authorised", "provisional"

    virtual bool supported() const = 0;
    // Sets the service up; returns an error text, empty on success.
    virtual QString setUp(const QString& appId, bool displayWhileActive) = 0;
    virtual Authorisation authorisation() const = 0;
    // Asks the user; the answer comes with "authorisationChanged".
    virtual void requestAuthorisation() = 0;
    // Registers with the service; progress comes with "registration" events.
    virtual void registerDevice() = 0;
    virtual QString pushToken() const = 0; // empty before registration
    virtual QString playerId() const = 0;  // the service's id of this device
    virtual bool canSendTags() const = 0;
    virtual void sendTag(const QString& key, const QString& value) = 0;
};

// Our own stand-in: records what it is asked and answers through the scheduler.
// The demo and the tests drive it with inject() (a payload as the service would
// deliver it) and by setting the user's answer to the authorisation request.
class StandInPush final : public PushService {
public:
    explicit StandInPush(Scheduler& scheduler, bool supported = true);
    ~StandInPush() override;

    bool supported() const override { return supported_; }
    QString setUp(const QString& appId, bool displayWhileActive) override;
    Authorisation authorisation() const override { return authorisation_; }
    void requestAuthorisation() override;
    void registerDevice() override;
    QString pushToken() const override { return token_; }
    QString playerId() const override { return playerId_; }
    bool canSendTags() const override { return supported_ && setUp_; }
    void sendTag(const QString& key, const QString& value) override;

    // Test and demo controls.
    void setAnswer(Authorisation a) { answer_ = a; }
    void setAuthorisation(Authorisation a); // as if changed in the system settings
    void setSetUpError(const QString& error) { setUpError_ = error; }
    void setRegistrationFails(bool fails) { registrationFails_ = fails; }
    // Delivers a payload text ("received", or "opened" when tapped) on the next pass;
    // before the device has registered it waits, as a push can't reach it before.
    void inject(const QByteArray& payloadText, const QString& appState, bool tapped = false);

    QString appId() const { return appId_; }
    bool displayWhileActive() const { return displayWhileActive_; }
    bool isSetUp() const { return setUp_; }
    int authorisationRequests() const { return authRequests_; }
    int registrations() const { return registrations_; }
    const QList<QPair<QString, QString>>& tags() const { return tags_; }

private:
    void later(std::function<void(StandInPush&)> fn);

    Scheduler& scheduler_;
    bool supported_;
    bool setUp_ = false;
    QString appId_;
    bool displayWhileActive_ = true;
    QString setUpError_;
    Authorisation authorisation_ = Authorisation::NotDetermined;
    Authorisation answer_ = Authorisation::Authorised;
    bool registrationFails_ = false;
    QString token_, playerId_;
    int authRequests_ = 0, registrations_ = 0;
    QList<QPair<QString, QString>> tags_;
    struct Delivery {
        QString payload;
        QString appState;
        bool tapped = false;
    };
    QList<Delivery> waiting_;
    void deliver(const Delivery& d);
    std::shared_ptr<StandInPush*> alive_;
};

struct LocalNotification {
    int id = 0;
    QString title;
    QString body;
    qint64 delayMs = 0;
    QString smallIcon;
    QString iconColour;
    QString largeIcon;
    QByteArray payload; // JSON text
    bool vibrate = true;
    bool lights = true;
};

// The device's local notifications. Event "received" (field "payload": its text)
// when a posted notification is delivered.
class LocalNotifications : public EventDispatcher {
public:
    virtual bool supported() const = 0;
    // Returns an error text, empty on success.
    virtual QString setUp(bool displayWhileActive, const QString& channelId, const QString& channelName) = 0;
    virtual void post(const LocalNotification& notification) = 0;
};

// Records posts and delivers each after its delay through the scheduler.
class StandInLocalNotifications final : public LocalNotifications {
public:
    explicit StandInLocalNotifications(Scheduler& scheduler, bool supported = true);
    ~StandInLocalNotifications() override;
    bool supported() const override { return supported_; }
    QString setUp(bool displayWhileActive, const QString& channelId, const QString& channelName) override;
    void post(const LocalNotification& notification) override;

    const QList<LocalNotification>& posted() const { return posted_; }
    QString channelId() const { return channelId_; }
    QString channelName() const { return channelName_; }
    bool displayWhileActive() const { return displayWhileActive_; }

    // Called with each delivered notification (the desktop shows it as a toast).
    void setPresenter(std::function<void(const LocalNotification&)> fn) { presenter_ = std::move(fn); }

private:
    Scheduler& scheduler_;
    bool supported_;
    bool displayWhileActive_ = false;
    QString channelId_, channelName_;
    QList<LocalNotification> posted_;
    std::function<void(const LocalNotification&)> presenter_;
    std::shared_ptr<StandInLocalNotifications*> alive_;
};
