/*
 * Runs tweens and timelines on a manual clock and compares a target's properties with values
 * worked out here. The fixture chains clock, scheduler and tween engine, and a small target keeps
 * its properties in a map. The tests cover easing curves, delays, takeover of properties, killing,
 * expired targets and sequences.
 */
#include "runtime/Tween.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

#include <cmath>
#include <numbers>

namespace {

// A target that reports nullopt for a property it doesn't have, so an unknown name can be told
// from the value 0.
struct Box : Tweenable {
    QHash<QString, double> props{{"x", 0}, {"y", 0}, {"alpha", 1}};
    std::optional<double> tweenGet(const QString& p) const override
    {
        if (!props.contains(p))
            return std::nullopt;
        return props.value(p);
    }
    void tweenSet(const QString& p, double v) override { props[p] = v; }
};

struct TweenTest : ::testing::Test {
    ManualClock clock;
    Scheduler sched{clock};
    // Built after the scheduler it uses and destroyed before it, as members go in reverse order.
    Tweens tweens{sched};
    std::shared_ptr<Box> box = std::make_shared<Box>();

    // The grid puts the times checked below, such as 250, 500 and 750, exactly on a frame; between
    // frames a property would still hold the previous frame's value.
    TweenTest() { sched.setFrameRate(40); } // a 25 ms frame grid
};

TEST_F(TweenTest, ValuesFollowTheNamedEasings)
{
    struct Case {
        const char* ease;
        double (*formula)(double);
    };
    // The formulas are written out instead of taken from Easing, except the later part of the
    // bounce. Its first arc ends at 1 / 2.75, about 0.364, so the sample at 0.25 uses the parabola
    // and those at 0.5 and 0.75 call bounceOut.
    const Case cases[] = {
        {"Linear.easeNone", [](double t) { return t; }},
        {"Quad.easeIn", [](double t) { return t * t; }},
        {"Quad.easeOut", [](double t) { return -t * (t - 2); }},
        {"Cubic.easeInOut", [](double t) { return t < 0.5 ? 4 * t * t * t : 1 + 4 * std::pow(t - 1, 3); }},
        {"Strong.easeOut", [](double t) { return 1 + std::pow(t - 1, 5); }},
        {"Sine.easeIn", [](double t) { return 1 - std::cos(t * std::numbers::pi / 2); }},
        {"Back.easeOut", [](double t) { double u = t - 1; return u * u * (2.70158 * u + 1.70158) + 1; }},
        {"Expo.easeOut", [](double t) { return 1 - std::pow(2, -10 * t); }},
        {"Bounce.easeOut", [](double t) { return t < 1 / 2.75 ? 7.5625 * t * t : Easing::bounceOut(t); }},
    };
    for (const auto& c : cases) {
        // Each round restarts at 100 and covers 200: Quad.easeIn at 500 ms gives 100 + 200 * 0.25
        // = 150.
        box->props["x"] = 100;
        const qint64 t0 = clock.nowMs();
        tweens.to(box, 1.0, TweenVars{.to = {{"x", 300}}}.easeNamed(c.ease));
        for (qint64 at : {250, 500, 750}) {
            clock.advanceTo(t0 + at);
            EXPECT_NEAR(box->props["x"], 100 + 200 * c.formula(at / 1000.0), 1e-9) << c.ease << " at " << at;
        }
        clock.advanceTo(t0 + 1000);
        // The end value must be hit exactly, without the tolerance allowed on the way.
        EXPECT_EQ(box->props["x"], 300) << c.ease;
        clock.advance(25);
    }
    EXPECT_TRUE(Easing::find("Elastic.easeInOut").has_value());
    EXPECT_FALSE(Easing::find("Wobble.easeOut").has_value());
    EXPECT_FALSE(Easing::find("Quad.easeSideways").has_value());
    // find reports an unknown name, whereas byName falls back to quadOut.
    EXPECT_EQ(Easing::byName("nonsense"), &Easing::quadOut);
}

TEST_F(TweenTest, DelayStartValuesAndCallbacks)
{
    QStringList log;
    box->props["alpha"] = 0.2;
    tweens.to(box, 0.5,
              TweenVars{.to = {{"alpha", 1}},
                        .delay = 0.25,
                        .ease = Easing::linear,
                        .onStart = [&] { log << QStringLiteral("start@%1").arg(clock.nowMs()); },
                        .onComplete = [&] { log << QStringLiteral("done@%1").arg(clock.nowMs()); }});
    box->props["alpha"] = 0.5; // start value is read when the tween starts, not when it is made
    clock.advance(200);
    EXPECT_EQ(box->props["alpha"], 0.5);
    clock.advanceTo(500);
    // The tween runs from 250 to 750, so 500 is halfway: 0.5 + 0.5 * 0.5. A start value of 0.2,
    // read too early, would give 0.6.
    EXPECT_NEAR(box->props["alpha"], 0.75, 1e-9);
    clock.advanceTo(800);
    EXPECT_EQ(box->props["alpha"], 1);
    EXPECT_EQ(log, QStringList({"start@250", "done@750"}));
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, FromToAppliesAtOnceAndZeroDurationCompletesAtOnce)
{
    // The start value shows before the delay of 1 s has passed.
    tweens.fromTo(box, 1, {{"y", -50}}, TweenVars{.to = {{"y", 50}}, .delay = 1});
    EXPECT_EQ(box->props["y"], -50);
    bool done = false;
    // A duration of 0 sets the value and calls onComplete inside to(); the clock never moves in
    // this test.
    tweens.to(box, 0, TweenVars{.to = {{"x", 9}}, .onComplete = [&] { done = true; }});
    EXPECT_EQ(box->props["x"], 9);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, NewTweenTakesOverSharedPropertiesOnly)
{
    bool firstDone = false;
    tweens.to(box, 1, TweenVars{.to = {{"x", 100}, {"y", 100}}, .ease = Easing::linear,
                                .onComplete = [&] { firstDone = true; }});
    clock.advanceTo(500);
    // Takes over x at 50 while the first tween keeps y. Both end at 1000, and the older one, still
    // owning a property, completes normally.
    tweens.to(box, 0.5, TweenVars{.to = {{"x", -100}}, .ease = Easing::linear});
    clock.advanceTo(1000);
    EXPECT_EQ(box->props["x"], -100) << "the newer tween owns x";
    EXPECT_EQ(box->props["y"], 100) << "the older one still ran y to its end";
    EXPECT_TRUE(firstDone);

    // Taking over every property ends the older tween without onComplete.
    bool killedDone = false;
    tweens.to(box, 1, TweenVars{.to = {{"x", 0}}, .onComplete = [&] { killedDone = true; }});
    clock.advance(100);
    tweens.to(box, 1, TweenVars{.to = {{"x", 5}}});
    // Runs past the end of both tweens, so a callback of the replaced one would have had time to
    // fire.
    clock.advance(2000);
    EXPECT_FALSE(killedDone);
    EXPECT_EQ(box->props["x"], 5);
}

TEST_F(TweenTest, KillByTargetAndGoneTargets)
{
    bool done = false;
    tweens.to(box, 1, TweenVars{.to = {{"x", 100}}, .onComplete = [&] { done = true; }});
    clock.advance(250);
    const double mid = box->props["x"];
    // Without the second argument the property stays where the last frame left it and onComplete
    // is not called.
    tweens.killTweensOf(box.get());
    clock.advance(2000);
    EXPECT_EQ(box->props["x"], mid);
    EXPECT_FALSE(done);
    EXPECT_FALSE(tweens.isTweening(box.get()));

    tweens.to(box, 1, TweenVars{.to = {{"x", 100}}, .onComplete = [&] { done = true; }});
    // With true the tween jumps to its end value and calls onComplete before returning.
    tweens.killTweensOf(box.get(), true);
    EXPECT_EQ(box->props["x"], 100);
    EXPECT_TRUE(done);

    done = false;
    auto gone = std::make_shared<Box>();
    tweens.to(gone, 1, TweenVars{.to = {{"x", 100}}, .onComplete = [&] { done = true; }});
    // The engine doesn't own its targets: the tween of an expired one is dropped without
    // onComplete.
    gone.reset();
    clock.advance(2000);
    EXPECT_FALSE(done);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, TimelinePlaysStepsInSequence)
{
    QStringList log;
    auto tl = tweens.timeline();
    // Steps follow one another: x until 500, a pause until 750, the call, then y until 1250, where
    // the timeline's own onComplete runs.
    tl->append(box, 0.5, TweenVars{.to = {{"x", 10}}, .onComplete = [&] { log << QStringLiteral("x@%1").arg(clock.nowMs()); }})
        .appendDelay(0.25)
        .appendCall([&] { log << QStringLiteral("call@%1").arg(clock.nowMs()); })
        .append(box, 0.5, TweenVars{.to = {{"y", 20}}})
        .onComplete([&] { log << QStringLiteral("end@%1").arg(clock.nowMs()); });
    tl->play();
    std::weak_ptr<Timeline> weak = tl;
    tl.reset(); // the engine keeps a playing timeline alive
    clock.advance(600);
    EXPECT_EQ(box->props["y"], 0) << "the second tween waits for the first";
    clock.advance(1000);
    EXPECT_EQ(box->props["y"], 20);
    EXPECT_EQ(log, QStringList({"x@500", "call@750", "end@1250"}));
    // The engine lets go of a finished timeline, so nothing holds it any longer.
    EXPECT_TRUE(weak.expired());
}

} // namespace
