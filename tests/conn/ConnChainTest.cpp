#include "Startup/Conf.h"
#include "Startup/Conn.h"
#include "Startup/Messages.h"
#include "Startup/Stg.h"
#include "support/ChainApp.h"

#include "display/Node.h"

#include <gtest/gtest.h>

namespace {

// Tweens move at frame ticks: a slide of 0.2 s ends at the first frame after it.
constexpr qint64 kFrame = 17;

// Offline at start: the splash shows under the overlay, Conn checks every 3 s, and
// when the network is back the overlay slides out and the configuration is asked once.
TEST(ConnChain, OfflineStartThenTheNetworkComesBack)
{
    ChainApp a;
    a.fakes.reachability->setReachable(false);
    a.app->start();
    a.clock.advance(40); // registration answered: splash, stored settings, overlay, first check
    ASSERT_EQ(a.count("Conn_init_completed"), 1);
    EXPECT_EQ(a.count("Conn_Unavailable"), 1);
    const Conn& conn = a.app->need<Conn>();
    ASSERT_TRUE(a.app->backgroundClip());
    EXPECT_EQ(a.stage->childIndex(conn.noConnMc.get()), a.stage->numChildren() - 1) << "over the splash";
    a.clock.advance(200 + kFrame);
    EXPECT_DOUBLE_EQ(conn.noConnMc->x(), 0);
    EXPECT_TRUE(a.http().requestsToView("config").empty());

    a.clock.advance(3000 * 4 - 200 - kFrame); // t = 12.04 s: four more checks, one every 3 s
    EXPECT_EQ(a.fakes.reachability->checks(), 5);
    EXPECT_EQ(a.count("Conn_Unavailable"), 5);
    a.fakes.reachability->setReachable(true);
    a.clock.advance(3000);
    EXPECT_EQ(a.chainEvents().count("Conn_Available"), 1);
    EXPECT_EQ(a.http().requestsToView("config").size(), 1u);
    a.clock.advance(200 + kFrame);
    EXPECT_DOUBLE_EQ(conn.noConnMc->x(), a.app->need<Stg>().stageW) << "slid out within 0.2 s";

    a.clock.advance(5000);
    EXPECT_EQ(a.count("MainScreen_Entered"), 1);
    EXPECT_EQ(a.http().requestsToView("config").size(), 1u);
    const int checks = a.fakes.reachability->checks();
    a.clock.advance(10000);
    EXPECT_EQ(a.fakes.reachability->checks(), checks) << "nobody waits any more";
    EXPECT_EQ(a.count("On_Messages_Init_completed"), 1);
    EXPECT_TRUE(a.app->need<Messages>().preloaderMc);
}

// The network is there but the server doesn't answer: the configuration's failure
// shows the overlay, and the load that succeeds takes it away.
TEST(ConnChain, ServerDownShowsTheOverlayUntilTheConfigurationLoads)
{
    ChainApp a;
    a.http().onView(QStringLiteral("config"), FakeAnswer::failure("connection refused").limited(2));
    a.app->start();
    a.clock.advance(40 + 50 + 200);
    ASSERT_EQ(a.count("Conf_init_problem"), 1);
    const Conn& conn = a.app->need<Conn>();
    EXPECT_DOUBLE_EQ(conn.noConnMc->x(), 0);
    a.clock.advance(3000);
    EXPECT_EQ(a.count("Conf_init_problem"), 2);
    EXPECT_DOUBLE_EQ(conn.noConnMc->x(), 0);
    a.clock.advance(3000 + 200);
    EXPECT_EQ(a.count("Conf_init_completed"), 1);
    EXPECT_DOUBLE_EQ(conn.noConnMc->x(), a.app->need<Stg>().stageW);
    EXPECT_EQ(a.http().requestsToView("config").size(), 3u);
}

} // namespace
