/*
 * Sends local notifications through a real D-Bus daemon started for the test, first with no
 * notification service on the bus and then with a fake one. DesktopLocalNotifications holds one
 * connection and the fake service another, so a notification crosses the bus as it would on a
 * desktop. Two kinds of time are involved: delays run on the manual clock, while bus traffic needs
 * the Qt event loop, which spinUntil keeps turning. Either way the "received" event must carry the
 * payload; what differs is whether the fallback callback or the service shows the notification.
 */
#include "platform/desktop/DesktopNotifications.h"
#include "runtime/Clock.h"

#include "support/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The desktop's notification service, as a test stands it in on a private bus.
class FakeNotificationService : public QDBusVirtualObject {
public:
    // The parts of one Notify call that the test looks at; the replaced id and the actions are
    // left out.
    struct Call {
        QString app, icon, summary, body;
        QVariantMap hints;
        int timeout = 0;
    };
    QList<Call> calls;

    // The test calls Notify without asking for a description first, so an empty one will do.
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Notify has eight arguments in the desktop notification standard. False leaves any other
        // message unhandled, and QtDBus then answers it with an error.
        if (message.member() != QLatin1String("Notify") || message.arguments().size() != 8)
            return false;
        const QVariantList a = message.arguments();
        // The hints arrive still marshalled, as a QDBusArgument inside the variant, so they need
        // qdbus_cast where the plain arguments convert directly.
        calls.append({a.at(0).toString(), a.at(2).toString(), a.at(3).toString(), a.at(4).toString(),
                      qdbus_cast<QVariantMap>(a.at(6)), a.at(7).toInt()});
        // The reply is the notification's id. Taken after the append, it starts at 1; the standard
        // doesn't allow 0.
        connection.send(message.createReply(QVariant::fromValue(uint(calls.size()))));
        return true;
    }
};

// A session bus of our own: the machine's (if any) is never touched.
struct PrivateBus {
    QProcess daemon;
    QString address;

    // False when dbus-daemon isn't installed, doesn't start, or prints nothing for 5 s; the test
    // is then skipped, not failed.
    bool start()
    {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (exe.isEmpty())
            return false;
        // With --nofork the daemon stays the direct child of this process, so the destructor's
        // kill() reaches it. --print-address is how the test learns where to connect.
        daemon.start(exe, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon.waitForStarted(5000))
            return false;
        // Output may come in pieces: goes on until a whole line is there, so that a cut-off
        // address is never used.
        while (!daemon.canReadLine())
            if (!daemon.waitForReadyRead(5000))
                return false;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        return !address.isEmpty();
    }
    ~PrivateBus()
    {
        // QtDBus keeps connections by name for the whole process. These must be the names given to
        // connectToBus, and they are let go before the daemon is killed.
        for (const QString& name : {QStringLiteral("app"), QStringLiteral("service")})
            QDBusConnection::disconnectFromBus(name);
        daemon.kill();
        daemon.waitForFinished(5000);
    }
};

TEST(DesktopNotifications, GoToTheDesktopServiceWhenOneAnswersElseToTheFallback)
{
    PrivateBus bus;
    if (!bus.start())
        GTEST_SKIP() << "no dbus-daemon on this machine";
    ManualClock clock(0);
    Scheduler scheduler(clock);
    QDBusConnection appBus = QDBusConnection::connectToBus(bus.address, QStringLiteral("app"));
    ASSERT_TRUE(appBus.isConnected());
    QList<QString> shownLocally;
    DesktopLocalNotifications local(
        scheduler, [&](const LocalNotification& n) { shownLocally << n.title; }, [appBus] { return appBus; });
    QStringList delivered;
    local.addListener(QStringLiteral("received"), [&](Event& e) { delivered << e.field("payload").toString(); });
    ASSERT_EQ(local.setUp(true, QStringLiteral("local_notification"), QStringLiteral("Local notification")), QString());

    // Nobody answers on the bus yet: recorded and shown by the app itself.
    EXPECT_FALSE(local.serviceAnswers());
    LocalNotification first;
    first.title = QStringLiteral("Prima");
    first.body = QStringLiteral("senza servizio");
    first.payload = R"({"id":1})";
    local.post(first);
    // Runs what is due now without moving the time; the first notification sets no delay.
    clock.advance(0);
    EXPECT_EQ(shownLocally, QList<QString>{"Prima"});
    EXPECT_EQ(delivered, QStringList{R"({"id":1})"});

    // The desktop's service comes up: the next goes there, after its delay.
    FakeNotificationService service;
    QDBusConnection serviceBus = QDBusConnection::connectToBus(bus.address, QStringLiteral("service"));
    ASSERT_TRUE(serviceBus.registerService(DesktopLocalNotifications::Service));
    ASSERT_TRUE(serviceBus.registerVirtualObject(DesktopLocalNotifications::Path, &service));
    // The app's side learns of the new service through the bus, so the answer changes only after
    // events have been handled.
    ASSERT_TRUE(spinUntil([&] { return local.serviceAnswers(); }));

    LocalNotification second;
    second.title = QStringLiteral("Ritiro pronto");
    second.body = QStringLiteral("Il tuo ordine è pronto");
    second.delayMs = 2000;
    second.payload = R"({"id":2})";
    local.post(second);
    // One millisecond short of the 2000 ms delay: nothing may have left yet.
    clock.advance(1999);
    EXPECT_EQ(local.sentToService(), 0);
    clock.advance(1);
    EXPECT_EQ(local.sentToService(), 1);
    // sentToService() counts at the moment of sending; the call reaches the fake only when the
    // event loop runs.
    ASSERT_TRUE(spinUntil([&] { return !service.calls.isEmpty(); }));
    const auto& call = service.calls.front();
    EXPECT_EQ(call.app, "Selvor");
    EXPECT_EQ(call.summary, "Ritiro pronto");
    EXPECT_EQ(call.body, "Il tuo ordine è pronto");
    // In the standard -1 leaves it to the service how long the notification stays.
    EXPECT_EQ(call.timeout, -1);
    EXPECT_EQ(call.hints.value("desktop-entry").toString(), "selvor");
    // Still the first one alone: what the service takes is not shown a second time by the app.
    EXPECT_EQ(shownLocally.size(), 1);
    EXPECT_EQ(delivered, (QStringList{R"({"id":1})", R"({"id":2})"}));
}

} // namespace
