#pragma once

#include "runtime/Json.h"

#include <QHash>
#include <QString>

class Initialize;

// Push and local notifications. Stands in until their set-up is built: created in
// step 11 of the start-up, it passes tags on to the push service.
class AppNotifications {
public:
    explicit AppNotifications(Initialize& app);

    bool notificationPending = false;
    Record notificationDatas;

    // Sends a tag to the push service. A tag sent before the service can take tags
    // (at start-up it isn't registered yet) is kept and sent by flushTags().
    void sendTag(const QString& key, const QString& value);
    void flushTags();
    const QHash<QString, QString>& pendingTags() const { return pending_; }

    // Asks the push service whether notifications are allowed; raises
    // "notificationsResponseSend" on the stage once it knows (not before push is built).
    void checkAuthorisation() {}

    // Shows the pending notification (nothing to show until push is built).
    void showNotificationPopup();

private:
    Initialize& app_;
    QHash<QString, QString> pending_;
};
