/*
 * Puts Conn through losing and regaining the network, with a fake reachability probe and a clock
 * that moves only when a test advances it. A check asks the probe, announces AVAILABLE or
 * UNAVAILABLE on the stage and slides the overlay in or out. Callers of waitForNetwork are
 * released by a later check that finds the network, and while somebody waits the check repeats
 * every 3000 ms. The tests read the result from three places: the recorded stage events, the
 * overlay's x (0 when shown, the stage width when hidden) and the probe's count of checks.
 */
#include "Startup/Conn.h"
#include "Startup/Messages.h"
#include "Startup/Dev.h"

#include "support/MessagingApp.h"

#include "display/InputEvents.h"
#include "display/Node.h"

#include <gtest/gtest.h>

namespace {

struct ConnTest : ::testing::Test {
    MessagingApp t;
    Conn* conn = nullptr;
    // Names of the availability events in the order the stage sent them; a repeated result is
    // recorded again.
    QStringList stageEvents;
    double w = 0;

    // The listeners go on before conn exists, so no announcement can be missed, even one made
    // during init().
    void SetUp() override
    {
        w = t.stage->stageWidth();
        for (const QString& e : {Conn::AVAILABLE, Conn::UNAVAILABLE})
            t.stage->addListener(e, [this, e](Event&) { stageEvents << e; });
        conn = &t.app->create<Conn>();
        conn->init();
    }
    int checks() const { return t.fakes.reachability->checks(); }
};

TEST_F(ConnTest, InitPutsTheOverlayHiddenRightAndAnnounces)
{
    // A second app is needed because SetUp has already run init() on the fixture's conn, too late
    // to listen for INIT_COMPLETED.
    MessagingApp fresh;
    int completed = 0;
    fresh.app->addListener(Conn::INIT_COMPLETED, [&](Event&) { ++completed; });
    Conn& c = fresh.app->create<Conn>();
    c.init();
    EXPECT_EQ(completed, 1);
    ASSERT_TRUE(c.noConnMc);
    EXPECT_EQ(c.noConnMc->name(), "NoConnBox");
    EXPECT_EQ(c.noConnMc->parent(), fresh.stage.get());
    // Hidden means parked just past the right edge at full stage size, so sliding in is a change
    // of x alone.
    EXPECT_DOUBLE_EQ(c.noConnMc->x(), fresh.stage->stageWidth());
    EXPECT_DOUBLE_EQ(c.noConnMc->width(), fresh.stage->stageWidth());
    EXPECT_DOUBLE_EQ(c.noConnMc->height(), fresh.stage->stageHeight());
    EXPECT_FALSE(c.noConnMc->find("noConnContent")) << "no text is laid out for an overlay nobody sees";
    EXPECT_FALSE(c.deviceOnline);
    // Showing it makes the content, once.
    c.showOverlay();
    const NodePtr content = c.noConnMc->find("noConnContent");
    ASSERT_TRUE(content);
    EXPECT_EQ(c.content(), content);
}

TEST_F(ConnTest, OfflineThenOnlineSlidesInAndOutAndReleasesOnce)
{
    t.fakes.reachability->setReachable(false);
    auto screen = Node::create("screen"); // something under the overlay
    screen->graphics().beginFill(Qt::red);
    screen->graphics().drawRect(0, 0, w, t.stage->stageHeight());
    t.stage->addChild(screen);
    int screenClicks = 0;
    screen->addListener(PointerEvents::Click, [&](Event&) { ++screenClicks; });

    int released = 0;
    // The first check runs inside this call: the event and the overlay's place on top are there
    // before the clock moves.
    conn->waitForNetwork([&] { ++released; });
    EXPECT_EQ(stageEvents, QStringList{Conn::UNAVAILABLE});
    EXPECT_FALSE(conn->deviceOnline);
    // The screen was added after init() and so lay above the overlay; showing the overlay must
    // raise it again.
    EXPECT_EQ(t.stage->childAt(t.stage->numChildren() - 1), conn->noConnMc); // back on top
    // The slide takes 200 ms: at 100 ms it is under way, at 200 ms it is exactly at 0.
    t.clock.advance(100);
    EXPECT_GT(conn->noConnMc->x(), 0);
    EXPECT_LT(conn->noConnMc->x(), w);
    t.clock.advance(100);
    EXPECT_DOUBLE_EQ(conn->noConnMc->x(), 0);

    // Covered: a tap doesn't reach the screen.
    const QPointF mid(w / 2, t.stage->stageHeight() / 2);
    t.stage->touchBegin(1, mid, t.clock.nowMs());
    t.stage->touchEnd(1, mid, t.clock.nowMs());
    EXPECT_EQ(screenClicks, 0);

    t.clock.advance(2800); // t = 3 s: the second check, still offline
    EXPECT_EQ(checks(), 2);
    t.fakes.reachability->setReachable(true);
    // Stops at t = 5999 ms, one short of the third check: a network that is back goes unnoticed
    // until the next check is due.
    t.clock.advance(2999);
    EXPECT_EQ(released, 0);
    t.clock.advance(1); // t = 6 s
    EXPECT_EQ(checks(), 3);
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(conn->deviceOnline);
    // One event per check, at 0, 3 and 6 s: the second UNAVAILABLE shows that an unchanged result
    // is announced again.
    EXPECT_EQ(stageEvents, (QStringList{Conn::UNAVAILABLE, Conn::UNAVAILABLE, Conn::AVAILABLE}));
    t.clock.advance(200);
    EXPECT_DOUBLE_EQ(conn->noConnMc->x(), w);
    t.stage->touchBegin(1, mid, t.clock.nowMs());
    t.stage->touchEnd(1, mid, t.clock.nowMs());
    EXPECT_EQ(screenClicks, 1);

    // Nothing waits any more: no further checks.
    t.clock.advance(30000);
    EXPECT_EQ(checks(), 3);
    EXPECT_EQ(released, 1);
}

TEST_F(ConnTest, SeveralWaitersStillMakeOneCheckEveryThreeSeconds)
{
    t.fakes.reachability->setReachable(false);
    int released[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        conn->waitForNetwork([&released, i] { ++released[i]; });
    EXPECT_EQ(checks(), 3); // each asks once when it starts waiting
    // The waiters share one timer: after 10 rounds the count is 3 + 10 = 13, where a timer for
    // each would give 33. The online check below makes it 14.
    for (int s = 1; s <= 10; ++s) {
        t.clock.advance(3000);
        EXPECT_EQ(checks(), 3 + s) << "after " << 3 * s << " s";
    }
    t.fakes.reachability->setReachable(true);
    t.clock.advance(3000);
    EXPECT_EQ(checks(), 14);
    EXPECT_EQ(released[0] + released[1] + released[2], 3);
    EXPECT_EQ(conn->waiterCount(), 0);
    t.clock.advance(9000);
    EXPECT_EQ(checks(), 14);
}

TEST_F(ConnTest, WaitersLeaveByCancelOrWhenTheirOwnerGoes)
{
    t.fakes.reachability->setReachable(false);
    auto owner = std::make_shared<int>(1);
    int ownedCalls = 0, kept = 0;
    conn->waitForNetwork([&] { ++ownedCalls; }, owner);
    const auto id = conn->waitForNetwork([&] { ++kept; });
    // The owner's end alone drops its waiter, without a cancel or a check: the count falls from 2
    // to 1 at once.
    owner.reset();
    EXPECT_EQ(conn->waiterCount(), 1);
    EXPECT_TRUE(conn->cancelWait(id));
    t.clock.advance(9000); // nobody waits: no more checks
    // The two checks are those made when the waits began; the 9 s would have held three more.
    EXPECT_EQ(checks(), 2);
    t.fakes.reachability->setReachable(true);
    conn->checkConn();
    EXPECT_EQ(ownedCalls + kept, 0);
}

TEST_F(ConnTest, OnlineCheckWithTheOverlayHiddenOnlyRemovesThePreloader)
{
    Messages& messages = t.app->create<Messages>();
    messages.init();
    messages.showPreloader();
    conn->checkConn();
    EXPECT_EQ(stageEvents, QStringList{Conn::AVAILABLE});
    EXPECT_FALSE(messages.preloaderShown());
    t.clock.advance(100);
    EXPECT_DOUBLE_EQ(conn->noConnMc->x(), w); // stays where it was
}

TEST_F(ConnTest, RepeatedOrReversedSlidesEndWhereTheLastOneSays)
{
    t.fakes.reachability->setReachable(false);
    conn->checkConn();
    t.fakes.reachability->setReachable(true);
    conn->checkConn(); // before the slide in has moved: it stops where it is
    t.clock.advance(500);
    // Both checks ran at the same clock time, so the overlay was still at w when the direction
    // turned.
    EXPECT_DOUBLE_EQ(conn->noConnMc->x(), w);

    conn->showOverlay();
    t.clock.advance(150);
    conn->showOverlay(); // on its way: not restarted
    // 150 + 67 = 217 ms after the first call, past the 200 ms slide. Had the second call started
    // it afresh, it would need until 350 ms and x would not be 0 yet.
    t.clock.advance(67);
    EXPECT_DOUBLE_EQ(conn->noConnMc->x(), 0);
}

TEST_F(ConnTest, OverlayComesBackOnTopAfterAHomeReloadTookItAway)
{
    // Takes the overlay off the stage too, since it is a direct child; conn's own pointer keeps
    // the node alive for the next check to put back.
    t.stage->removeChildren();
    auto screen = Node::create("screen");
    t.stage->addChild(screen);
    t.fakes.reachability->setReachable(false);
    conn->checkConn();
    EXPECT_EQ(conn->noConnMc->parent(), t.stage.get());
    // Index 0 is the new screen, so 1 is above it.
    EXPECT_EQ(t.stage->childIndex(conn->noConnMc.get()), 1);
}

TEST_F(ConnTest, DevelopmentRunWithoutDeviceServiceIsAlwaysOnline)
{
    // Dev is adopted after conn's init(), so localTesting has to be looked at when the check runs.
    // The probe says offline, yet it is never asked.
    auto& dev = t.app->adopt<Dev>(std::make_shared<Dev>(t.app->config(), t.app->need<Stg>()));
    dev.localTesting = true;
    t.fakes.reachability->setReachable(false);
    EXPECT_TRUE(conn->checkConn());
    EXPECT_EQ(checks(), 0);
}

} // namespace
