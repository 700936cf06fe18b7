// The fixed slideshow: its place under the header bar and its share of the fixed
// headers, its slides request, the automatic cycle between "StartSlideShow" and
// "StopSlideshow" (entry, cover, background, finger page changes), taps.
#include "slideshows/SlideshowApp.h"

#include "platform/AppState.h"

#include <gtest/gtest.h>

namespace {

// Opens a screen whose preset has a fixed slideshow, then moves the clock and touches the stage to
// check where the view sits and when it turns its pages. The fixture loads this preset, enter()
// opens the screen and waits for its entry, and fixedOf() and page() read the view and the page it
// shows. The waits in the cycle tests add up from the moment enter() returns, so changing one
// shifts the checks after it. They rest on the values here: start_after 3 s, pause_time 5 s, and a
// height of 150, or 180 on a tablet.
constexpr const char* kPreset = R"({"slideshow_use": "1", "slideshow_catid": "8", "slideshow_height": "150",
    "slideshow_height_t": "180", "slideshow_start_after": "3", "slideshow_pause_time": "5",
    "slideshow_pager_position": "bottom", "slideshow_pager_inactive_image": "images/slides/dot.png",
    "slideshow_pager_active_image": "images/slides/dot_on.png", "slideshow_use_sliderman": "0",
    "sliderman_sizes": "", "element_background_color": "#123456", "element_background_opacity": "0.5"})";

// GoogleTest builds a new fixture for each test, so rules, presets and clock time set in one test
// don't reach the next.
struct FixedSlideshowTest : ::testing::Test {
    SlideshowApp t;
    void SetUp() override { t.preset("1", kPreset); }

    // Opens screen 20 (preset 1), a page taller than the stage, with `n` slides, and
    // returns once it has entered.
    ScreenPtr enter(int n = 3, qint64 slidesDelay = 20, const QString& id = QStringLiteral("20"))
    {
        // A negative n registers no slides answer, for a test that has already set up its own
        // list.
        if (n >= 0)
            t.answerSlides("8", SlideshowApp::slides(n), slidesDelay);
        t.answerScreen(id);
        // Remembered before open(), because the loop below knows the new screen only by its being
        // a different one from this.
        const ScreenPtr below = t.screens->current();
        t.open(ScreenApp::target("Offerte", "screen", id));
        // Both conditions are needed: the new screen may already be current while its transition
        // still runs. The cap of 200 frames of 16 ms (3.2 s) ends the wait if the screen doesn't
        // open.
        for (int i = 0; i < 200 && (t.screens->current() == below || t.screens->transitionsRunning() > 0); ++i)
            t.settle(16);
        const ScreenPtr s = t.screens->current();
        // The tall box goes in before CreateScroller is dispatched, so the content has something
        // to scroll when its scroller is made.
        if (s) {
            s->contentContainer->addChild(ScreenApp::box(400, 3000));
            s->dispatch(Screens::CreateScroller);
        }
        return s;
    }
    static std::shared_ptr<fixed_slideShow> fixedOf(const ScreenPtr& s)
    {
        // Null both for a missing screen and for a fixedSS of another type, so one ASSERT_TRUE on
        // the result covers both.
        return s ? std::dynamic_pointer_cast<fixed_slideShow>(s->fixedSS) : nullptr;
    }
    static int page(const std::shared_ptr<fixed_slideShow>& f)
    {
        // Reads 0 while there is no scroller, so a test that expects page 0 should also know that
        // the scroller exists.
        return SlideshowApp::shownPage(f->scroller, f->W);
    }
};

