// What the screen engine does with the web view that lies above all screens: hidden
// while screens move, reloaded and shown again over a web screen that comes back.
#include "support/FakeScreenWebView.h"
#include "support/ScreenApp.h"

#include "display/TextField.h"

#include <gtest/gtest.h>

namespace {

struct WebViewSeamTest : ::testing::Test {
    ScreenApp t;
    std::shared_ptr<FakeScreenWebView> wv = std::make_shared<FakeScreenWebView>();
    ScreenPtr web;
    void SetUp() override
    {
        // The seam alone: without the platform's view the app makes no web view of its own.
        t.app->platform().webView.reset();
        t.contents->wv = wv;
        t.answerScreen("home");
        t.answerScreen("20");
        t.openHome();
        // A web screen whose page has loaded (the web view's own body would set wvUrl).
        t.open(ScreenApp::target("Volantino", "webview", "https://www.selvor.it/volantino"));
        t.settle();
        web = t.screens->current();
        ASSERT_EQ(web->targetView(), "webview");
        web->wvUrl = "https://www.selvor.it/volantino";
        wv->showAt(0);
        wv->log.clear();
    }
    NodePtr title() const { return web->headerBar->child("TitleTF"); }
};

TEST_F(WebViewSeamTest, HiddenWhileAScreenComesInAndShownAgainOnlyOnceThePageIsBack)
{
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    EXPECT_FALSE(wv->shown) << "hidden at the start of the tween";
    t.settle();
    wv->log.clear();

    t.backKey();
    EXPECT_FALSE(title()->visible()) << "the web screen's title waits for its page";
    t.settle();
    EXPECT_EQ(wv->log, (QStringList{"hide", "reload https://www.selvor.it/volantino"}));
    EXPECT_FALSE(wv->shown);
    wv->completeLoad();
    EXPECT_TRUE(wv->shown);
    EXPECT_EQ(wv->x, 0);
    EXPECT_TRUE(title()->visible());
}

TEST_F(WebViewSeamTest, CachedWebScreenReloadsItsPage)
{
    t.backKey();
    t.settle();
    wv->log.clear();
    t.open(ScreenApp::target("Volantino", "webview", "https://www.selvor.it/volantino"));
    EXPECT_EQ(t.screens->screenNamed(web->name()), web);
    t.settle();
    EXPECT_TRUE(web->isCached);
    EXPECT_TRUE(wv->log.contains("reload https://www.selvor.it/volantino"));
    EXPECT_FALSE(wv->shown);
    wv->completeLoad();
    EXPECT_TRUE(wv->shown);
}

TEST_F(WebViewSeamTest, HomeReloadClearsThePage)
{
    t.router->backToMain(true, true);
    EXPECT_EQ(wv->log.mid(0, 2), (QStringList{"blank", "hide"}));
    t.settle();
    EXPECT_FALSE(wv->shown);
}

} // namespace
