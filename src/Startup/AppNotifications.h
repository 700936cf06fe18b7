#pragma once

#include "runtime/Events.h"
#include "runtime/Json.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class Initialize;

// Push notifications and the device's local notifications. Created in step 11 of the
// start-up; init() sets both up, asks for the notification permission and registers
// the device's push ids with the content server. A push turns into a toast or the
// notification screen; while the app can't show it, it waits as pending.
class AppNotifications {
public:
    static inline const QString LocalChannelId = QStringLiteral("local_notification");
    static inline const QString LocalChannelName = QStringLiteral("Local notification");
    // The action marker of a screen opened from a push.
    static inline const QString PushMarker = QStringLiteral("isPush");

    explicit AppNotifications(Initialize& app);
    ~AppNotifications();
    AppNotifications(const AppNotifications&) = delete;
    AppNotifications& operator=(const AppNotifications&) = delete;

    // Push set-up (then the permission check), then local notifications. Without the
    // platform's push or local service, that part is skipped; a set-up error is
    // reported on the "notifications" channel and the app goes on without it.
    void init();

    // A push is waiting to be shown.
    bool notificationPending = false;
    // The last notification: {id, title, pushbody} from a push ({payload} from a local
    // notification); nullopt once a push screen has been left.
    std::optional<Record> notificationDatas;

    // By the push service's authorisation: asks the user (and checks again when the
    // answer comes), or registers the device, or sends the device request with the
    // "na" ids; then raises "notificationsResponseSend".
    void checkAuthorisation();

    // Opens the notification screen of a record with an id while a push is pending
    // ("isPush" sub-screen, preset notification_preset, target "notification"); plays
    // the "Notification" sound while the app is active, else vibrates. Otherwise nothing.
    void showNotificationPopup(const std::optional<Record>& record);

    // Sets a tag of this device on the push service; an empty tag or value sends
    // nothing. A tag given before the service can take tags is kept (the latest value
    // per tag) and sent once it can.
    void sendTag(const QString& tag, const QString& value);
    const QHash<QString, QString>& pendingTags() const { return pendingTags_; }

    // Posts a local notification (payload {"id": id}); nothing in the app calls it.
    void localNotification(const QString& title, const QString& body, int delayMs = 0, int id = 0,
                           const QString& largeIcon = {});

    // What the screen engine reports: a screen with the "isPush" marker entered (the
    // push has been shown) or left (nothing reopens it), and the back button of a
    // push item page (pending again).
    void pushScreenEntered();
    void pushScreenLeft();
    void pushItemBack();

    // A push payload as the service delivers it (received or tapped), with the app
    // state it arrived in; the push service's events come here.
    void onPush(const QString& payloadText, const QString& appState);

private:
    void setUpPush();
    void setUpLocal();
    void registerPush();
    void onRegistration(const Event& event);
    void sendDeviceRequest(const QString& token, const QString& serviceToken);
    void flushTags();
    void report(const QString& text) const;
    bool appActive() const;
    bool mainLoaded() const;
    QString param(const QString& key) const;

    Initialize& app_;
    bool pushReady_ = false;
    bool registered_ = false;
    bool waitingForAnswer_ = false;
    QHash<QString, QString> pendingTags_;
    std::vector<ListenerId> pushListeners_;
    std::vector<ListenerId> localListeners_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
