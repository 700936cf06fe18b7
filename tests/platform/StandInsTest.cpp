#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(UrlOpener, AllowListAsATable)
{
    struct Case {
        const char* address;
        bool opens;
    } cases[] = {
        {"https://www.selvor.it/volantino", true},
        {"http://www.selvor.it/", true},
        {"HTTPS://WWW.SELVOR.IT/", true},
        {"mailto:servizio.clienti@selvor.it?subject=Ciao", true},
        {"tel:+390212345678", true},
        {"  https://www.selvor.it/  ", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,<b>x</b>", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"ftp://files.selvor.it/a", false},
        {"market://details?id=it.selvor.app", false},
        {"sms:+39021234", false},
        // Mail: the address and the subject, body, cc and bcc fields only.
        {"mailto:a@selvor.it,b@selvor.it?Subject=Ciao&body=Testo%20lungo&cc=c@selvor.it&bcc=d@selvor.it", true},
        {"mailto:servizio@selvor.it?attach=/home/user/.ssh/id_rsa", false},
        {"mailto:servizio@selvor.it?subject=x&attachment=file:///etc/passwd", false},
        {"mailto:servizio@selvor.it?from=boss@selvor.it", false},
        {"mailto:servizio@selvor.it?cc=--exec", false},
        {"mailto:?subject=senza%20indirizzo", false},
        {"mailto:non-un-indirizzo", false},
        // No user info in web addresses.
        {"https://user:password@www.selvor.it/", false},
        {"https://user@www.selvor.it/", false},
        {"https://@www.selvor.it/", false},
        {"https://www.selvor.it/path@x", true},
        // Phone: digits and a leading "+" once spaces, dots, dashes and brackets are dropped.
        {"tel:+39 (02) 1234-5678", true},
        {"tel:+39 800 123 456", true},
        {" tel:+39.800.123.456 ", true},
        {"tel:+39%20800%20123%20456", true},
        {"tel:39+800", false},
        {"tel:+39 800 123 456;ext=1", false},
        {"tel:+39 800 abc", false},
        {"tel: . - ()", false},
        {"tel:*21*0212345678%23", false},
        {"tel:%2A%2306%23", false},
        {"tel:*#06#", false},
        {"tel:+3902?call=1", false},
        {"tel:()-", false},
        {"https://", false},
        {"http:///nohost", false},
        {"mailto:", false},
        {"tel:", false},
        {"www.selvor.it", false},
        {"/index.php?view=item", false},
        {"", false},
    };
    FakeUrlOpener opener;
    for (const auto& c : cases) {
        opener.clear();
        EXPECT_EQ(opener.open(QString::fromUtf8(c.address)), c.opens) << c.address;
        EXPECT_EQ(opener.opened().size(), c.opens ? 1 : 0) << c.address;
    }
}

TEST(RecordingAnalytics, KeepsOnlyWhatTheServiceWouldAccept)
{
    RecordingAnalytics a;
    a.logEvent("screen_view", {{"screen_name", "Home"}});
    EXPECT_TRUE(a.events().isEmpty()) << "nothing while collection is off";
    a.setCollectionEnabled(true);
    a.setUserProperty("Build", "Android-4.0.105");
    a.logEvent("screen_view", {{"screen_name", "Offerte itemlist  12"}, {"screen_class", "itemlist"}});
    a.logEvent(QString(41, 'e'), {});
    a.logEvent("firebase_thing", {});
    a.logEvent("9lives", {});
    a.logEvent("select_content", {{"item_name", QString(130, 'x')}, {"bad name", "v"}});
    ASSERT_EQ(a.events().size(), 2);
    EXPECT_EQ(a.events()[0].param("screen_class"), "itemlist");
    EXPECT_EQ(a.events()[1].param("item_name").size(), RecordingAnalytics::kMaxValueLength);
    EXPECT_EQ(a.events()[1].params.size(), 1);
    EXPECT_EQ(a.userProperty("Build"), "Android-4.0.105");
    EXPECT_EQ(a.problems().size(), 5);
    EXPECT_TRUE(RecordingAnalytics::validName(QString(40, 'e')));
}

TEST(StandIns, PushAnswersLaterInTheServicesShape)
{
    ManualClock clock;
    Scheduler sched(clock);
    FakePlatform f = makeFakePlatform(sched);
    StandInPush& push = *f.push;
    QStringList seen;
    push.addListener("authorisationChanged", [&](Event& e) { seen << "auth:" + e.field("status").toString(); });
    push.addListener("registration", [&](Event& e) { seen << "reg:" + e.field("state").toString(); });
    push.addListener("received", [&](Event& e) {
        seen << "received:" + e.field("appState").toString() + ":" + e.field("payload").toString();
    });
    EXPECT_EQ(push.setUp("5c1e9a2d", false), QString());
    push.requestAuthorisation();
    push.registerDevice();
    push.inject(R"({"title":"Promo","body":"Sconto 20%","additionalData":{"id":"123"}})", "foreground");
    push.inject("not json", "background");
    EXPECT_TRUE(seen.isEmpty());
    clock.advance(0);
    EXPECT_EQ(seen, QStringList({"auth:authorised", "reg:inProgress", "reg:registered",
                                 R"(received:foreground:{"title":"Promo","body":"Sconto 20%","additionalData":{"id":"123"}})",
                                 "received:background:not json"}));
    EXPECT_FALSE(push.playerId().isEmpty());
    push.sendTag("usergroups", "1,9");
    EXPECT_EQ(push.tags().size(), 1);

    StandInPush failing(sched);
    failing.setSetUpError("no service");
    EXPECT_EQ(failing.setUp("x", false), "no service");
    failing.sendTag("usergroups", "1");
    EXPECT_TRUE(failing.tags().isEmpty());
}

TEST(StandIns, TrackingIsAbsentOnAndroidAndAnswersOnIos)
{
    ManualClock clock;
    Scheduler sched(clock);
    FakePlatform android = makeFakePlatform(sched);
    EXPECT_FALSE(android.tracking->available());
    FakePlatformOptions o;
    o.profile = *DeviceProfiles::byName("ios-phone");
    FakePlatform ios = makeFakePlatform(sched, o);
    ASSERT_TRUE(ios.tracking->available());
    ios.tracking->setAnswer(TrackingAuthorisation::Status::Denied);
    QString status;
    ios.tracking->addListener("trackingAuthorisationChanged", [&](Event& e) { status = e.field("status").toString(); });
    ios.tracking->request();
    EXPECT_TRUE(status.isEmpty());
    clock.advance(0);
    EXPECT_EQ(status, "denied");
    EXPECT_FALSE(ios.haptics->supported() && !o.profile.hasVibrator);
}

TEST(StandIns, BundleIsCompleteAndDeviceIdStaysWithItsFolder)
{
    ManualClock clock;
    Scheduler sched(clock);
    FakePlatform f = makeFakePlatform(sched);
    EXPECT_TRUE(f.platform.complete());
    EXPECT_EQ(f.device->osName(), "Android");
    EXPECT_EQ(f.device->apiLevel(), 33);

    QTemporaryDir a, b;
    const QString id = DeviceIds::forDataFolder(a.path());
    EXPECT_EQ(DeviceIds::forDataFolder(a.path()), id);
    EXPECT_NE(DeviceIds::forDataFolder(b.path()), id);
    EXPECT_EQ(id.size(), 36);
}

} // namespace
