// Building screens: the cache rule, forced keys, names and statistics, the fixed
// heights of the header bar and the fixed slideshow, the content area.
#include "support/ScreenApp.h"

#include "Startup/Scan.h"

#include <gtest/gtest.h>

namespace {

// Starts every test on an entered home screen. visitAndLeave() puts a screen in the cache and
// screenRequests() counts body requests, and together they let a test tell a reused screen from a
// new one.
struct ScreenFactoryTest : ::testing::Test {
    ScreenApp t;
    void SetUp() override
    {
        t.answerScreen("home");
        t.answerScreen("20");
        t.answerScreen("21");
        t.openHome();
    }
    // Counts only the requests for this id, so the home's own request stays out of the sum.
    int screenRequests(const QString& id) const
    {
        int n = 0;
        for (const HttpRequest& r : t.fakes.http->requestsToView("screen"))
            n += r.var("id") == id;
        return n;
    }
    // Opens, enters, goes back: the screen stays on the stage as a cache entry.
    ScreenPtr visitAndLeave(const ScreenArguments& args, bool recreate = false)
    {
        t.screens->getScreen(args, t.stage.get(), false, recreate);
        t.settle();
        // Taken before the exit, because afterwards current() gives the screen below.
        const ScreenPtr s = t.screens->current();
        t.screens->screenExit();
        t.settle();
        return s;
    }
};

TEST_F(ScreenFactoryTest, CacheRule)
{
    // change edits the second call or the app after the first visit. reused says whether that call
    // must give back the same object.
    struct Case {
        const char* what;
        std::function<void(ScreenApp&, ScreenArguments&, bool& recreate)> change;
        bool reused;
    };
    // Each row breaks one condition of the first. The clock row moves on by 5 * 60000 = 300000 ms,
    // which is five minutes, and that is already too late for reuse.
    const std::vector<Case> cases = {
        {"same name and view within the minutes", [](ScreenApp&, ScreenArguments&, bool&) {}, true},
        {"after the minutes", [](ScreenApp& a, ScreenArguments&, bool&) { a.clock.advance(5 * 60000); }, false},
        {"asked fresh", [](ScreenApp&, ScreenArguments&, bool& r) { r = true; }, false},
        {"preset not cacheable",
         [](ScreenApp&, ScreenArguments& a, bool&) { a.preset_override.set("recreate_screen", "1"); }, false},
        {"another target id", [](ScreenApp&, ScreenArguments& a, bool&) { a.screen.set("targetViewId", "21"); },
         false},
        {"another target view", [](ScreenApp&, ScreenArguments& a, bool&) { a.screen.set("targetView", "itemlist"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenArguments first = ScreenApp::target("Offerte", "screen", "20");
        bool recreate = false;
        // This row needs the key on the first visit too, so that the screen left behind is itself
        // one built as not cacheable.
        if (QString(c.what) == "preset not cacheable")
            first.preset_override.set("recreate_screen", "1");
        const ScreenPtr old = visitAndLeave(first);
        ASSERT_TRUE(old);
        ASSERT_TRUE(old->onStage()) << "a left screen stays as a cache entry";
        // Both ids are summed, because the row with another target id asks for 21 and not for 20.
        const int before = screenRequests("20") + screenRequests("21");

        // A new record and not a changed first: a screen takes the caller's record as its datas,
        // so editing first would edit the old screen as well.
        ScreenArguments again = ScreenApp::target("Offerte", "screen", "20");
        c.change(t, again, recreate);
        // A new caller for the second call, to show that a reused screen takes over the latest
        // one.
        auto caller = Node::create("row");
        t.screens->getScreen(again, t.stage.get(), false, recreate, caller);
        t.settle();
        const ScreenPtr now = t.screens->current();
        ASSERT_TRUE(now);
        EXPECT_EQ(now == old, c.reused);
        EXPECT_EQ(now->isCached, c.reused);
        const int after = screenRequests("20") + screenRequests("21");
        // The other view does not ask for "screen", so this count stands still although a new
        // screen was built. Otherwise a reuse makes no request and a rebuild makes one.
        if (QString(c.what).startsWith("another target view"))
            EXPECT_EQ(after, before);
        else
            EXPECT_EQ(after - before, c.reused ? 0 : 1);
        EXPECT_EQ(now->caller.lock(), caller);
        // The name is made from name, view and id. Another target therefore has another name and
        // leaves the old screen alone, while a rebuild under the same name has to take its place
        // on the stage.
        EXPECT_EQ(old->onStage(), c.reused || now->name() != old->name()) << "a screen that can't be reused is removed";
        // Leaves with removal, and the old screen is taken off below, so that no cache entry is
        // left for the next row.
        t.screens->screenExit(now, true);
        t.settle();
        old->removeFromParent();
    }
}

TEST_F(ScreenFactoryTest, SystemCallsAreNeverReusedAndTwoActWithoutAScreen)
{
    t.params(R"({"favorites_preset": "1", "favorites_screen_title": "Preferiti", "favorites_system_icon": "star"})");
    ScreenArguments favorites = ScreenApp::target("", "system");
    favorites.screen.set("systemCall", "favorites");
    const ScreenPtr first = visitAndLeave(favorites);
    ASSERT_TRUE(first);
    // This flag is what rules out reuse: the second visit has the same arguments and comes at
    // once, yet the first screen is gone from the stage after it.
    EXPECT_TRUE(first->recreate);
    EXPECT_EQ(first->presets.str("headerbar_menu"), "0");
    EXPECT_EQ(first->presets.str("headerbar_icon"), "star");
    visitAndLeave(favorites);
    EXPECT_FALSE(first->onStage());

    // Kept to show at the end that neither the scanner nor the exit call put anything on the
    // stack.
    const int level = t.router->navLevel;
    ScreenArguments scanner = ScreenApp::target("Scan", "system");
    scanner.screen.set("systemCall", "scanner");
    // Granted beforehand, so the scanner can start within open() and be checked without settling.
    t.fakes.scanner->setAuthorisation(Scanner::Authorisation::Authorised);
    t.open(scanner);
    EXPECT_EQ(t.fakes.scanner->starts().size(), 1) << "the scanner starts, no screen is built";
    EXPECT_TRUE(t.fakes.scanner->scanning());
    ScreenArguments exit = ScreenApp::target("Esci", "system");
    exit.screen.set("systemCall", "exit");
    t.open(exit);
    EXPECT_EQ(t.fakes.appState->exitRequests(), 1);
    t.settle();
    EXPECT_EQ(t.router->navLevel, level);
}

TEST_F(ScreenFactoryTest, NamesPresetsAndStatistics)
{
    ScreenArguments args = ScreenApp::target("", "screen", "20");
    // Three ways an override works: a plain value replaces the preset's, "INH" leaves the preset's
    // in force, and an empty bar type becomes "default".
    args.preset_override = Record(ScreenApp::json(R"({"background_color": "#102030", "transition_in": "INH",
                                                      "headerbar_type": ""})"));
    t.open(args);
    t.settle();
    const ScreenPtr s = t.screens->current();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->datas.sameAs(args.screen)) << "the caller's record becomes the screen's datas";
    // Visible in args because the record is shared and not copied, so names filled in while
    // building reach the caller too.
    EXPECT_EQ(args.screen.str("name"), "default") << "an empty name takes the preset's";
    EXPECT_EQ(args.screen.str("screenTitle"), "default");
    // The statistics keep to what was asked for: the name was empty, so it counts as not set
    // although the screen is now called "default".
    EXPECT_EQ(s->stat_name, "not set");
    EXPECT_EQ(s->stat_view, "screen");
    EXPECT_EQ(s->stat_id, "20");
    EXPECT_EQ(s->stat_build, "Android 4.0.105");
    EXPECT_EQ(s->presets.str("background_color"), "#102030");
    EXPECT_EQ(s->presets.str("transition_in"), "rl") << "INH keeps the preset's value";
    EXPECT_EQ(s->presets.str("headerbar_type"), "default");
    // If the merge wrote into the configuration's own record, one screen's overrides would show up
    // in every later screen of that preset.
    EXPECT_FALSE(t.conf->Presets.record("1").contains("item_view")) << "the merged preset is a record of its own";
    EXPECT_EQ(s->name(), "1-" + t.app->helper().createAlias("default", "screen", "20"));

    // A preset the configuration lacks: the default preset.
    ScreenArguments lost = ScreenApp::target("Perso", "screen", "21", "99");
    t.open(lost);
    t.settle();
    ASSERT_TRUE(t.screens->current());
    EXPECT_EQ(t.screens->current()->presets.str("id"), "1");
}

TEST_F(ScreenFactoryTest, ForcedKeys)
{
    ScreenArguments web = ScreenApp::target("Sito", "webview", "https://www.selvor.it/");
    // Both keys are asked for as "1" and still read "0" below: for a web view the forced values
    // win over the caller's override.
    web.preset_override = Record(ScreenApp::json(R"({"headerbar_menu": "1", "can_be_favorite": "1"})"));
    t.open(web);
    t.settle();
    const ScreenPtr w = t.screens->current();
    EXPECT_EQ(w->presets.str("headerbar_menu"), "0");
    EXPECT_EQ(w->presets.str("can_be_favorite"), "0");

    t.open(ScreenApp::target("Foto", "zoom", "images/a.png"));
    t.settle();
    EXPECT_EQ(t.screens->current()->presets.str("headerbar_type"), "close");

    t.screens->createLockableTutorial("7");
    t.settle();
    const ScreenPtr tut = t.screens->current();
    EXPECT_EQ(tut->datas.str("name"), "Tutorial7");
    EXPECT_EQ(tut->presets.str("headerbar_type"), "tutorial");
    EXPECT_EQ(tut->presets.str("page_scroller"), "horizontal");
    EXPECT_EQ(tut->presets.str("tutorial_use"), "0");
    EXPECT_TRUE(tut->datas.flag("lockable"));
}

// The scrolling area starts below the fixed headers: the bar (56 base units, scaled)
// with the cut-out, then the fixed slideshow; "close" and "tutorial" bars lie over it.
TEST(ScreenGeometryTest, FixedHeights)
{
    // Heights are in base units and are multiplied by the stage scale in the test. The inset is in
    // stage pixels and is added unscaled.
    struct Case {
        const char* bar;
        bool slideshow;
        double headersUnits; // without the inset
        bool inset;          // the inset counts
        double slideshowTopUnits;
    };
    // With a default bar and a slideshow the headers take 56 + 150 = 206 units plus the inset, and
    // the slideshow starts at 56. Under "close" it starts at 0 and only its 150 count. Under
    // "tutorial" it starts at 56 plus the inset, yet the headers still count 150 without it.
    const std::vector<Case> cases = {
        {"default", false, 56, true, 0}, {"default", true, 56 + 150, true, 56},
        {"close", false, 0, false, 0},   {"close", true, 150, false, 0},
        {"tutorial", false, 0, false, 0}, {"tutorial", true, 150, false, 56},
    };
    // The lambda is called on the spot to build the tablet's options inside the list, so both
    // devices run through the same rows.
    for (const FakePlatformOptions& device : {FakePlatformOptions{}, [] {
             FakePlatformOptions o;
             o.profile = *DeviceProfiles::byName("ios-tablet");
             return o;
         }()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.bar) + (c.slideshow ? " with slideshow on " : " on ") +
                         device.profile.id.toStdString());
            ScreenApp t(device);
            // Both height keys get 150, so one expected number serves either device. The slideshow
            // is off in the preset and each row decides through its override.
            t.preset("1", R"({"slideshow_use": "0", "slideshow_height": "150", "slideshow_height_t": "150"})");
            t.answerScreen("20");
            ScreenArguments args = ScreenApp::target("Offerte", "screen", "20");
            args.preset_override.set("headerbar_type", c.bar);
            args.preset_override.set("slideshow_use", c.slideshow ? "1" : "0");
            t.open(args);
            t.settle();
            const ScreenPtr s = t.screens->current();
            ASSERT_TRUE(s);
            const double scale = t.stg->stageScale;
            const double inset = t.dev->deviceTopCorrection;
            const double headers = c.headersUnits * scale + (c.inset ? inset : 0);
            EXPECT_NEAR(s->fixedHeadersH, headers, 0.01);
            EXPECT_NEAR(s->gestureContainer->y(), headers, 0.01);
            EXPECT_DOUBLE_EQ(s->contentContainer->scaleX(), scale) << "the body is laid out in base units";
            EXPECT_EQ(s->contentContainer->nextY, 0);
            EXPECT_EQ(s->headerBar, s->child("headerBar"));
            // The last child is drawn over its siblings, which a bar lying over the content needs.
            EXPECT_EQ(s->childIndex(s->headerBar.get()), s->numChildren() - 1) << "the bar is on top";
            EXPECT_NEAR(s->headerBar->scaleX(), scale, 1e-9);
            if (c.slideshow) {
                ASSERT_TRUE(s->fixedSS);
                EXPECT_EQ(s->fixedSS->name(), "slideshow");
                // The inset is added only when something lies above the slideshow. At 0 it starts
                // at the very edge of the screen.
                EXPECT_NEAR(s->fixedSS->y(), c.slideshowTopUnits * scale + (c.slideshowTopUnits > 0 ? inset : 0),
                            0.01);
            } else {
                EXPECT_FALSE(s->fixedSS);
            }
        }
    }
}

TEST_F(ScreenFactoryTest, AlertScreensHideTheirBar)
{
    t.messages->showAlert("close", "Avviso", "<p>Testo</p>", true, true);
    t.settle();
    const ScreenPtr alert = t.screens->current();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->actionVar, "isAlert");
    EXPECT_TRUE(alert->recreate);
    // The bar has to exist and be hidden, so code that reaches for it finds a node on an alert as
    // well.
    ASSERT_TRUE(alert->headerBar);
    EXPECT_FALSE(alert->headerBar->visible());
}

} // namespace
