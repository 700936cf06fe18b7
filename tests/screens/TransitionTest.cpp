// Screens entering and leaving: the tween records of each transition, what moves
// during a transition and what is switched off meanwhile.
#include "support/ScreenApp.h"

#include <gtest/gtest.h>

namespace {

// A missing property gives NaN, which keeps "not set" apart from a real 0. NaN equals nothing, so
// a plain EXPECT_EQ on a missing property fails.
double prop(const TweenProps& props, const QString& name, double missing = qQNaN())
{
    for (const auto& [k, v] : props)
        if (k == name)
            return v;
    return missing;
}

TEST(ScreenTransitionTest, TweenRecordsOfEachKind)
{
    // Round sizes make the numbers easy to follow: "rl" starts at 1000 + 12 = 1012 and pushes the
    // covered screen to about -333. E is the extra distance that takes a screen fully past the
    // edge.
    const double W = 1000, H = 2000, E = 12;
    struct In {
        const char* name;
        double fromX, fromY, fromAlpha; // NaN: not set
        double coveredX, coveredY;
    };
    const double n = qQNaN();
    // An empty or unknown name behaves like "rl". Only "fade" sets alpha, and it gives the covered
    // screen no place to move to.
    const std::vector<In> ins = {
        {"rl", W + E, 0, n, -W / 3, n},  {"", W + E, 0, n, -W / 3, n}, {"sideways", W + E, 0, n, -W / 3, n},
        {"lr", -(W + E), 0, n, W / 3, n}, {"tb", 0, -(H + E), n, n, H / 3}, {"bt", 0, H + E, n, n, -H / 3},
        {"fade", 0, 0, 0, n, n},
    };
    // Needed because NaN == NaN is false, while here two unset values have to count as equal.
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    for (const In& c : ins) {
        SCOPED_TRACE(c.name);
        const ScreenTransition t = ScreenTransition::make(c.name, "rl", W, H, E);
        EXPECT_TRUE(same(prop(t.inFrom, "x"), c.fromX));
        EXPECT_TRUE(same(prop(t.inFrom, "y"), c.fromY));
        EXPECT_TRUE(same(prop(t.inFrom, "alpha"), c.fromAlpha));
        EXPECT_EQ(prop(t.inTo, "x"), 0);
        EXPECT_EQ(prop(t.inTo, "y"), 0);
        // Alpha is tweened to 1 only if the start set it. A sliding entry leaves alpha untouched,
        // so it cannot bring back a screen that had faded out.
        EXPECT_TRUE(same(prop(t.inTo, "alpha"), std::isnan(c.fromAlpha) ? n : 1.0));
        EXPECT_TRUE(same(prop(t.outBelowTo, "x"), c.coveredX));
        EXPECT_TRUE(same(prop(t.outBelowTo, "y"), c.coveredY));
        EXPECT_EQ(prop(t.outBelowTo, "brightness"), -0.5) << "the covered screen dims half way to black";
    }
    struct Out {
        const char* name;
        double x, y, alpha;
    };
    // Leaving goes the way the name says, so "rl" ends at -1012 and "lr" at 1012. An unknown name
    // again falls back to "rl".
    const std::vector<Out> outs = {{"rl", -(W + E), 0, n}, {"other", -(W + E), 0, n}, {"lr", W + E, 0, n},
                                   {"tb", 0, H + E, n},    {"bt", 0, -(H + E), n},     {"fade", 0, 0, 0}};
    for (const Out& c : outs) {
        SCOPED_TRACE(c.name);
        const ScreenTransition t = ScreenTransition::make("rl", c.name, W, H, E);
        EXPECT_TRUE(same(prop(t.out, "x"), c.x));
        EXPECT_TRUE(same(prop(t.out, "y"), c.y));
        EXPECT_TRUE(same(prop(t.out, "alpha"), c.alpha));
        // The same for every way out: whatever moved or dimmed the screen below, it returns to its
        // place at full brightness.
        EXPECT_EQ(t.inBelowTo, (TweenProps{{"x", 0}, {"y", 0}, {"brightness", 0}}));
    }
}

// Opens the home and works out W and E from the running stage, so the tests can state positions in
// the same terms as the transition records.
struct TransitionTest : ::testing::Test {
    ScreenApp t;
    ScreenPtr home;
    double W = 0, E = 0;
    void SetUp() override
    {
        t.answerScreen("home");
        t.answerScreen("20");
        t.openHome();
        home = t.screens->current();
        ASSERT_TRUE(home);
        W = t.stg->stageW;
        E = t.stg->stagePixel * 6;
    }
};

TEST_F(TransitionTest, EntryMovesBothScreensWithTheirEasingAndInputOff)
{
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    // Looked up by name because current() still gives the home until the entry has ended.
    const ScreenPtr s = t.screens->screenNamed(t.screens->nextScreenName("Offerte", "screen", "20"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->x(), W + E) << "starts past the right edge";
    EXPECT_TRUE(t.messages->preloaderShown()) << "a new screen shows the preloader while it comes in";

    // advance() stops in the middle of the tween, where settle() would let it run on.
    t.clock.advance(200); // half of 0.4 s, Quad.easeOut
    const auto between = [](double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    // Movement goes in frames, so the last step may lie a little before 200 ms and a range is
    // allowed. quadOut gives 0.75 at 0.5 and 0.6975 at 0.45, so x must lie between 25 and 30.25
    // percent of the way still to go.
    const double lateP = Easing::quadOut(0.5), earlyP = Easing::quadOut(0.45);
    EXPECT_TRUE(between(s->x(), (W + E) * (1 - lateP), (W + E) * (1 - earlyP))) << s->x();
    EXPECT_TRUE(between(home->x(), -W / 3 * lateP, -W / 3 * earlyP)) << home->x();
    EXPECT_LT(home->brightness(), 0);
    EXPECT_FALSE(t.stage->touchEnabled());
    EXPECT_FALSE(s->mouseChildren());
    EXPECT_FALSE(home->mouseChildren());
    EXPECT_TRUE(home->cacheAsBitmap()) << "the covered screen moves as a bitmap";
    EXPECT_EQ(t.router->navLevel, 0) << "the stack changes only at the end";

    t.settle(400);
    EXPECT_EQ(s->x(), 0);
    EXPECT_DOUBLE_EQ(home->x(), -W / 3);
    EXPECT_DOUBLE_EQ(home->brightness(), -0.5);
    EXPECT_TRUE(t.stage->touchEnabled());
    EXPECT_TRUE(s->mouseEnabled() && s->mouseChildren());
    EXPECT_FALSE(home->mouseChildren()) << "the covered screen takes no input";
    EXPECT_EQ(t.router->navLevel, 1);
    EXPECT_EQ(t.router->navArray, (QStringList{home->name(), s->name()}));
    EXPECT_EQ(t.screens->currentScreen, s->name());
}

TEST_F(TransitionTest, ExitBringsTheScreenBelowBack)
{
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    t.settle();
    const ScreenPtr s = t.screens->current();
    int exits = 0;
    // The event may come only once the exit is done: none after 150 ms, one after the tween.
    t.stage->addListener(Router::ExitComplete, [&](Event&) { ++exits; });
    t.screens->screenExit();
    EXPECT_TRUE(s->cacheAsBitmap()) << "the leaving screen moves as a bitmap";
    t.clock.advance(150);
    EXPECT_GT(s->x(), 0);
    EXPECT_GT(home->x(), -W / 3);
    EXPECT_EQ(exits, 0);
    t.settle(300);
    EXPECT_EQ(s->x(), W + E) << "\"lr\" leaves to the right";
    EXPECT_FALSE(s->visible());
    EXPECT_TRUE(s->onStage()) << "kept as a cache entry";
    EXPECT_EQ(home->x(), 0);
    EXPECT_EQ(home->brightness(), 0);
    EXPECT_FALSE(home->cacheAsBitmap());
    EXPECT_TRUE(home->mouseChildren());
    EXPECT_EQ(t.router->navLevel, 0);
    EXPECT_EQ(t.router->navArray, QStringList{home->name()});
    EXPECT_EQ(t.screens->currentScreen, home->name());
    EXPECT_EQ(exits, 1);

    // The main screen is never left.
    t.screens->screenExit();
    t.settle();
    EXPECT_TRUE(home->visible());
    EXPECT_EQ(exits, 1);
}

TEST_F(TransitionTest, FadeLeavesTheCoveredScreenInPlaceAndAFadedScreenComesBackWhole)
{
    t.preset("1", R"({"transition_in": "fade", "transition_out": "fade"})");
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    const ScreenPtr s = t.screens->screenNamed(t.screens->nextScreenName("Offerte", "screen", "20"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->alpha(), 0);
    t.settle();
    EXPECT_EQ(s->alpha(), 1);
    EXPECT_EQ(home->x(), 0) << "only dimmed";
    EXPECT_EQ(home->brightness(), -0.5);

    t.screens->screenExit();
    t.settle();
    EXPECT_EQ(s->alpha(), 0);
    // The fade itself does not move the screen. It is set aside afterwards, so a cached screen
    // does not lie over the one in use.
    EXPECT_EQ(s->x(), W + E) << "out of the way after a fade";

    // Back from the cache with a sliding entry: it must not stay invisible.
    s->presets.set("transition_in", "rl");
    // The screen keeps the tween records it was built with, so changing its preset alone would
    // still fade it in. The new start record has no alpha, which leaves it to the entry to lift
    // the 0 from the last exit.
    s->tweenParamsInFrom = ScreenTransition::make("rl", "fade", W, t.stg->stageH, E).inFrom;
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    t.settle();
    EXPECT_EQ(t.screens->current(), s);
    EXPECT_TRUE(s->isCached);
    EXPECT_EQ(s->alpha(), 1);
    EXPECT_EQ(s->x(), 0);
}

TEST_F(TransitionTest, OldDevicesRunTransitionsAtHalfTheFrameRate)
{
    const double full = t.app->config().FRAME_RATE;
    t.dev->yearClass = 2012;
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    // Read before the clock moves: the rate drops as the transition starts and must return when it
    // ends, on the way in and on the way out alike.
    EXPECT_DOUBLE_EQ(t.stage->frameRate(), full / 2);
    t.settle();
    EXPECT_DOUBLE_EQ(t.stage->frameRate(), full);
    t.screens->screenExit();
    EXPECT_DOUBLE_EQ(t.stage->frameRate(), full / 2);
    t.settle();
    EXPECT_DOUBLE_EQ(t.stage->frameRate(), full);

    t.dev->yearClass = 2016;
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    EXPECT_DOUBLE_EQ(t.stage->frameRate(), full);
}

TEST(MainEntryTest, MainScreenEnteredComesBeforeTheTweenAndTheBodyAfterIt)
{
    ScreenApp t;
    t.answerScreen("home", "[]", 200);
    int entered = 0;
    // Added before getScreen(), because the event is raised inside that call.
    t.stage->addListener(Initialize::MAIN_SCREEN_ENTERED, [&](Event&) { ++entered; });
    ScreenArguments home;
    home.screen = Record(ScreenApp::json(R"({"name": "Home||Selvor", "screenTitle": "Home", "preset": "10",
                                             "targetView": "screen", "task": "home"})"));
    t.screens->getScreen(home, t.stage.get(), true);
    EXPECT_EQ(entered, 1) << "raised as the main screen starts to enter";
    // Nothing is loaded yet at this point: the body is asked for only after the tween, so its
    // arrival cannot disturb the movement.
    EXPECT_FALSE(t.screens->mainLoaded);
    EXPECT_TRUE(t.http().requestsToView("screen").empty());
    // The main screen's name has no level prefix, so the alias alone finds it.
    const ScreenPtr s = t.screens->screenNamed(t.app->helper().createAlias("Home||Selvor", "screen"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->alpha(), 0) << "the home preset fades in";

    t.clock.advance(320);
    EXPECT_TRUE(t.screens->mainLoaded);
    EXPECT_EQ(t.router->navLevel, 0);
    EXPECT_EQ(t.router->navArray, QStringList{s->name()});
    EXPECT_EQ(t.http().requestsToView("screen").size(), 1u);
    EXPECT_TRUE(t.messages->preloaderShown()) << "until the body has come";
    EXPECT_TRUE(t.application->keyHandlerAttached()) << "the back key is listened to from the main entry on";
    t.settle(400);
    EXPECT_FALSE(t.messages->preloaderShown());
    EXPECT_EQ(entered, 1);
}

} // namespace