TEST_F(FixedSlideshowTest, PinnedUnderTheHeaderBarOnPhoneAndTablet)
{
    struct Case {
        const char* profile;
        const char* heightT;
        double H;
    };
    // The phone row expects 150 although height_t is 180, so the phone ignores the tablet's
    // height. The third row expects a height of 0, where the slideshow takes no room among the
    // fixed headers.
    for (const Case& c : std::vector<Case>{{"android-phone", "180", 150}, {"android-tablet", "180", 180},
                                           {"android-tablet", "", 0}, {"ios-tablet", "180", 180}}) {
        SCOPED_TRACE(std::string(c.profile) + " height_t " + c.heightT);
        FakePlatformOptions options;
        options.profile = *DeviceProfiles::byName(c.profile);
        // The device profile is given when the app is built, so each row needs an app of its own
        // instead of the fixture's.
        SlideshowApp app(options);
        app.preset("1", kPreset);
        // A second preset() call for the same id changes just the keys it names; the slides
        // request below still carries catid 8 from the first.
        app.preset("1", QString(R"({"slideshow_height_t": "%1"})").arg(c.heightT).toUtf8());
        app.answerSlides("8", SlideshowApp::slides(2));
        app.answerScreen("20");
        app.open(ScreenApp::target("Offerte", "screen", "20"));
        app.settle(600);
        const ScreenPtr s = app.screens->current();
        const auto f = fixedOf(s);
        ASSERT_TRUE(f);
        const double scale = app.stg->stageScale;
        EXPECT_EQ(f->name(), "slideshow");
        EXPECT_DOUBLE_EQ(f->scaleX(), scale);
        EXPECT_DOUBLE_EQ(f->y(), s->headerBarH) << "right under the header bar";
        EXPECT_DOUBLE_EQ(f->H, c.H);
        EXPECT_DOUBLE_EQ(f->W, app.stg->stageWs);
        // H is in unscaled units while the headers' height is in stage points, hence the factor.
        // With H 180 and a scale of 2 the slot would add 360 to the header bar.
        EXPECT_DOUBLE_EQ(s->fixedHeadersH, s->headerBarH + c.H * scale) << "one height rule for the slot and the view";
        EXPECT_DOUBLE_EQ(s->gestureContainer->y(), s->fixedHeadersH);
        // With no height there is no page geometry worth checking, so the strip is looked at in
        // the other rows only.
        if (c.H > 0) {
            EXPECT_NEAR(f->bounds().height(), c.H, 1e-6);
            // The tablet's stage width in units comes out a hair under its whole
            // value: the second page must still start right at the stage's edge.
            ASSERT_TRUE(f->strip() && f->strip()->contentContainer);
            const NodePtr second = f->strip()->contentContainer->child("slide_1");
            ASSERT_TRUE(second);
            EXPECT_NEAR(second->boundsIn(nullptr).left(), app.stg->stageW, 1e-6);
        }
        EXPECT_GT(s->childIndex(s->headerBar.get()), s->childIndex(f.get())) << "the bar's shadow side stays on top";
        const NodePtr bkg = f->child("fullColorContainer");
        EXPECT_EQ(bkg->tintColor(), QColor("#123456"));
        EXPECT_DOUBLE_EQ(bkg->alpha(), 0.5);

        // The size is asserted first because the lines below index the first request; it also
        // shows that building the view asks once.
        const auto requests = app.http().requestsToView("slides");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_FALSE(requests[0].hasVar("cache")) << "only the element sends it";
        EXPECT_EQ(requests[0].var("id"), "8");
        EXPECT_EQ(requests[0].var("sm"), "0");
        EXPECT_TRUE(requests[0].hasVar("ss"));
    }
}

// Start at 1 s plus 3 s puts the first step at 4 s, so page 0 is checked at 3.9 s and page 1 at
// 4.2 s. Further steps fall at 9, 14 and 19 s and are read 0.2 s after each. An entry such as
// "2:112" is page 2 with the third dot active.
TEST_F(FixedSlideshowTest, CyclesFromEntryAndStopsWhileCovered)
{
    const ScreenPtr s = enter();
    const auto f = fixedOf(s);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->scroller);
    // "StartSlideShow" a second after the entry; the first move 3 s after it.
    t.settle(3900);
    EXPECT_EQ(page(f), 0);
    QStringList seen;
    t.settle(300);
    seen << QString::number(page(f)) + ":" + SlideshowApp::dots(f->strip());
    for (int i = 0; i < 3; ++i) {
        t.settle(5000);
        seen << QString::number(page(f)) + ":" + SlideshowApp::dots(f->strip());
    }
    EXPECT_EQ(seen, (QStringList{"1:121", "2:112", "0:211", "1:121"}));

    // Covered: the pending step goes; uncovered: 1 s + start_after later it moves again.
    t.answerScreen("21");
    // Screen 21 uses the same preset 1, so the slideshow is switched off there first; the one
    // under test stays on the covered screen.
    t.preset("1", R"({"slideshow_use": "0"})");
    t.open(ScreenApp::target("Negozi", "screen", "21"));
    t.settle(1000);
    EXPECT_EQ(f->stepsPending(), 0);
    t.settle(12000);
    EXPECT_EQ(page(f), 1);
    t.backKey();
    t.settle(300); // the exit tween
    t.settle(3900);
    EXPECT_EQ(page(f), 1);
    t.settle(300);
    EXPECT_EQ(page(f), 2);
}

