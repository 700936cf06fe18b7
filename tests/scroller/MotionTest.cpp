#include "ScrollerFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct MotionTest : ::testing::Test, ScrollerFixture {};

// A glide keeps 1 / (1 + 0.0015 * dt) of its speed each frame and ends once a frame's
// step is below one unit, so from a speed v it covers (v - 1/dt) / 0.0015 units and
// lasts ln(v * dt) / ln(1 + 0.0015 * dt) frames.
TEST_F(MotionTest, FlingGlidesItsDistanceAndDurationAndStopsThen)
{
    build(QSizeF(200, 3000));
    QVector<qint64> moves;
    sc->addListener(ScrollController::SCROLL_POSITION_CHANGE, [&](Event&) { moves << now(); });

    drag({100, 180}, {0, -160}, 160); // 1 unit per ms, upwards: the window goes down the content
    const qint64 released = now();
    EXPECT_NEAR(sc->speed().y(), 1.0, 0.01);
    EXPECT_FALSE(container->mouseChildren()) << "a moving list takes no taps";
    EXPECT_GT(y(), 140) << "the content follows the finger (the last move shows at the next frame)";

    settle();
    const double frame = 1000.0 / 60;
    EXPECT_NEAR(y() - 160, (1.0 - 1.0 / frame) / 0.0015, 12);
    const double frames = std::log(frame) / std::log(1 + 0.0015 * frame);
    EXPECT_NEAR(double(moves.last() - released), frames * frame, 3 * frame);
    EXPECT_EQ(sc->speed(), QPointF());
    EXPECT_TRUE(container->mouseChildren());

    // "stopDrag" comes 250 ms after the content stopped, not at the release.
    const qint64 stopped = now();
    f.clock.advance(249);
    EXPECT_EQ(count(ScrollController::STOP_SCROLLING), 0);
    f.clock.advance(1);
    EXPECT_EQ(count(ScrollController::STOP_SCROLLING), 1);
    EXPECT_EQ(lastTime(ScrollController::STOP_SCROLLING), stopped + 250);
    EXPECT_EQ(count(ScrollController::START_SCROLLING), 1);
}

// The release speed comes from the touches' timestamps and the glide carries the
// speed itself, so neither depends on how often frames ran.
TEST_F(MotionTest, SlowFramesChangeNeitherTheReleaseSpeedNorTheGlide)
{
    struct Case {
        double dragFps, glideFps;
    };
    for (const Case c : {Case{60, 60}, Case{10, 60}, Case{40, 40}, Case{60, 10}}) {
        SCOPED_TRACE(testing::Message() << c.dragFps << " fps while dragging, " << c.glideFps << " gliding");
        ScrollerFixture s;
        s.build(QSizeF(200, 3000));
        s.f.scheduler.setFrameRate(c.dragFps);
        s.drag({100, 180}, {0, -160}, 160);
        EXPECT_NEAR(s.sc->speed().y(), 1.0, 0.01);
        // A stretch of slow frames in the middle of the glide, then the usual rate.
        s.f.clock.advance(200);
        s.f.scheduler.setFrameRate(c.glideFps);
        s.f.clock.advance(500);
        s.f.scheduler.setFrameRate(60);
        s.settle();
        EXPECT_NEAR(s.y() - 160, 627, 627 * 0.03);
    }
}

TEST_F(MotionTest, TouchStopsAGlideAndATapBeforeTheNextFrameStopsItOutright)
{
    build(QSizeF(200, 3000));
    drag({100, 180}, {0, -160}, 160);
    f.clock.advance(100);
    ASSERT_GT(sc->speed().y(), 0.5);

    // A finger that rests holds the content; its speed value halves every frame.
    f.stage->touchBegin(0, {100, 100}, now());
    f.clock.advance(17);
    const double held = y();
    f.clock.advance(200);
    EXPECT_EQ(y(), held);
    EXPECT_EQ(sc->speed(), QPointF());
    f.stage->touchEnd(0, {100, 100}, now());
    settle();
    EXPECT_EQ(y(), held);

    // A tap with no frame between its begin and end stops a glide at once.
    drag({100, 180}, {0, -160}, 160);
    f.clock.advance(100);
    f.stage->touchBegin(0, {100, 100}, now());
    f.stage->touchEnd(0, {100, 100}, now());
    const double tapped = y();
    EXPECT_EQ(sc->speed(), QPointF());
    settle();
    EXPECT_EQ(y(), tapped);
}

TEST_F(MotionTest, ASlowFingerStillMovesTheContent)
{
    build(QSizeF(200, 3000));
    // 0.1 unit per ms: under one unit per frame, which a step alone would drop.
    drag({100, 150}, {0, -40}, 400, 100);
    settle();
    EXPECT_NEAR(y(), 40, 1);
}

