// The navigation stack: push and pop, the back key, the return home with and
// without the home reload, screen views, waits for the network.
#include "support/ScreenApp.h"

#include "Startup/AppNotifications.h"

#include <gtest/gtest.h>

namespace {

// Starts each test on an entered home screen and keeps a pointer to it, so a test can tell a
// return to that same object from a rebuilt home. The tests then open screens, let the clock
// settle, and compare the router's level and name list with the screen on top.
struct NavigationTest : ::testing::Test {
    ScreenApp t;
    ScreenPtr home;
    void SetUp() override
    {
        // The answers are registered before openHome(), because opening the home already asks for
        // its body.
        t.answerScreen("home");
        for (const char* id : {"20", "21", "22"})
            t.answerScreen(id);
        t.openHome();
        home = t.screens->current();
        // A fatal failure in SetUp() keeps the test body from running, so the tests may use home
        // without checking it again.
        ASSERT_TRUE(home);
    }
    // Returns whatever is on top after settling, which is the new screen only if its entry has
    // finished. Tests that hold a screen back, for example without network, call t.open()
    // themselves instead.
    ScreenPtr push(const char* name, const char* id)
    {
        t.open(ScreenApp::target(name, "screen", id));
        t.settle();
        return t.screens->current();
    }
    // Gives the screen names of all the view events the fake analytics holds, not just the newest,
    // so a test that wants its own views must clear the record first.
    QStringList screenViews() const
    {
        QStringList out;
        for (const auto& e : t.fakes.analytics->eventsNamed(Stats::ScreenViewEvent))
            out << e.param("screen_name");
        return out;
    }
};

TEST_F(NavigationTest, EachEntryPushesAndEachExitPops)
{
    const ScreenPtr a = push("Offerte", "20");
    const ScreenPtr b = push("Negozi", "21");
    // The home is level 0, so the name list is one longer than the level: two pushes give level 2
    // and three names.
    EXPECT_EQ(t.router->navLevel, 2);
    EXPECT_EQ(t.router->navArray, (QStringList{home->name(), a->name(), b->name()}));
    // The name starts with the level the screen was opened for, which keeps names on the stack
    // apart.
    EXPECT_TRUE(a->name().startsWith("1-"));
    EXPECT_TRUE(b->name().startsWith("2-"));

    t.backKey();
    t.settle();
    EXPECT_EQ(t.router->navLevel, 1);
    // Pointers are compared, not names: the screen that was covered comes back as the same object
    // and is not built again.
    EXPECT_EQ(t.screens->current(), a);
    // A covered screen has its children's input switched off, so the exit above it must switch it
    // on again.
    EXPECT_TRUE(a->mouseChildren());
    t.backKey();
    t.settle();
    EXPECT_EQ(t.router->navArray, QStringList{home->name()});
    EXPECT_EQ(t.screens->current(), home);

    // At the main screen the back key asks whether to quit.
    t.backKey();
    t.settle();
    // The question is itself a screen pushed over the home, which is why the level goes from 0 to
    // 1.
    EXPECT_EQ(t.router->navLevel, 1);
    EXPECT_EQ(t.screens->current()->actionVar, "isAlert");
}

TEST_F(NavigationTest, BackKeyUsesTheBackButtonAndIgnoresKeysWhileScreensMove)
{
    const ScreenPtr a = push("Offerte", "20");
    ASSERT_TRUE(a->headerBar->child("backBtn"));
    int pressed = 0;
    // Counting clicks on the button shows that the key goes through it and does not pop the stack
    // by another way. The count is read before settle(), so the click has to come within the
    // backKey() call.
    a->headerBar->child("backBtn")->addListener(PointerEvents::Click, [&](Event&) { ++pressed; });
    t.backKey();
    EXPECT_EQ(pressed, 1);
    t.settle();
    EXPECT_EQ(t.router->navLevel, 0) << "the bar's own button left the screen";

    // A screen whose bar has no back button is left all the same.
    t.preset("1", R"({"headerbar_type": "main_left"})");
    const ScreenPtr b = push("Negozi", "21");
    ASSERT_FALSE(b->headerBar->child("backBtn"));
    t.backKey();
    t.backKey(); // while it moves: nothing more
    t.settle();
    // A second key that was held until the exit ended would meet the home screen and raise the
    // quit question, and the level would read 1 here.
    EXPECT_EQ(t.router->navLevel, 0);
    EXPECT_EQ(t.screens->current(), home);
}

// The touch way to the same exit that the back key reaches by clicking this button.
TEST_F(NavigationTest, TappingTheBackButtonLeaves)
{
    const ScreenPtr a = push("Offerte", "20");
    t.tap(a->headerBar->child("backBtn"));
    t.settle();
    EXPECT_EQ(t.screens->current(), home);
}

TEST_F(NavigationTest, BackToMainRemovesTheMiddleScreensAndTweensOnlyTheTop)
{
    const ScreenPtr a = push("Offerte", "20");
    const ScreenPtr b = push("Negozi", "21");
    const ScreenPtr c = push("Ricette", "22");
    ASSERT_EQ(t.router->navLevel, 3);
    t.router->backToMain();
    // Read before the clock moves: the middle screens have to go inside the backToMain() call,
    // while the top one has only begun its tween.
    EXPECT_FALSE(a->onStage());
    EXPECT_FALSE(b->onStage());
    EXPECT_TRUE(c->onStage());
    EXPECT_TRUE(c->inTransition);
    // The list is already cut to the home and the leaving screen, although that one is still on
    // the stage. Its name goes when the tween ends.
    EXPECT_EQ(t.router->navArray, (QStringList{home->name(), c->name()}));
    t.settle();
    // An ordinary exit leaves the screen on the stage as a cache entry, but the return home takes
    // it off.
    EXPECT_FALSE(c->onStage()) << "the top leaves with removal";
    EXPECT_EQ(t.router->navLevel, 0);
    EXPECT_EQ(t.router->navArray, QStringList{home->name()});
    EXPECT_EQ(t.screens->current(), home);
    // Being covered had shifted the home sideways. It must be back at 0 even though the screen
    // that lay directly over it went without a tween.
    EXPECT_EQ(home->x(), 0);

    t.router->backToMain(); // at the main screen: nothing
    EXPECT_EQ(t.router->navLevel, 0);
}

TEST_F(NavigationTest, HomeReloadRebuildsAndCancelsWaitingScreens)
{
    push("Offerte", "20");
    // Both flags are raised and a category is set, which on a normal start would ask for a
    // tutorial. The reload has to clear the flags, and the single name in navArray at the end
    // shows that no tutorial came in over the new home.
    t.defaults->firstLaunch = t.defaults->update = true;
    t.params(R"({"catid": "3"})");
    // A screen that waits for the network while the reload comes.
    t.fakes.reachability->setReachable(false);
    t.open(ScreenApp::target("Negozi", "screen", "21"));
    t.settle(100);
    // Counted once the waiting screen has been asked for, so the difference at the end belongs to
    // the reload alone.
    const int requestsBefore = int(t.http().requestsToView("screen").size());
    // Shown on purpose, so that the last checks can tell whether the reload takes it down.
    t.messages->showPreloader();

    // The network is back before the reload, so a wait that survived it would let the screen in at
    // its next check. Checks come every 3 seconds, and the 4000 ms below leave time for one.
    t.fakes.reachability->setReachable(true);
    t.router->backToMain(true, true);
    EXPECT_EQ(t.stage->numChildren(), 1) << "every screen and overlay went; the new home comes in";
    EXPECT_FALSE(t.defaults->firstLaunch);
    EXPECT_FALSE(t.defaults->update);
    t.settle(4000);
    ASSERT_TRUE(t.screens->current());
    // A different object proves that the home was rebuilt and not merely uncovered.
    EXPECT_NE(t.screens->current(), home);
    EXPECT_TRUE(t.screens->current()->isMain);
    EXPECT_EQ(t.router->navArray, QStringList{t.screens->current()->name()});
    EXPECT_EQ(t.http().requestsToView("screen").size(), std::size_t(requestsBefore + 1)) << "the new home only";
    EXPECT_FALSE(t.messages->preloaderShown());
    // mid(2) cuts the level prefix such as "1-" from the expected name, so an entry would be found
    // at whichever one-digit level it happened.
    for (const QString& line : t.screenLines("entered"))
        EXPECT_FALSE(line.contains(t.screens->nextScreenName("Negozi", "screen", "21").mid(2)))
            << "the waiting screen never enters";
}

TEST_F(NavigationTest, ScreenViewsOnEveryEntryAndReturnButNotForAlerts)
{
    // Drops whatever was recorded while SetUp() opened the home.
    t.fakes.analytics->clear();
    push("Offerte", "20");
    t.messages->showAlert("close", "Avviso", "<p>Testo</p>", true, true);
    t.settle();
    ASSERT_EQ(t.screens->current()->actionVar, "isAlert");
    t.backKey();
    t.settle();
    t.backKey();
    t.settle();
    // Four moves give two views. Entering "Offerte" and returning to the home count, while the
    // alert and the return from it to "Offerte" do not. The home's entry ends in NOT SET where the
    // other has its id.
    EXPECT_EQ(screenViews(), (QStringList{"Offerte screen  20", "Home||Selvor screen  NOT SET"}))
        << "no view for the alert nor for the screen it uncovered";

    // Without consent nothing is recorded and collection stays off.
    t.defaults->gdprEnabled = false;
    push("Negozi", "21");
    // Still the two views from before: the push made without consent added none.
    EXPECT_EQ(screenViews().size(), 2);
    EXPECT_FALSE(t.fakes.analytics->collectionEnabled());
}

TEST_F(NavigationTest, ScreensWaitForTheNetworkAndEnterWhenItIsBack)
{
    t.fakes.reachability->setReachable(false);
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    t.settle(100);
    EXPECT_EQ(t.router->navLevel, 0);
    EXPECT_TRUE(t.stage->touchEnabled()) << "the screen on top stays usable while another waits";
    // Taken as a baseline because the opening may have checked already. In the 6000 ms that
    // follow, one check every 3000 ms gives 2.
    const int checks = t.fakes.reachability->checks();
    t.settle(6000);
    EXPECT_EQ(t.fakes.reachability->checks() - checks, 2) << "one check every 3 seconds";
    EXPECT_EQ(t.router->navLevel, 0);
    // The wait is traced once, when it begins, and not again at each failed check.
    EXPECT_TRUE(t.screenLines("waiting").size() == 1);

    t.fakes.reachability->setReachable(true);
    // Long enough for the worst case: up to 3000 ms until the next check, then the 400 ms entry
    // tween.
    t.settle(3500);
    EXPECT_EQ(t.router->navLevel, 1);
    EXPECT_EQ(t.screens->current()->datas.str("name"), "Offerte");
}

TEST_F(NavigationTest, LocationCheckComesBeforeTheEntry)
{
    t.preset("1", R"({"check_geolocation": "1"})");
    t.open(ScreenApp::target("Negozi", "screen", "21"));
    // Read straight after open(), before the permission check has answered. The only such line so
    // far is the one from SetUp().
    EXPECT_EQ(t.screenLines("entering").size(), 1u) << "the home screen only";
    t.settle();
    EXPECT_EQ(t.router->navLevel, 1) << "the permission check answered";
}

TEST_F(NavigationTest, SlideshowsStopWhenCoveredAndStartASecondAfterTheyAreOnTop)
{
    t.preset("1", R"({"slideshow_use": "1", "slideshow_height": "150"})");
    const ScreenPtr a = push("Offerte", "20");
    ASSERT_TRUE(a->fixedSS);
    QStringList heard;
    // e is captured by value because the loop variable is gone by the time an event comes. The
    // literal it points to lives on. The listeners are in time, since the first start comes only a
    // second after the entry.
    for (const char* e : {"StartSlideShow", "StopSlideshow"})
        a->fixedSS->addListener(e, [&heard, e](Event&) { heard << e; });
    t.settle(1000);
    ASSERT_EQ(heard, QStringList{"StartSlideShow"});
    // Switched off so that the next screen is built without a slideshow. The first screen keeps
    // its own, because its merged preset is a separate record.
    t.preset("1", R"({"slideshow_use": "0"})");
    push("Negozi", "21");
    EXPECT_EQ(heard, (QStringList{"StartSlideShow", "StopSlideshow"}));
    t.backKey();
    // 400 ms after the key the restart must still be outstanding, and 1400 ms after it, with the
    // next settle, it must have come.
    t.settle(400);
    EXPECT_EQ(heard.size(), 2) << "restarts a second after the exit";
    t.settle(1000);
    EXPECT_EQ(heard.last(), "StartSlideShow");

    // Uncovered, then covered again within that second: the start still comes, and the
    // slideshow runs until its next stop.
    push("Negozi", "21");
    t.backKey();
    t.settle(400);
    // Cleared while that start is still pending, so the list holds just the stop from the new
    // covering and the late start.
    heard.clear();
    push("Negozi", "21");
    t.settle(1500);
    EXPECT_EQ(heard, (QStringList{"StopSlideshow", "StartSlideShow"}));
}

} // namespace

