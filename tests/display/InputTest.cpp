/*
 * Feeds scripted touches with chosen timestamps into a 400 by 400 stage and checks which node is
 * hit, in what order events reach the listeners, and when the gesture recognisers fire. The first
 * fixture writes each event it hears to a shared log and passes times by hand. The second takes
 * its times from the stage fixture's clock, because some gestures there end through elapsed time
 * alone, with no further touch. Recognisers work from touch events, so the stage's touch switch
 * has to be on before a gesture can arrive.
 */
#include "display/Gestures.h"
#include "support/StageFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

namespace {

struct InputTest : ::testing::Test {
    StageFixture f{QSize(400, 400)};
    QStringList log;

    // Logs each event as "name:type<target", where the part before the colon is the node whose
    // listener ran and the part after "<" is the node that was hit. The name is copied at this
    // call, so a node must have its final name before it is passed in.
    void listen(const NodePtr& n, const QStringList& types)
    {
        const QString name = n->name();
        for (const QString& t : types)
            n->addListener(t, [this, name](Event& e) {
                // Touch events are logged through this cast as well: the touch test expects
                // "row:touchBegin<row", target included.
                const auto* pe = PointerEvent::from(e);
                QString line = name + ":" + e.type();
                if (pe && pe->targetNode())
                    line += "<" + pe->targetNode()->name();
                log << line;
            });
    }
    // Presses and lifts at one point, 50 ms apart. The given t is the press, so a tap at 3000 ends
    // at 3050, and gaps between taps have to be reckoned from there.
    void tap(QPointF p, qint64 t = 0, int id = 0)
    {
        f.stage->touchBegin(id, p, t);
        f.stage->touchEnd(id, p, t + 50);
    }
};

TEST_F(InputTest, HitsBubbleToTheStageAndHonourTheInputSwitches)
{
    auto screen = f.stage->addChild(Node::create("screen"));
    auto button = screen->addChild(StageFixture::box("button", 100, 50, Qt::black, 0)); // transparent tap area
    auto icon = button->addChild(StageFixture::box("icon", 20, 20));
    icon->setPosition(10, 10);
    // Must come before listen(), which stores the name it finds.
    f.stage->setName("stage");
    listen(f.stage, {PointerEvents::Click});
    listen(screen, {PointerEvents::Click});
    listen(button, {PointerEvents::Click});

    // The icon covers 10 to 30 both ways, so (15, 15) hits it. It has no listener of its own, yet
    // it stays the target while the click climbs through button, screen and stage.
    tap({15, 15});
    EXPECT_EQ(log, QStringList({"button:click<icon", "screen:click<icon", "stage:click<icon"}));

    struct Case {
        const char* what;
        std::function<void()> set;
        QPointF at;
        const char* target;
    };
    // The icon lies inside the 100 by 50 button, so (15, 15) tests the icon over the button and
    // (80, 40) tests the button's own fill beside the icon. Where nothing else takes the hit, the
    // stage itself is the answer, so the result can be dereferenced in every case.
    const std::vector<Case> cases = {
        {"transparent fill hits", [] {}, {80, 40}, "button"},
        {"children off: the parent takes the hit", [&] { button->setMouseChildren(false); }, {15, 15}, "button"},
        {"node off: its children still hit", [&] { button->setMouseEnabled(false); }, {15, 15}, "icon"},
        {"node off: its own shapes don't", [&] { button->setMouseEnabled(false); }, {80, 40}, "stage"},
        {"both off on the screen", [&] { screen->setMouseChildren(false); screen->setMouseEnabled(false); }, {15, 15},
         "stage"},
        {"hidden", [&] { button->setVisible(false); }, {15, 15}, "stage"},
        {"alpha 0 still hits", [&] { button->setAlpha(0); }, {15, 15}, "icon"},
        {"outside", [] {}, {300, 300}, "stage"},
    };
    // The cases share one tree, so each round first puts all four properties back; otherwise a
    // switch turned off in one case would leak into the next.
    for (const auto& c : cases) {
        for (const auto& n : {screen, button, icon}) {
            n->setMouseEnabled(true);
            n->setMouseChildren(true);
            n->setVisible(true);
            n->setAlpha(1);
        }
        c.set();
        EXPECT_EQ(f.stage->hitNode(c.at)->name(), c.target) << c.what;
    }
}

TEST_F(InputTest, PointerSequenceStopPropagationAndClickOnlyOnTheSameNode)
{
    auto a = f.stage->addChild(StageFixture::box("a", 100, 100));
    auto b = f.stage->addChild(StageFixture::box("b", 100, 100));
    // Puts b at x 200 to 300, leaving a gap beside a, so x 50 is inside a and x 250 inside b.
    b->setX(200);
    const QStringList all = {PointerEvents::Down, PointerEvents::Move, PointerEvents::Up, PointerEvents::Click,
                             PointerEvents::Out, PointerEvents::Over};
    listen(a, all);
    listen(b, all);
    // The finger goes down on a and lifts on b. Going down first gives an over, the move gives an
    // out on a before the over on b, and lifting ends with an out because a finger does not hover.
    // No click follows, since press and lift hit different nodes.
    f.stage->touchBegin(1, {50, 50}, 10);
    f.stage->touchMove(1, {250, 50}, 20);
    f.stage->touchEnd(1, {250, 50}, 30);
    EXPECT_EQ(log, QStringList({"a:mouseOver<a", "a:mouseDown<a", "a:mouseOut<a", "b:mouseOver<b", "b:mouseMove<b",
                                "b:mouseUp<b", "b:mouseOut<b"}));

    // A listener that stops propagation keeps the event from the ancestors.
    log.clear();
    auto inner = a->addChild(StageFixture::box("inner", 10, 10));
    inner->addListener(PointerEvents::Click, [](Event& e) { e.stopPropagation(); });
    tap({5, 5});
    EXPECT_FALSE(log.contains("a:click<inner"));
    // The same listener on a still hears a click that starts on a itself, so the silence before
    // came from stopPropagation() and not from a lost listener.
    tap({50, 50});
    EXPECT_TRUE(log.contains("a:click<a"));

    // Local coordinates follow the node whose listeners run; timestamps are the injected ones.
    QPointF local;
    qint64 stamp = -1;
    // With a scale of 2 the stage point (60, 40) becomes (30, 20) in a's own units.
    a->setScale(2);
    a->addListener(PointerEvents::Down, [&](Event& e) {
        local = PointerEvent::from(e)->localPos();
        stamp = PointerEvent::from(e)->timestamp();
    });
    f.stage->touchBegin(3, {60, 40}, 1234);
    // Ends the touch without a lift; the stage must then count no active touches.
    f.stage->cancelTouches(1300);
    EXPECT_EQ(local, QPointF(30, 20));
    EXPECT_EQ(stamp, 1234);
    EXPECT_EQ(f.stage->activeTouchCount(), 0);
}

TEST_F(InputTest, TouchPointsArriveOnlyWhileTheSwitchIsOnAndClicksAlways)
{
    auto row = f.stage->addChild(StageFixture::box("row", 400, 100));
    listen(row, {TouchEvents::Begin, TouchEvents::Move, TouchEvents::End, PointerEvents::Click});
    std::vector<qint64> stamps;
    // Attached before the first tap, whose lift is at 150. That stamps later holds just 640 shows
    // that touch events were withheld while the switch was off, not merely unlogged.
    row->addListener(TouchEvents::End, [&](Event& e) { stamps.push_back(TouchEvent::from(e)->timestamp()); });

    ASSERT_FALSE(f.stage->touchEnabled());
    tap({10, 10}, 100);
    EXPECT_EQ(log, QStringList({"row:click<row"}));

    log.clear();
    f.stage->setTouchEnabled(true);
    f.stage->touchBegin(7, {10, 10}, 500);
    f.stage->touchMove(7, {20, 10}, 520);
    f.stage->touchEnd(7, {20, 10}, 640);
    EXPECT_EQ(log, QStringList({"row:touchBegin<row", "row:touchMove<row", "row:touchEnd<row", "row:click<row"}));
    EXPECT_EQ(stamps, std::vector<qint64>({640}));

    // A second finger gives touch events but no pointer events.
    log.clear();
    // Finger 1 is down first and supplies the pointer events. Finger 2 comes and goes in between,
    // so the single click at the end belongs to finger 1's lift.
    f.stage->touchBegin(1, {10, 10}, 700);
    f.stage->touchBegin(2, {30, 30}, 710);
    f.stage->touchEnd(2, {30, 30}, 720);
    f.stage->touchEnd(1, {10, 10}, 730);
    EXPECT_EQ(log, QStringList({"row:touchBegin<row", "row:touchBegin<row", "row:touchEnd<row", "row:touchEnd<row",
                                "row:click<row"}));
}

TEST_F(InputTest, RecognisersFindTapsDoubleTapsAndPinchesFromTimestamps)
{
    f.stage->setTouchEnabled(true);
    auto zoom = f.stage->addChild(StageFixture::box("zoom", 400, 400, Qt::black, 0));
    // Limits set by hand so the failing taps below are clear: 250 ms is over 200, and a move of 40
    // px is over 20.
    TapRecognizer::attach(zoom, {.maxDurationMs = 200, .maxMovePx = 20});
    DoubleTapRecognizer::attach(zoom);
    PinchRecognizer::attach(zoom);
    QStringList got;
    double total = 0;
    QPointF centre;
    zoom->addListener(GestureEvents::Tap, [&](Event&) { got << "tap"; });
    zoom->addListener(GestureEvents::DoubleTap, [&](Event&) { got << "double"; });
    // Overwrites total and centre at each phase, so the checks below read what the last event, the
    // end, carried.
    zoom->addListener(GestureEvents::Pinch, [&](Event& e) {
        const auto* g = GestureEvent::from(e);
        got << QStringLiteral("pinch%1").arg(static_cast<int>(g->phase()));
        total = g->totalScale();
        centre = g->stageCenter();
    });

    f.stage->touchBegin(0, {100, 100}, 1000);
    f.stage->touchEnd(0, {100, 100}, 1250); // too slow for a tap
    EXPECT_TRUE(got.isEmpty());
    f.stage->touchBegin(0, {100, 100}, 2000);
    f.stage->touchEnd(0, {140, 100}, 2050); // moved too far
    EXPECT_TRUE(got.isEmpty());

    tap({100, 100}, 3000);
    tap({105, 100}, 3200); // begins 150 ms after the first ended
    EXPECT_EQ(got, QStringList({"tap", "tap", "double"}));
    got.clear();
    tap({100, 100}, 5000);
    // The first tap ended at 5050, so this one begins 450 ms later, against 150 ms in the pair
    // that counted.
    tap({100, 100}, 5500); // too late for a double tap
    EXPECT_EQ(got, QStringList({"tap", "tap"}));

    got.clear();
    // The fingers start 100 px apart and end 200 apart, hence a total scale of 2 about the
    // midpoint of x 100 and 300. The first lift ends the pinch and the second adds nothing. No tap
    // is reported either, though finger 1 stayed still for only 40 ms.
    f.stage->touchBegin(1, {100, 200}, 6000);
    f.stage->touchBegin(2, {200, 200}, 6010);
    f.stage->touchMove(2, {300, 200}, 6030);
    f.stage->touchEnd(1, {100, 200}, 6040);
    f.stage->touchEnd(2, {300, 200}, 6050);
    EXPECT_EQ(got, QStringList({"pinch0", "pinch1", "pinch2"}));
    EXPECT_DOUBLE_EQ(total, 2);
    EXPECT_EQ(centre, QPointF(200, 200));

    // The touch switch off: recognisers see nothing.
    got.clear();
    f.stage->setTouchEnabled(false);
    tap({100, 100}, 8000);
    EXPECT_TRUE(got.isEmpty());
}

TEST_F(InputTest, ATapCountsOnlyWhereTheNodeCanBeHitOnTheStage)
{
    f.stage->setTouchEnabled(true);
    // A list window shows content y 0..200; the row reaches below it.
    auto window = f.stage->addChild(Node::create("window"));
    window->setScrollRect(QRectF(0, 0, 400, 200));
    auto row = window->addChild(StageFixture::box("row", 400, 300));
    auto badge = row->addChild(StageFixture::box("badge", 40, 40));
    badge->setPosition(300, 20);
    auto label = row->addChild(StageFixture::box("label", 40, 40));
    label->setPosition(200, 20);
    label->setMouseEnabled(false); // drawn on top but not a target
    // A bar over the window's top, above the row in the stacking order.
    auto bar = f.stage->addChild(StageFixture::box("bar", 400, 30, Qt::blue));
    // Counts taps on the row itself; the cases differ in where the finger goes down and lifts.
    int taps = 0;
    TapRecognizer::attach(row);
    row->addListener(GestureEvents::Tap, [&](Event&) { ++taps; });

    struct Case {
        const char* what;
        QPointF down, up;
        bool tap;
    };
    // What lies under the lifting finger decides. The badge (x 300 to 340) is inside the row, so
    // it counts as the row, and the label (x 200 to 240) is passed over. At y 210 the row still
    // has shape, being 300 tall, but the window ends at 200. At y 25 the bar, 30 tall, takes the
    // hit.
    const Case cases[] = {
        {"on the row", {100, 100}, {110, 100}, true},
        {"lifted on the row's own child", {290, 50}, {305, 50}, true},
        {"lifted under a node that takes no hits", {190, 50}, {205, 50}, true},
        {"lifted where the window clips the row away", {100, 190}, {100, 210}, false},
        {"lifted on a node on top", {100, 45}, {100, 25}, false},
    };
    for (const auto& c : cases) {
        taps = 0;
        f.stage->touchBegin(1, c.down, 1000);
        f.stage->touchEnd(1, c.up, 1050);
        EXPECT_EQ(taps, c.tap ? 1 : 0) << c.what;
    }
}

} // namespace

