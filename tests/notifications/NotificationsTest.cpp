/*
 * Follows push and local notifications from set-up to what the user meets: a permission prompt, a
 * device request, a screen, a toast, a sound or a vibration. The fixture builds the components
 * that the notifications object works with, then creates that object without initialising it, so a
 * test can still change the push service's answers or send tags first. A received payload becomes
 * the record in notificationDatas, and notificationPending tells whether it still waits to be
 * shown. Whether it opens at once depends on the app being in the foreground and the home screen
 * being loaded. The services are fakes that record their calls, and the clock moves only when
 * told.
 */
#include "Startup/App.h"
#include "Startup/AppNotifications.h"
#include "Startup/Datas.h"
#include "Startup/Dev.h"
#include "Startup/Effects.h"
#include "Startup/Messages.h"
#include "Startup/Permissions.h"

#include "support/MessagingApp.h"

#include <gtest/gtest.h>

namespace {

using PushAuth = PushService::Authorisation;

// The two payloads differ in what decides their fate: the first carries an id and opens a screen,
// the second has none and becomes a toast.
const QByteArray kOffer = R"({"title":"Promo","body":"Sconto 20%","additionalData":{"id":"123"}})";
const QByteArray kNoId = R"({"title":"Selvor","body":"Aperti fino alle 21"})";

struct NotificationsTest : ::testing::Test {
    MessagingApp t;
    AppNotifications* n = nullptr;
    QStringList stageEvents;
    QStringList debug;

    void SetUp() override
    {
        // The preset goes into the screen opened for a push, the icon and colour into local
        // notifications, and app_debug names the channel whose lines the tests look for.
        t.params(R"({"pn_app_id":"5c1e9a2d","notification_preset":"6","toast_stop_time":"2",
                     "pn_defaultandroidicon":"ic_stat_selvor","pn_defaultandroidiconbkg":"#093167",
                     "app_debug":"notifications"})");
        t.app->create<Messages>();
        t.app->create<Effects>();
        t.app->create<Permissions>();
        t.app->create<Dev>();
        t.app->create<Datas>();
        t.app->create<App>();
        t.conf->confLoaded = true; // the app's foreground and background reactions run
        // The user id and groups travel with the device request, whatever the answer to the
        // permission prompt.
        t.defaults->userid = QStringLiteral("55");
        t.defaults->usergroups = QStringLiteral("1,3");
        // Both events are collected in one list, so the tests check their order as well as their
        // arrival.
        for (const char* e : {"notificationsResponseSend", "notificationsChecked"})
            t.stage->addListener(QString::fromLatin1(e), [this](Event& ev) { stageEvents << ev.type(); });
        t.app->setDebugHook([this](const QString& channel, const QString& text) { debug << channel + ": " + text; });
        // Lets work left by the components above run before the records are cleared, so the tests
        // count only what the notifications object causes.
        t.clock.advance(1);
        t.fakes.http->clearRecord();
        t.fakes.toasts->clear();
        n = &t.app->create<AppNotifications>();
    }

    StandInPush& push() { return *t.fakes.push; }
    App& app() { return t.app->need<App>(); }
    FakeNavigation& nav() { return t.navigation(); }
    std::vector<HttpRequest> deviceRequests() const { return t.fakes.http->requestsToView("device"); }
    void start()
    {
        // Set-up is finished only after the clock has moved, so tests must not read its results
        // straight after init().
        n->init();
        t.clock.advance(1);
    }
    // A push as the service delivers it.
    void deliver(const QByteArray& payload, const QString& appState, bool tapped = false)
    {
        push().inject(payload, appState, tapped);
        t.clock.advance(1);
    }
    bool pushScreenOpened(const QString& id) const
    {
        // The cast is needed because nav() is not const; the screens are only read.
        const auto& screens = const_cast<NotificationsTest*>(this)->nav().screens;
        // Looks at the latest screen alone, and an empty list gives false before back() is
        // reached.
        return !screens.empty() && screens.back().actionVar == "isPush" &&
               screens.back().args.screen.str("targetViewId") == id;
    }
};

