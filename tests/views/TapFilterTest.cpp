/*
 * Drives a TapFilter with hand-timed touches on a small stage and counts the taps it reports.
 * TapArea arms one view at the top and places a second one 200 below it, so a test can choose
 * where a touch starts and where it is lifted. The begin and end carry explicit millisecond
 * stamps, so nothing here waits on a real clock.
 */
#include "support/ScreenApp.h"

#include "Startup/Effects.h"
#include "views/TapFilter.h"

#include <gtest/gtest.h>

namespace {

struct TapArea {
    ScreenApp t;
    NodePtr area = ScreenApp::box(100, 50);
    NodePtr other = ScreenApp::box(100, 50);
    int taps = 0;
    std::shared_ptr<TapFilter> filter;

    TapArea()
    {
        t.app->create<Effects>();
        t.stage->addChild(area);
        other->setY(200);
        t.stage->addChild(other);
        t.stage->setTouchEnabled(true);
        t.params(R"({"tap_time": "250"})");
        filter = TapFilter::arm(*t.app, area, [this] { ++taps; });
    }
    void touch(QPointF down, qint64 at, QPointF up, qint64 until)
    {
        t.stage->touchBegin(1, down, at);
        t.stage->touchEnd(1, up, until);
    }
};

} // namespace

TEST(TapFilterTest, OnlyTouchesShorterThanTheTapTimeAreTaps)
{
    struct Case {
        const char* what;
        qint64 heldMs;
        QPointF lift;
        int taps;
    };
    // Each touch begins at (50, 25), inside the area, at stamp 1000. Held 249 ms it ends at 1249
    // and counts; held 250 ms it ends at 1250 and doesn't, so the limit itself is excluded. A lift
    // at (50, 225) falls in the second view, which covers y 200 to 250.
    const Case cases[] = {
        {"a quick touch", 80, {50, 25}, 1},
        {"one millisecond short of the tap time", 249, {50, 25}, 1},
        {"held as long as the tap time", 250, {50, 25}, 0},
        {"a short drag that ends on the area", 100, {95, 45}, 1},
        {"lifted on another view", 80, {50, 225}, 0},
    };
    for (const Case& c : cases) {
        // A new fixture per case starts both the tap count and the haptics record from zero.
        TapArea f;
        f.touch({50, 25}, 1000, c.lift, 1000 + c.heldMs);
        EXPECT_EQ(f.taps, c.taps) << c.what;
        EXPECT_EQ(f.t.fakes.haptics->played().size(), c.taps) << c.what << ": one Tap feedback per tap";
    }
}

TEST(TapFilterTest, AnEndElsewhereLeavesTheFilterArmedForTheLatestBegin)
{
    TapArea f;
    f.touch({50, 25}, 1000, {50, 225}, 1050); // lifted elsewhere: no tap
    // Measured from the first begin this would be 4100 ms, far over the limit of 250.
    f.touch({50, 25}, 5000, {50, 25}, 5100);  // measured against the second begin
    EXPECT_EQ(f.taps, 1);
    EXPECT_EQ(f.filter->startTimeStamp(), 5000);
    EXPECT_EQ(f.filter->endTimeStamp(), 5100);
    f.touch({50, 25}, 9000, {50, 25}, 9010); // fires any number of times
    EXPECT_EQ(f.taps, 2);
}

TEST(TapFilterTest, AMissingTapTimeFallsBackToTheDefault)
{
    for (const char* keys : {R"({"tap_time": ""})", R"({"tap_time": "soon"})", R"({"tap_time": "0"})"}) {
        TapArea f;
        f.t.params(keys);
        // One touch just under the default and one exactly on it: a total of one tap pins the
        // limit from both sides.
        f.touch({50, 25}, 1000, {50, 25}, 1000 + qint64(TapFilter::DEFAULT_TAP_TIME_MS) - 1);
        f.touch({50, 25}, 2000, {50, 25}, 2000 + qint64(TapFilter::DEFAULT_TAP_TIME_MS));
        EXPECT_EQ(f.taps, 1) << keys;
    }
}

TEST(TapFilterTest, AnActionThatRemovesItsViewEndsCleanly)
{
    TapArea f;
    // The action gives up the fixture's pointer to the filter that is calling it, while the touch
    // end is still being handled.
    f.filter = TapFilter::arm(*f.t.app, f.area, [&f] {
        ++f.taps;
        f.area->removeFromParent();
        f.filter.reset(); // the view and its filter go away inside the action
    });
    f.touch({50, 25}, 1000, {50, 25}, 1050);
    EXPECT_EQ(f.taps, 1);
    EXPECT_FALSE(f.filter);
}

TEST(TapFilterTest, ADisarmedOrGoneAreaTakesNoTaps)
{
    TapArea f;
    f.filter->disarm();
    f.touch({50, 25}, 1000, {50, 25}, 1050);
    EXPECT_EQ(f.taps, 0);

    TapArea g;
    g.area->removeFromParent();
    g.area.reset(); // the filter holds its area weakly
    g.touch({50, 25}, 1000, {50, 25}, 1050);
    EXPECT_EQ(g.taps, 0);
}
