/*
 * Keeps a record of each posted notification, waits out its delay on the scheduler, then sends it
 * over D-Bus or hands it to the fallback, and raises "received" on either route. The bus
 * connection is made when first needed and reused afterwards.
 */
#include "platform/desktop/DesktopNotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

DesktopLocalNotifications::DesktopLocalNotifications(Scheduler& scheduler, Presenter fallback, Bus bus)
    : scheduler_(scheduler), fallback_(std::move(fallback)), connect_(std::move(bus))
{
}

const QDBusConnection& DesktopLocalNotifications::bus() const
{
    if (!bus_)
        bus_ = connect_();
    return *bus_;
}

DesktopLocalNotifications::~DesktopLocalNotifications()
{
    // Scheduled deliveries hold a weak pointer to this token; once it is gone, those that still
    // fire do nothing.
    alive_.reset();
}

QString DesktopLocalNotifications::setUp(bool, const QString&, const QString& channelName)
{
    // The desktop shows notifications whether the app is active or not; the channel
    // name becomes the notifications' category text.
    channelName_ = channelName;
    return {};
}

bool DesktopLocalNotifications::serviceAnswers() const
{
    if (!bus().isConnected())
        return false;
    const QDBusConnectionInterface* names = bus().interface();
    return names && names->isServiceRegistered(Service).value();
}

void DesktopLocalNotifications::post(const LocalNotification& notification)
{
    posted_.append(notification);
    const std::weak_ptr<int> alive = alive_;
    // A negative delay counts as 0. The notification is captured by value because the caller's may
    // be gone when the call runs.
    scheduler_.callLater(std::max<qint64>(0, notification.delayMs), [this, alive, notification] {
        if (!alive.expired())
            deliver(notification);
    });
}

void DesktopLocalNotifications::deliver(const LocalNotification& notification)
{
    // Asked at each delivery, so a service that appears or quits between two notifications changes
    // the route of the next.
    if (serviceAnswers()) {
        QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
        QVariantMap hints;
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
        hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("selvor"));
        if (!channelName_.isEmpty())
            hints.insert(QStringLiteral("x-selvor-channel"), channelName_);
        // The explicit uint and int give the arguments the D-Bus types Notify expects; 0 replaces
        // no earlier notification and -1 leaves the expiry to the service.
        call << QStringLiteral("Selvor") << uint(0) << QString() << notification.title << notification.body
             << QStringList() << hints << int(-1);
        // The answer (the desktop's id for it) is not needed.
        bus().asyncCall(call);
        ++sent_;
    } else {
        ++presented_;
        if (fallback_)
            fallback_(notification);
    }
    dispatch(QStringLiteral("received"), {{QStringLiteral("payload"), QString::fromUtf8(notification.payload)}});
}