TEST_F(NotificationsTest, SetUpAsksOnceThenRegistersAndSendsThePushIds)
{
    start();
    EXPECT_EQ(push().appId(), "5c1e9a2d");
    // The push service leaves pushes unshown while the app is active, as the app then presents
    // them itself. Local notifications are set the other way round.
    EXPECT_FALSE(push().displayWhileActive());
    EXPECT_EQ(t.fakes.localNotifications->channelId(), "local_notification");
    EXPECT_EQ(t.fakes.localNotifications->channelName(), "Local notification");
    EXPECT_TRUE(t.fakes.localNotifications->displayWhileActive());
    EXPECT_EQ(push().authorisationRequests(), 1) << "the permission prompt";
    EXPECT_EQ(push().registrations(), 1);
    EXPECT_TRUE(t.app->need<Permissions>().NotificationsAuthorized);
    EXPECT_EQ(stageEvents, (QStringList{"notificationsResponseSend", "notificationsChecked"}));

    const auto requests = deviceRequests();
    ASSERT_EQ(requests.size(), 1u);
    const HttpRequest& r = requests.front();
    EXPECT_EQ(r.method, HttpRequest::Method::Post);
    // Two different ids are sent: the platform's push token and the service's own player id.
    EXPECT_EQ(r.var("token"), push().pushToken());
    EXPECT_EQ(r.var("serviceToken"), push().playerId());
    EXPECT_EQ(r.var("userid"), "55");
    EXPECT_EQ(r.var("groups"), "1,3");
    EXPECT_EQ(t.app->need<Dev>().playerId, push().playerId());

    // Asking again doesn't register or send again.
    n->checkAuthorisation();
    t.clock.advance(1);
    EXPECT_EQ(deviceRequests().size(), 1u);
}

TEST_F(NotificationsTest, DeniedStillSendsTheDeviceRequestWithoutIds)
{
    // Must precede start(), because the permission is asked for during set-up.
    push().setAnswer(PushAuth::Denied);
    start();
    const auto requests = deviceRequests();
    ASSERT_EQ(requests.size(), 1u);
    // "na" fills both id fields when there is no registration, so the request keeps its fields and
    // still carries the user.
    EXPECT_EQ(requests.front().var("token"), "na");
    EXPECT_EQ(requests.front().var("serviceToken"), "na");
    EXPECT_EQ(requests.front().var("userid"), "55");
    EXPECT_EQ(push().registrations(), 0);
    EXPECT_FALSE(t.app->need<Permissions>().NotificationsAuthorized);
    // The same two events come after a refusal as after a consent, so what waits for them goes on
    // either way.
    EXPECT_EQ(stageEvents, (QStringList{"notificationsResponseSend", "notificationsChecked"}));
}

TEST_F(NotificationsTest, ASetUpErrorIsReportedAndTheAppGoesOnWithoutPush)
{
    push().setSetUpError(QStringLiteral("no service"));
    start();
    // The list compares whole strings, so the space at the end of the debug line is part of the
    // match.
    EXPECT_TRUE(debug.contains("notifications: APP NOTIFICATIONS > Error: no service "));
    EXPECT_EQ(push().authorisationRequests(), 0);
    EXPECT_TRUE(deviceRequests().empty());
    n->sendTag("usergroups", "1,3");
    EXPECT_TRUE(push().tags().isEmpty());
    // With no working service the tag is kept instead of sent or dropped.
    EXPECT_EQ(n->pendingTags().value("usergroups"), "1,3");
}

