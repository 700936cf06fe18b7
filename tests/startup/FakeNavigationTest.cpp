/*
 * Pins the navigation double that other tests rely on: calls are logged in order, getScreen also
 * keeps its arguments, and the level and web view state are simply what the test assigned, with no
 * trace in the log.
 */
#include "support/FakeNavigation.h"

#include <gtest/gtest.h>

TEST(FakeNavigation, RecordsCallsInOrderAndReportsSetState)
{
    FakeNavigation nav;
    ScreenArguments args;
    args.screen.set(QStringLiteral("name"), QStringLiteral("Home"));
    nav.getScreen(args, true);
    nav.backToMain(true, true);
    nav.oneScreenBack();
    nav.level = 2;
    nav.webView = true;
    nav.showWebView();
    ASSERT_EQ(nav.screens.size(), 1u);
    EXPECT_TRUE(nav.screens[0].isMain);
    EXPECT_TRUE(nav.screens[0].args.screen.sameAs(args.screen));
    EXPECT_EQ(nav.lastScreenName(), QStringLiteral("Home"));
    EXPECT_EQ(nav.log, (QStringList{"getScreen", "backToMain", "oneScreenBack", "showWebView"}));
    EXPECT_EQ(nav.navLevel(), 2);
    EXPECT_TRUE(nav.webViewVisible());
}