namespace {

// Each row runs in an app of its own, since flags, locks and parameters left by one row would
// change which tutorial the next one asks for.
TEST(TutorialRulesTest, FirstLaunchUpdateAndLockableTutorials)
{
    struct Case {
        const char* what;
        bool firstLaunch, update;
        const char* catid;
        const char* updateCatid;
        const char* presetTutorial; // tutorial_catid of the home preset ("" none)
        bool locked;
        QStringList opened;
    };
    // A first launch takes catid, an update takes update_catid, and without either flag the home
    // preset's own tutorial counts. A category of "0" opens nothing. Locks hold back only the
    // preset's tutorial: with 3 and 8 both locked, the first launch still asks for Tutorial3.
    const std::vector<Case> cases = {
        {"nothing", false, false, "3", "4", "", false, {}},
        {"first launch", true, false, "3", "4", "", false, {"Tutorial3"}},
        {"first launch with catid 0", true, false, "0", "4", "", false, {}},
        {"update", false, true, "3", "4", "", false, {"Tutorial4"}},
        {"lockable", false, false, "0", "0", "8", false, {"Tutorial8"}},
        {"lockable but locked", false, false, "0", "0", "8", true, {}},
        {"locks don't stop the first launch", true, false, "3", "0", "", true, {"Tutorial3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenApp t;
        t.answerScreen("home");
        // The two-argument arg() fills both places in one pass. The temporary byte array lives
        // until the end of the full expression, so the pointer stays valid for the whole call.
        t.params(QStringLiteral(R"({"catid": "%1", "update_catid": "%2"})").arg(c.catid, c.updateCatid).toUtf8().constData());
        // An empty string begins with its terminator, so such rows leave the home preset as it is.
        if (*c.presetTutorial)
            t.preset("10", QStringLiteral(R"({"tutorial_use": "1", "tutorial_catid": "%1"})").arg(c.presetTutorial)
                               .toUtf8().constData());
        // The flags and locks are set before openHome(), because the tutorials are asked for as
        // the home comes in.
        t.defaults->firstLaunch = c.firstLaunch;
        t.defaults->update = c.update;
        if (c.locked)
            for (const char* id : {"3", "8"})
                t.defaults->lockedTutorials.insert(id, true);
        t.openHome();
        QStringList opened;
        // Looks at requests and not at entries, so a row needs no answer for the tutorial's body
        // and no further wait.
        for (const QJsonObject& l : t.trace->lines())
            if (l.value("kind") == "screen" && l.value("change") == "requested" &&
                l.value("name").toString().startsWith("Tutorial"))
                opened << l.value("name").toString();
        EXPECT_EQ(opened, c.opened) << opened.join(",").toStdString();
    }
}

// The first-launch tutorial and the home screen's own one of the same category are one
// screen asked for twice: it is built and enters once, and the back key (or, without
// one, its close control) leaves it for the home screen.
TEST(TutorialRulesTest, OneTutorialScreenWhenTheFirstLaunchAndTheHomeNameTheSame)
{
    // The two systems differ in how the screen is left at the end: by the back key on Android, by
    // a tap on the bar's button on iOS.
    for (const char* os : {"Android", "iOS"}) {
        SCOPED_TRACE(os);
        ScreenApp t;
        t.app->config().OPERATING_SYSTEM = QString::fromLatin1(os);
        t.answerScreen("home");
        t.params(R"({"catid": "3", "update_catid": "0"})");
        t.preset("10", R"({"tutorial_use": "1", "tutorial_catid": "3"})");
        // A tutorial that has no pages.
        t.http().on([](const HttpRequest& r) { return r.var(QStringLiteral("view")) == QLatin1String("tutorial"); },
                    FakeAnswer::json(R"({"elements": []})").late(20));
        t.defaults->firstLaunch = true;
        t.openHome(3000);
        const auto tutorialLines = [&t](const char* change) {
            // Screens above the home carry a level prefix such as "1-" and the home has none, so
            // filtering on the dash leaves the home's own lines out.
            return t.screenLines(QString::fromLatin1(change)).filter(QStringLiteral("-")).size();
        };
        // Both rules ask, so there are two requests, and the merging into one screen happens after
        // that, before anything is built.
        EXPECT_EQ(t.screenLines("requested").filter("Tutorial3").size(), 2);
        EXPECT_EQ(tutorialLines("built"), 1);
        EXPECT_EQ(tutorialLines("entered"), 1);
        int tutorials = 0;
        // Counts the nodes on the stage itself, so a second copy lying unseen under the first
        // would show up too. Each match adds 1, as a bool does in a sum.
        for (const NodePtr& c : t.stage->children())
            tutorials += c->name().startsWith(QLatin1String("1-"));
        EXPECT_EQ(tutorials, 1);
        const ScreenPtr tutorial = t.screens->current();
        ASSERT_TRUE(tutorial);
        EXPECT_EQ(tutorial->systemCall(), "tutorial");
        // An entry that the second request had left half done would still be counted here.
        EXPECT_EQ(t.screens->transitionsRunning(), 0);
        const NodePtr close = tutorial->headerBar->child("closeContainer");
        ASSERT_TRUE(close);
        EXPECT_TRUE(close->visible() && close->alpha() == 1) << "a tutorial without pages can be closed";

        if (QLatin1String(os) == QLatin1String("Android"))
            t.backKey();
        else
            t.tap(tutorial->headerBar->child("backBtn"));
        t.settle(2000);
        EXPECT_EQ(t.router->navLevel, 0);
        EXPECT_TRUE(t.screens->current() && t.screens->current()->isMain);
    }
}

// The user and settings calls have a screen id in the parameters (30 and 31), so they turn into
// the view "screen" with that id. Favourites have none here and stay a system view with an empty
// id. No icon is set for the user screen, hence the empty string in its row.
TEST(SystemScreensTest, UserAndSettingsBecomeOrdinaryScreens)
{
    ScreenApp t;
    t.params(R"({"user_screen": "30", "mainpage_settings_screen": "31", "user_screen_title": "Profilo",
                 "settings_screen_title": "Impostazioni", "favorites_screen_title": "Preferiti",
                 "favorites_system_icon": "star", "settings_system_icon": "gear"})");
    t.answerScreen("home");
    t.answerScreen("30");
    t.answerScreen("31");
    t.openHome();
    struct Case {
        const char* call;
        const char* view;
        const char* id;
        const char* icon;
    };
    for (const Case& c : std::vector<Case>{{"user", "screen", "30", ""}, {"settings", "screen", "31", "gear"},
                                           {"favorites", "system", "", "star"}}) {
        SCOPED_TRACE(c.call);
        // The screen holds its caller weakly, as the lock() below shows, so the test keeps the
        // node alive itself until that check.
        auto caller = Node::create("icon");
        t.screens->getSystemScreen(caller, c.call);
        t.settle();
        const ScreenPtr s = t.screens->current();
        // Each round ends with the back key, so every call starts from the home and reaches level
        // 1. A failed exit would show in the next round.
        ASSERT_EQ(t.router->navLevel, 1);
        EXPECT_EQ(s->targetView(), c.view);
        EXPECT_EQ(s->targetViewId(), c.id);
        EXPECT_EQ(s->presets.str("can_be_favorite"), "0");
        EXPECT_EQ(s->presets.str("headerbar_menu"), "0");
        EXPECT_EQ(s->presets.str("headerbar_icon"), c.icon);
        EXPECT_EQ(s->caller.lock(), caller);
        t.backKey();
        t.settle();
    }
    t.params(R"({"users_enabled": "0"})");
    t.screens->getSystemScreen(nullptr, "user");
    t.settle();
    EXPECT_EQ(t.screens->current()->targetView(), "system") << "users off: the system call stays, with no body";
    // With no body to wait for, the preloader must come down without an answer.
    EXPECT_FALSE(t.messages->preloaderShown());
}

// A push that waited for the home screen opens on its entry, once: its screen's back
// button makes it pending again, leaving the screen drops its record, and a later home
// entry opens nothing.
TEST(PushScreensTest, APendingPushOpensOnTheHomeEntryOnceAndItsBackButtonReportsIt)
{
    ScreenApp t;
    t.params(R"({"notification_preset": "1"})");
    t.answerScreen("home");
    // The item answer comes, so the page preloader goes and the bar takes the tap.
    t.http().onView(QStringLiteral("notification"),
                    FakeAnswer::json(QByteArray(R"({"contents": {"id": "77", "content_params": {"title": "Promo"}}})")));
    auto& notifications = t.app->create<AppNotifications>();
    // Flag and record are both set before openHome(), because the entry of the home is what opens
    // a pending push.
    notifications.notificationPending = true;
    notifications.notificationDatas = Record(QJsonObject{{"id", "77"}, {"title", "Promo"}, {"pushbody", "Sconto"}});
    t.openHome();

    const ScreenPtr push = t.screens->current();
    ASSERT_TRUE(push);
    ASSERT_FALSE(push->isMain);
    EXPECT_EQ(push->actionVar, "isPush");
    EXPECT_EQ(push->targetView(), "notification");
    EXPECT_EQ(push->targetViewId(), "77");
    EXPECT_EQ(push->datas.str("name"), "Promo");
    EXPECT_EQ(t.router->navLevel, 1);
    EXPECT_FALSE(notifications.notificationPending) << "entered: shown";
    EXPECT_TRUE(notifications.notificationDatas);

    // Without a bar this gives a null pointer, so the assertion below reports it instead of the
    // test crashing.
    const NodePtr back = push->headerBar ? push->headerBar->child("backBtn") : nullptr;
    ASSERT_TRUE(back);
    t.tap(back);
    EXPECT_TRUE(notifications.notificationPending) << "the back button reports it at once";
    EXPECT_TRUE(notifications.notificationDatas) << "the record goes only when the screen has left";
    t.settle();
    EXPECT_EQ(t.router->navLevel, 0);
    EXPECT_TRUE(notifications.notificationPending);
    EXPECT_FALSE(notifications.notificationDatas);

    // The flag is still up from the back button but the record has gone, so this entry meets a
    // pending push with nothing to show and must open no screen.
    t.router->backToMain(true, true); // the home reload: a new main entry
    t.settle(2000);
    ASSERT_TRUE(t.screens->current());
    EXPECT_TRUE(t.screens->current()->isMain) << "nothing reopens the push";
    EXPECT_EQ(t.router->navLevel, 0);
}

} // namespace