TEST_F(NotificationsTest, TagsNeedATagAndAValueAndWaitForTheService)
{
    n->sendTag("usergroups", "1,9"); // before the set-up: kept
    n->sendTag("usergroups", "1,3"); // the latest value wins
    EXPECT_TRUE(push().tags().isEmpty());
    start();
    // Waiting tags are held by name, so the second value has replaced "1,9" and one single tag
    // goes out once the service is up.
    EXPECT_EQ(push().tags(), (QList<QPair<QString, QString>>{{"usergroups", "1,3"}}));
    n->sendTag("", "1");
    n->sendTag("usergroups", "");
    // An empty tag or an empty value is neither sent nor kept: the count stays at 1 and nothing
    // waits.
    EXPECT_EQ(push().tags().size(), 1);
    EXPECT_TRUE(n->pendingTags().isEmpty());
}

TEST_F(NotificationsTest, APushInTheBackgroundWaitsForTheForegroundAndOpensOnce)
{
    start();
    // With the home screen loaded, being in the background is the only thing that holds the push
    // back.
    nav().isMainLoaded = true;
    app().onAppBackground();
    deliver(kOffer, "background");
    EXPECT_TRUE(n->notificationPending);
    EXPECT_TRUE(nav().screens.empty());
    ASSERT_TRUE(n->notificationDatas);
    // The payload is flattened into the record: the id moves up from additionalData, and body is
    // stored as pushbody.
    EXPECT_EQ(n->notificationDatas->json(),
              (QJsonObject{{"id", "123"}, {"title", "Promo"}, {"pushbody", "Sconto 20%"}}));

    app().onAppForeground();
    ASSERT_EQ(nav().screens.size(), 1u);
    const auto& call = nav().screens.front();
    EXPECT_EQ(call.actionVar, "isPush");
    EXPECT_FALSE(call.isMain);
    EXPECT_FALSE(call.recreate);
    // The name comes from the push title, the preset from the notification_preset parameter and
    // the target from the id.
    EXPECT_EQ(call.args.screen.json(), (QJsonObject{{"name", "Promo"},
                                                     {"preset", "6"},
                                                     {"targetView", "notification"},
                                                     {"targetViewId", "123"}}));
    // The elements are an empty array, not null.
    EXPECT_EQ(call.args.elements, QJsonValue(QJsonArray()));
    EXPECT_FALSE(n->notificationPending);

    // The screen engine reports the push screen entered, then left: nothing reopens it.
    n->pushScreenEntered();
    n->pushScreenLeft();
    app().onAppBackground();
    app().onAppForeground();
    // The record is still there, but it is no longer pending, so even a direct call opens nothing.
    n->showNotificationPopup(n->notificationDatas);
    EXPECT_EQ(nav().screens.size(), 1u);
}

TEST_F(NotificationsTest, APushInTheForegroundOnTheHomeScreen)
{
    start();
    nav().isMainLoaded = true;
    t.fakes.sounds->clear();

    // With an id: the notification screen at once, with the sound.
    deliver(kOffer, "foreground", true);
    EXPECT_TRUE(pushScreenOpened("123"));
    EXPECT_EQ(t.fakes.sounds->played(), (QList<SoundKind>{SoundKind::Notification}));
    EXPECT_FALSE(n->notificationPending);

    // Without: the sound and a toast of title and body, shown with messages off, no screen.
    t.defaults->messageEnabled = false;
    deliver(kNoId, "foreground");
    ASSERT_EQ(t.fakes.toasts->toasts().size(), 1);
    // Title and body are joined by one space.
    EXPECT_EQ(t.fakes.toasts->toasts().front().text, "Selvor Aperti fino alle 21");
    EXPECT_EQ(t.fakes.toasts->toasts().front().duration, 4);
    // One sound for the first push and one for this one.
    EXPECT_EQ(t.fakes.sounds->played().size(), 2);
    EXPECT_EQ(nav().screens.size(), 1u);
    EXPECT_TRUE(n->notificationPending) << "a toasted push stays pending, with nothing to open";
    // Pending alone is not enough: without an id there is no screen to open.
    n->showNotificationPopup(n->notificationDatas);
    EXPECT_EQ(nav().screens.size(), 1u);

    // A title of "" names the screen "notification"; not JSON changes nothing.
    deliver(R"({"title":"","body":"x","additionalData":{"id":7}})", "foreground");
    EXPECT_EQ(nav().lastScreenName(), "notification");
    // The id came as the number 7 and is read back as the text "7".
    EXPECT_EQ(nav().screens.back().args.screen.str("targetViewId"), "7");
    // Taken by value, so a payload that altered the record in place would be noticed below.
    const Record before = *n->notificationDatas;
    // Set by hand, so that an ignored payload which cleared the flag would show up.
    n->notificationPending = true;
    deliver("not json", "foreground");
    EXPECT_TRUE(n->notificationDatas->sameAs(before));
    EXPECT_TRUE(n->notificationPending);
    // The line gives the payload's length, not its content: "not json" has 8 characters.
    EXPECT_TRUE(debug.contains("notifications: APP NOTIFICATIONS > Received, 8 characters "));
    EXPECT_TRUE(debug.contains("notifications: APP NOTIFICATIONS > a payload that is not JSON, ignored "));
}

