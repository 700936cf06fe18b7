#include "Startup/AppNotifications.h"

#include "Initialize.h"

AppNotifications::AppNotifications(Initialize& app) : app_(app) {}

void AppNotifications::sendTag(const QString& key, const QString& value)
{
    PushService* push = app_.platform().push.get();
    if (push && push->canSendTags()) {
        push->sendTag(key, value);
        pending_.remove(key);
    } else {
        pending_.insert(key, value);
    }
}

void AppNotifications::flushTags()
{
    const QHash<QString, QString> tags = pending_;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        sendTag(it.key(), it.value());
}

void AppNotifications::showNotificationPopup()
{
    app_.debug(QStringLiteral("notifications"), QStringLiteral("a notification is pending"));
}