namespace {

// Runs gestures against the fixture's clock: advancing it lets waiting gestures fire, which
// hand-written timestamps alone could not do.
struct GestureLayerTest : ::testing::Test {
    StageFixture f{QSize(400, 400)};
    NodePtr area;
    QStringList got;
    void SetUp() override
    {
        f.stage->setTouchEnabled(true);
        // Covers the whole stage with a transparent fill, so every touch in these tests lands on
        // it.
        area = f.stage->addChild(StageFixture::box("area", 400, 400, Qt::black, 0));
    }
    qint64 now() const { return f.clock.nowMs(); }
    // Moves the clock by 40 ms between press and lift, so the time a test advances afterwards
    // counts from the lift.
    void tap(QPointF p)
    {
        f.stage->touchBegin(0, p, now());
        f.clock.advance(40);
        f.stage->touchEnd(0, p, now());
    }
};

TEST_F(GestureLayerTest, SingleTapsFireOnlyOnceADoubleTapHasFailed)
{
    DoubleTapRecognizer::DoubleOptions o;
    // The waits below are chosen around this value: 200 ms is inside it, and 200 + 150 = 350 ms is
    // past it.
    o.maxIntervalMs = 300;
    o.singleTaps = true;
    DoubleTapRecognizer::attach(area, o);
    area->addListener(GestureEvents::SingleTap, [&](Event&) { got << "single"; });
    area->addListener(GestureEvents::DoubleTap, [&](Event&) { got << "double"; });

    tap({100, 100});
    f.clock.advance(200);
    EXPECT_TRUE(got.isEmpty()) << "a second tap may still come";
    f.clock.advance(150);
    EXPECT_EQ(got, QStringList({"single"}));

    got.clear();
    tap({100, 100});
    f.clock.advance(100);
    tap({105, 100});
    // Runs well past the interval, so a single tap left pending by mistake would show up here.
    f.clock.advance(1000);
    EXPECT_EQ(got, QStringList({"double"})) << "two taps are one double tap, no single one";

    // A second tap too far away: the first is single at once, the second waits its turn.
    got.clear();
    tap({100, 100});
    f.clock.advance(50);
    tap({300, 300});
    EXPECT_EQ(got, QStringList({"single"}));
    f.clock.advance(400);
    EXPECT_EQ(got, QStringList({"single", "single"}));

    // A finger still down when the interval ends decides at its own end.
    got.clear();
    tap({100, 100});
    f.clock.advance(250);
    // The second press comes 250 ms after the first lift, inside the 300 ms. At 350 ms the finger
    // is still down, so no single tap may fire, and the lift then completes the double tap: the
    // press is what has to be in time.
    f.stage->touchBegin(0, {100, 100}, now());
    f.clock.advance(100);
    EXPECT_TRUE(got.isEmpty());
    f.stage->touchEnd(0, {100, 100}, now());
    EXPECT_EQ(got, QStringList({"double"}));
}

TEST_F(GestureLayerTest, TransformPansAndPinchesFromFingersAndTheDevice)
{
    TransformRecognizer::attach(area);
    double scale = 1;
    QPointF pan, centre;
    // Updates carry steps and not totals, so the scales are multiplied and the pans added up.
    area->addListener(GestureEvents::Transform, [&](Event& e) {
        const auto* g = GestureEvent::from(e);
        got << QStringLiteral("t%1").arg(int(g->phase()));
        if (g->phase() == GestureEvent::Phase::Update) {
            scale *= g->scale();
            pan += g->pan();
            centre = g->stageCenter();
        }
    });
    // One finger pans.
    f.stage->touchBegin(1, {100, 100}, now());
    f.stage->touchMove(1, {130, 110}, now());
    EXPECT_EQ(pan, QPointF(30, 10));
    EXPECT_DOUBLE_EQ(scale, 1);
    // A second finger joins without a jump, then both spread twice as far apart about
    // a centre that moves by (10, 0).
    f.stage->touchBegin(2, {230, 110}, now());
    // The fingers are 100 px apart at first, centred on x 180. Moving one to 90 gives 140 px about
    // 160, moving the other to 290 gives 200 px about 190. The scale is 1.4 * (200 / 140) = 2, and
    // the pan goes 30 - 20 + 30 = 40.
    f.stage->touchMove(1, {90, 110}, now());
    f.stage->touchMove(2, {290, 110}, now());
    EXPECT_NEAR(scale, 2, 1e-9);
    EXPECT_EQ(pan, QPointF(40, 10));
    EXPECT_EQ(centre, QPointF(190, 110));
    // Lifting one finger moves the centre to the other without a pan.
    f.stage->touchEnd(2, {290, 110}, now());
    // The centre fell from x 190 to 90 when the finger lifted. Had that counted, the pan would
    // have dropped by 100; instead only this 5 px step is added.
    f.stage->touchMove(1, {95, 110}, now());
    EXPECT_EQ(pan, QPointF(45, 10));
    f.stage->touchEnd(1, {95, 110}, now());
    EXPECT_EQ(got.first(), "t0");
    EXPECT_EQ(got.last(), "t2");
    // One begin and one end for the whole stretch: neither a finger joining nor one leaving
    // restarts the gesture while another is down.
    EXPECT_EQ(got.count("t0"), 1);
    EXPECT_EQ(got.count("t2"), 1);

    // The device's pinch (Ctrl+wheel) is the same gesture, ended after a pause.
    got.clear();
    scale = 1;
    // The first step gives both a begin and an update, the second just an update, as 50 ms is too
    // short a pause to end it. The scale is 1.25 * 1.25 = 1.5625.
    f.stage->pinchBy({200, 200}, 1.25, now());
    f.clock.advance(50);
    f.stage->pinchBy({200, 200}, 1.25, now());
    EXPECT_EQ(got, QStringList({"t0", "t1", "t1"}));
    EXPECT_DOUBLE_EQ(scale, 1.5625);
    // No lift exists for this input, so the end comes from the clock once the pause has passed.
    f.clock.advance(Stage::InputPinchPauseMs + 20);
    EXPECT_EQ(got.last(), "t2");
    // Nonsense steps change nothing.
    got.clear();
    // A scale of zero or NaN would spoil the running product for good, so such a step must not
    // even begin a gesture.
    f.stage->pinchBy({200, 200}, 0, now());
    f.stage->pinchBy({200, 200}, std::nan(""), now());
    EXPECT_TRUE(got.isEmpty());
}

} // namespace