TEST_F(NotificationsTest, APushBeforeTheHomeScreenIsShownWhenItIsEntered)
{
    start();
    deliver(kOffer, "foreground"); // the app is up, the home screen not yet
    EXPECT_TRUE(nav().screens.empty());
    EXPECT_TRUE(n->notificationPending);
    nav().isMainLoaded = true;
    n->showNotificationPopup(n->notificationDatas); // what the screen engine does on the home entry
    EXPECT_TRUE(pushScreenOpened("123"));
    // One sound over the delivery and the showing together, not one for each.
    EXPECT_EQ(t.fakes.sounds->played(), (QList<SoundKind>{SoundKind::Notification}));

    // Shown while the app is in the background: it vibrates instead.
    app().onAppBackground();
    // The first showing cleared the flag. Without setting it again the next call would open
    // nothing.
    n->notificationPending = true;
    n->showNotificationPopup(n->notificationDatas);
    EXPECT_EQ(nav().screens.size(), 2u);
    EXPECT_EQ(t.fakes.haptics->played(), (QList<HapticKind>{HapticKind::Notification}));
}

TEST_F(NotificationsTest, LocalNotificationsCarryTheirIdAndBecomeTheRecord)
{
    start();
    n->localNotification("Ritiro pronto", "Il tuo ordine ti aspetta", 500, 42, "https://x.example/big.png");
    ASSERT_EQ(t.fakes.localNotifications->posted().size(), 1);
    const LocalNotification& posted = t.fakes.localNotifications->posted().front();
    EXPECT_EQ(posted.title, "Ritiro pronto");
    EXPECT_EQ(posted.body, "Il tuo ordine ti aspetta");
    EXPECT_EQ(posted.delayMs, 500);
    // The small icon and its colour come from the parameters, while the large icon is the one
    // passed in the call.
    EXPECT_EQ(posted.smallIcon, "ic_stat_selvor");
    EXPECT_EQ(posted.iconColour, "#093167");
    EXPECT_EQ(posted.largeIcon, "https://x.example/big.png");
    // The id is wrapped as a JSON number, which lets the notification be recognised on arrival.
    EXPECT_EQ(posted.payload, R"({"id":42})");
    EXPECT_TRUE(posted.vibrate && posted.lights);
    EXPECT_TRUE(debug.contains("notifications: APP NOTIFICATIONS > Large icon: https://x.example/big.png "));
    // Posting leaves the record alone; it is filled only when the 500 ms are over and the
    // notification arrives.
    EXPECT_FALSE(n->notificationDatas);
    t.clock.advance(500);
    ASSERT_TRUE(n->notificationDatas);
    // A local notification keeps its data under "payload", whereas a remote push has its id at the
    // top level of the record.
    EXPECT_EQ(n->notificationDatas->json(), (QJsonObject{{"payload", QJsonObject{{"id", 42}}}}));
}

} // namespace