TEST_F(MotionTest, PulledPastAnEndTheContentFollowsAtHalfSpeedAndSpringsBackExactly)
{
    struct Case {
        const char* what;
        double startY;
        double finger; // stage pixels, + down
        double expectPulled;
        bool outsideTop;
    };
    const Case cases[] = {
        {"top, 40 past", 0, 80, -40, false},
        {"top, 70 past: released outside the top", 0, 140, -70, true},
        {"bottom, 40 past", 100, -80, 140, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollerFixture s;
        s.build(QSizeF(200, 300));
        s.sc->scrollTo({0, c.startY});
        s.drag({100, 100}, {0, c.finger}, 200, 200);
        // Half the finger's way, but for the first frame's step, taken while still in range.
        EXPECT_NEAR(s.y(), c.expectPulled, 9);
        EXPECT_EQ(s.count(ScrollController::SCROLL_RELEASE_OUTSIDE_TOP), c.outsideTop ? 1 : 0);
        s.settle();
        EXPECT_EQ(s.y(), c.startY) << "lands exactly on the end it was pulled from";
        EXPECT_TRUE(s.sc->movementStopped());
    }
}

TEST_F(MotionTest, AFlingTowardsTheEndOvershootsAndSpringsBackToTheEnd)
{
    build(QSizeF(200, 1000)); // end position 800
    sc->scrollTo({0, 600});
    double furthest = 0;
    sc->addListener(ScrollController::SCROLL_POSITION_CHANGE, [&](Event&) { furthest = std::max(furthest, y()); });
    drag({100, 180}, {0, -160}, 80); // 2 units per ms
    settle();
    EXPECT_GT(furthest, 800);
    EXPECT_EQ(y(), 800);
}

TEST_F(MotionTest, ContentThatFitsSpringsBackAndShowsNoBar)
{
    build(QSizeF(200, 150)); // shorter than the 200-unit window
    drag({100, 100}, {0, -60}, 80);
    settle();
    EXPECT_EQ(y(), 0);
    EXPECT_FALSE(sc->verticalScrollbar()->visible());
}

TEST_F(MotionTest, ProgrammaticScrollsAnimatedAndAtOnce)
{
    struct Case {
        double distance, duration; // units, ms
    };
    // 300 units at 2 units/ms for 150 ms; past 8 x 150 units at 8 units/ms.
    for (const Case c : {Case{300, 150}, Case{2400, 300}, Case{60, 150}}) {
        SCOPED_TRACE(c.distance);
        ScrollerFixture s;
        s.build(QSizeF(200, 3000));
        const qint64 start = s.now();
        s.sc->scrollTo({0, c.distance}, true);
        s.f.clock.advance(qint64(c.duration / 2));
        EXPECT_NEAR(s.y(), c.distance / 2, c.distance / c.duration * 17);
        while (s.y() != c.distance && s.now() - start < 2000)
            s.f.clock.advance(1);
        EXPECT_NEAR(double(s.now() - start), c.duration, 17);
        EXPECT_GT(s.count(ScrollController::SCROLL_POSITION_CHANGE), 0);
        const qint64 arrived = s.now();
        s.settle();
        EXPECT_EQ(s.y(), c.distance);
        s.f.clock.advance(300);
        EXPECT_EQ(s.count(ScrollController::STOP_SCROLLING), 1) << "programmatic movement ends in stopDrag too";
        EXPECT_LE(s.lastTime(ScrollController::STOP_SCROLLING) - arrived, 250 + 17);
        EXPECT_EQ(s.sc->verticalScrollbar()->alpha(), 0) << "only a finger shows the bars";
    }

    // At once: no event, no frame loop, and a glide under way does not carry on.
    build(QSizeF(200, 3000));
    drag({100, 180}, {0, -160}, 160);
    events.clear();
    sc->scrollTo({0, 1000});
    EXPECT_EQ(y(), 1000);
    EXPECT_EQ(count(ScrollController::SCROLL_POSITION_CHANGE), 0);
    settle();
    EXPECT_EQ(y(), 1000);
}

TEST_F(MotionTest, TheContentIsMeasuredAgainWhenAskedAndAGivenRectangleHolds)
{
    build(QSizeF(200, 300));
    EXPECT_EQ(sc->contentRect(), QRectF(0, 0, 200, 300));
    auto more = content->addChild(StageFixture::box("moreRows", 200, 500));
    more->setY(300);
    EXPECT_EQ(sc->contentRect(), QRectF(0, 0, 200, 300)) << "kept until asked";
    sc->setContentRect(std::nullopt, true);
    EXPECT_EQ(sc->contentRect(), QRectF(0, 0, 200, 800));
    EXPECT_EQ(sc->contentBounds(), QRectF(0, 0, 200, 800));
    drag({100, 180}, {0, -160}, 80);
    settle();
    EXPECT_GT(y(), 100) << "the new rows are reachable";
    EXPECT_LE(y(), 600);

    // A given rectangle is truncated and grows to the window; a position outside it jumps in.
    sc->setContentRect(QRectF(0.7, 1000.9, 50.5, 100));
    EXPECT_EQ(sc->contentRect(), QRectF(0, 1000, 200, 200));
    EXPECT_EQ(sc->scrollPosition(), QPointF(0, 1000));

    // Scrolling to the bottom measures first.
    sc->setContentRect(std::nullopt);
    more->setY(600);
    sc->scrollToBottom();
    EXPECT_EQ(y(), 1100 - 200);
}

TEST_F(MotionTest, ScaledContentConvertsFingerAndViewport)
{
    // The content at 2.7 times the container, as a phone's content container stands.
    build(QSizeF(400, 3000), QRectF(0, 0, 1080, 2000), 2.7);
    EXPECT_EQ(content->scrollRect()->size(), QSizeF(400, 740));
    drag({500, 1000}, {0, -270}, 160, 200);
    settle();
    EXPECT_NEAR(y(), 100, 1.5);
}

TEST_F(MotionTest, AViewportAHairUnderAWholeUnitKeepsThatUnit)
{
    // A tablet's stage over its scale, and a width in units worked out the same way:
    // the window is the whole width, not one unit less (a strip of the background
    // would show at the edge and pages would drift by a unit each).
    const double tabletScale = 1620.0 / 700;
    struct Case {
        double viewportW, scale, windowW;
    };
    for (const Case& c : std::vector<Case>{{1620, tabletScale, 700}, {1620 / tabletScale, 1, 700}, {1080, 2.7, 400},
                                           {699.5, 1, 699}}) {
        SCOPED_TRACE(c.viewportW);
        build(QSizeF(2100, 3000), QRectF(0, 0, c.viewportW, 2000), c.scale);
        EXPECT_EQ(content->scrollRect()->width(), c.windowW);
    }
}

TEST_F(MotionTest, PausedTheScrollerIgnoresNewTouchesButFinishesTheDragUnderWay)
{
    build(QSizeF(200, 3000));
    sc->pauseScrolling();
    drag({100, 180}, {0, -100}, 96, 200);
    EXPECT_EQ(y(), 0);
    EXPECT_EQ(count(ScrollController::START_SCROLLING), 0);

    sc->resumeScrolling();
    drag({100, 180}, {0, -50}, 48, 0, false);
    sc->pauseScrolling();
    for (int i = 1; i <= 6; ++i) { // the same finger goes on
        f.clock.advance(8);
        f.stage->touchMove(0, QPointF(100, 130 - 50.0 * i / 6), now());
    }
    f.clock.advance(200);
    f.stage->touchEnd(0, {100, 80}, now());
    EXPECT_NEAR(y(), 100, 1);
    EXPECT_EQ(count(ScrollController::START_SCROLLING), 1);
}

TEST_F(MotionTest, AScrollerWhoseContentIsGoneStopsItsFrames)
{
    build(QSizeF(200, 3000));
    drag({100, 180}, {0, -160}, 160);
    ASSERT_TRUE(sc->running());
    container->removeChild(content);
    content.reset();
    f.clock.advance(50);
    EXPECT_FALSE(sc->running());
    EXPECT_FALSE(sc->attached());
}

TEST_F(MotionTest, DetachingGivesTheContentBackAndLeavesNothingListening)
{
    build(QSizeF(200, 3000));
    drag({100, 180}, {0, -160}, 160);
    sc->removeScrollControll();
    EXPECT_FALSE(content->scrollRect().has_value());
    EXPECT_EQ(content->height(), 3000);
    EXPECT_TRUE(container->mouseChildren());
    EXPECT_FALSE(container->child(ScrollController::VERTICAL_BAR));
    EXPECT_FALSE(sc->running());
    EXPECT_FALSE(sc->contentRect().has_value());

    const auto before = events.size();
    drag({100, 180}, {0, -160}, 160);
    sc->scrollTo({0, 50}, true);
    f.clock.advance(500);
    EXPECT_EQ(events.size(), before);

    // Attached again, then dropped while a glide runs: the listeners go with it.
    sc->addScrollControll(content, container, QRectF(0, 0, 200, 200));
    drag({100, 180}, {0, -160}, 160);
    sc.reset();
    drag({100, 180}, {0, -160}, 160);
    f.clock.advance(500);
    EXPECT_TRUE(container->mouseChildren());
}

} // namespace