// At 2 s the cycle has started and its first step is pending, so going to the background has a
// step to cancel. The return starts without the extra second of an entry: page 0 at 2.9 s, page 1
// at 3.1 s.
TEST_F(FixedSlideshowTest, BackgroundStopsItAndTheReturnStartsIt)
{
    const ScreenPtr s = enter();
    const auto f = fixedOf(s);
    t.settle(2000);
    t.dev->onAppBackground();
    EXPECT_EQ(f->stepsPending(), 0);
    t.settle(20000);
    EXPECT_EQ(page(f), 0);
    t.dev->onAppForeground();
    t.settle(2900);
    EXPECT_EQ(page(f), 0);
    t.settle(200);
    EXPECT_EQ(page(f), 1) << "start_after after the return";
}

TEST_F(FixedSlideshowTest, AFingerPageChangeRestartsTheFullPause)
{
    const ScreenPtr s = enter();
    const auto f = fixedOf(s);
    t.settle(2600); // the cycle runs, its first step 1.4 s away
    const QPointF c = SlideshowApp::centre(f);
    t.swipe(c + QPointF(300, 0), c - QPointF(300, 0), 96);
    // Read straight after the finger lifts: currentPage() already names the page being moved to,
    // while page() follows the scroll position.
    ASSERT_EQ(f->scroller->currentPage().x(), 1);
    // The old step at 4 s falls inside this wait and would have shown page 2. The new one is due 5
    // s after the swipe, between 4.8 and 5.2 s.
    t.settle(4800);
    EXPECT_EQ(page(f), 1) << "the step due before the swipe was replaced";
    t.settle(400);
    EXPECT_EQ(page(f), 2) << "pause_time after the finger's page change";
}

// Judgement calls: a step held by a finger tries again a pause later, and slides that
// arrive after the cycle started start it once laid out; neither stalls the cycle.
TEST_F(FixedSlideshowTest, NeitherAHeldFingerNorALateAnswerStallsTheCycle)
{
    {
        // The step due at 4 s finds the finger down and is put off to 9 s. Lifting at 4.6 s
        // doesn't bring it forward: page 0 still at 8.8 s, page 1 at 9.8 s.
        const ScreenPtr s = enter();
        const auto f = fixedOf(s);
        t.settle(3600); // the first step at 4 s
        const QPointF c = SlideshowApp::centre(f);
        t.fingerDown(c);
        t.settle(1000);
        EXPECT_EQ(page(f), 0);
        t.fingerUp(c);
        t.settle(4200);
        EXPECT_EQ(page(f), 0);
        t.settle(1000);
        EXPECT_EQ(page(f), 1) << "one pause after the held step";
        t.backKey();
        t.settle();
    }
    // Drops the quick answer for category 8, so that the one registered by enter() with 6 s of
    // delay serves the second screen.
    t.http().clearRules();
    const ScreenPtr s = enter(3, 6000, "22"); // slides laid out 6 s after the request
    const auto f = fixedOf(s);
    ASSERT_TRUE(f);
    t.settle(4500);
    // By now a normal cycle would have made its first step at 4 s; without laid out slides there
    // is nothing to move.
    ASSERT_FALSE(f->scroller);
    for (int i = 0; i < 200 && !f->scroller; ++i)
        t.settle(16);
    ASSERT_TRUE(f->scroller);
    t.settle(2900);
    EXPECT_EQ(page(f), 0);
    t.settle(200);
    EXPECT_EQ(page(f), 1) << "start_after after the late slides";
}

