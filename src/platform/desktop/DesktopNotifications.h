#pragma once

#include "platform/Push.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <optional>

// Local notifications on the desktop's notification service (org.freedesktop.
// Notifications over the D-Bus session bus) when one answers there; otherwise they
// are recorded and handed to the fallback presenter (the shell shows a toast).
// Either way each is delivered ("received") after its delay, through the scheduler.
class DesktopLocalNotifications final : public QObject, public LocalNotifications {
public:
    static inline const QString Service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString Path = QStringLiteral("/org/freedesktop/Notifications");

    using Presenter = std::function<void(const LocalNotification&)>;
    // The bus is asked for when the first notification is delivered: connecting starts
    // D-Bus's own thread, which a start without notifications needn't pay for.
    using Bus = std::function<QDBusConnection()>;
    DesktopLocalNotifications(Scheduler& scheduler, Presenter fallback,
                              Bus bus = [] { return QDBusConnection::sessionBus(); });
    ~DesktopLocalNotifications() override;

    bool supported() const override { return true; }
    QString setUp(bool displayWhileActive, const QString& channelId, const QString& channelName) override;
    void post(const LocalNotification& notification) override;

    // Whether the notification service answers on the bus now.
    bool serviceAnswers() const;
    const QList<LocalNotification>& posted() const { return posted_; }
    // How many went to the desktop's service, how many to the fallback.
    int sentToService() const { return sent_; }
    int presentedLocally() const { return presented_; }

private:
    void deliver(const LocalNotification& notification);

    const QDBusConnection& bus() const;

    Scheduler& scheduler_;
    Presenter fallback_;
    Bus connect_;
    mutable std::optional<QDBusConnection> bus_;
    QString channelName_;
    QList<LocalNotification> posted_;
    int sent_ = 0;
    int presented_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