TEST_F(FixedSlideshowTest, APagerNeedsBothPictures)
{
    t.preset("1", R"({"slideshow_pager_active_image": ""})");
    t.answerSlides("8", {SlideshowApp::slide(0, R"({"subtitle": "Fino a domenica"})")});
    t.answerScreen("20");
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    t.settle(600);
    const auto f = fixedOf(t.screens->current());
    ASSERT_TRUE(f && f->strip());
    EXPECT_FALSE(f->strip()->pagerContainer);
    const NodePtr titles = f->strip()->contentContainer->child("titles_0");
    ASSERT_TRUE(titles);
    // The 10 is the default_indent set by SlideshowApp. A pager at the bottom would take its own
    // height off as well and move the titles up.
    EXPECT_NEAR(titles->y(), 150 - 2 * 10 - titles->height(), 1e-6) << "the titles ignore a pager that isn't there";
}

TEST_F(FixedSlideshowTest, ATapOpensItsTargetWithTheDefaultsAndRecordsAClick)
{
    // Its target's preset has no fixed slideshow of its own.
    t.preset("2", R"({"id": "2", "name": "plain", "headerbar_type": "default", "transition_in": "rl",
                      "transition_time_in": "0.3", "transition_out": "lr", "transition_time_out": "0.3"})");
    QJsonArray list = {SlideshowApp::slide(0, "{}", R"({"canGoBack": "0", "screenParams": "x=1", "preset": "2"})"),
                       SlideshowApp::slide(1, "{}", R"({"targetView": "external", "externalUrl": "https://selvor.it/"})")};
    t.answerSlides("8", list);
    // The -1 keeps the list registered above.
    const ScreenPtr s = enter(-1);
    const auto f = fixedOf(s);
    ASSERT_TRUE(f && f->strip());
    t.settle(300); // the body: the page preloader goes
    t.tap(f->strip()->contentContainer->child("Button for Slide 0"));
    t.settle();
    const ScreenPtr opened = t.screens->current();
    ASSERT_NE(opened, s);
    EXPECT_EQ(opened->datas.str("targetViewId"), "100");
    EXPECT_TRUE(opened->canGoBack) << "the fixed slideshow reads neither";
    EXPECT_EQ(opened->screenParams, "");
    EXPECT_EQ(opened->caller.lock(), f);
    t.backKey();
    t.settle();
    // Brings the second slide's tap area onto the stage, without an animation to wait for.
    f->scroller->scrollToPage(1, false);
    t.tap(f->strip()->contentContainer->child("Button for Slide 1"));
    t.settle(100);
    EXPECT_EQ(t.fakes.urls->opened(), QList<QUrl>{QUrl("https://selvor.it/")});
    QStringList slideEvents;
    for (const auto& e : t.fakes.analytics->eventsNamed("select_content"))
        if (e.param("item_category") == "Slide")
            slideEvents << e.param("character") + " " + e.param("item_name");
    // Both views are recorded at layout, before any tap. A screen target is recorded as "Click",
    // an outside one with its address in that place.
    EXPECT_EQ(slideEvents, (QStringList{"View promo0", "View promo1", "Click promo0", "https://selvor.it/ promo1"}));
}

TEST_F(FixedSlideshowTest, DraggingTheSlideshowNeverScrollsTheContent)
{
    const ScreenPtr s = enter();
    ASSERT_TRUE(s->scroller);
    const auto f = fixedOf(s);
    const QPointF c = SlideshowApp::centre(f);
    // A vertical drag that starts on the slideshow. The same gesture on the content below is the
    // counter-check: it shows that the content can scroll, so the 0 here means something.
    t.swipe(c, c - QPointF(0, 200), 160);
    t.settle(1000);
    EXPECT_EQ(s->scroller->scrollPosition().y(), 0);
    const QPointF below = SlideshowApp::centre(s->gestureContainer);
    t.swipe(below, below - QPointF(0, 400), 160);
    t.settle(2000);
    EXPECT_GT(s->scroller->scrollPosition().y(), 0) << "the content itself scrolls";
    EXPECT_DOUBLE_EQ(f->y(), s->headerBarH) << "the slideshow stays in place";
}

} // namespace
