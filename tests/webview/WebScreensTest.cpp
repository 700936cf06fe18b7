// Web screens on the screen engine with the fake web view: loads, page events, the
// header's title and back link, the bridge's screen actions.
#include "support/ScreenApp.h"

#include "Startup/AppWebView.h"
#include "Startup/WebPages.h"
#include "display/TextField.h"

#include <gtest/gtest.h>

namespace {

const QString kRoot = QStringLiteral("http://127.0.0.1:8123/");

// Each test gets a fresh application with its home open and a fake web view that the test drives
// by hand: a load stays pending until the test sends the page's events, which lets the states in
// between be checked.
struct WebScreensTest : ::testing::Test {
    ScreenApp t;
    // Bound to the fake inside t, so t has to be declared first.
    FakeWebView& web = *t.fakes.webView;

    void SetUp() override
    {
        // A title limit of 12 fits "Area clienti" exactly, so "Area clienti Selvor" is shown as
        // "Area clienti...". The cache value comes back as the view's cacheMode.
        t.params(R"({"hb_title_maxlength": "12", "webview_cache": "2", "toast_stop_time": "3"})");
        // A screen with a fixed slideshow under its bar: deeper headers.
        t.preset("2", R"({"id": "2", "name": "deep", "headerbar_type": "default", "transition_in": "rl",
                          "transition_time_in": "0.4", "transition_time_out": "0.3", "slideshow_use": "1",
                          "slideshow_height": "100", "recreate_screen": "0"})");
        t.answerScreen("home");
        t.openHome();
    }
    ScreenPtr openWeb(const QString& name, const QString& address, const QString& preset = {})
    {
        // On return the screen is current but its page has not completed, unless autoComplete was
        // set before.
        t.open(ScreenApp::target(name, "webview", address, preset));
        t.settle();
        return t.screens->current();
    }
    // What the page does when it has loaded.
    void pageLoads(const QString& title, const QString& url = {})
    {
        // Start, location, completion is the order in which the tests play a page's events.
        // Without a url the last requested address is used, so at least one load must have been
        // made.
        web.startNavigation();
        web.changeLocation(QUrl(url.isEmpty() ? web.loads().last().url : QUrl(url)));
        web.completeLoad(title);
        t.settle(400); // the preloader goes 0.2 s after its removal
    }
    static QString title(const ScreenPtr& s)
    {
        // A hidden or absent title gives "(hidden)", so one comparison checks both the text and
        // its visibility.
        auto tf = std::dynamic_pointer_cast<TextField>(s->headerBar->child("TitleTF"));
        return tf && tf->visible() ? tf->text() : QStringLiteral("(hidden)");
    }
    // The cast is to a reference, so a header that is no WebBackLink throws and fails the test
    // instead of passing as an empty link.
    QString backLink(const ScreenPtr& s) const { return dynamic_cast<WebBackLink&>(*s->headerBar).backLink; }
    void post(const QByteArray& json) { web.post(QString::fromUtf8(json)); }
};

// A page that does not load (the platform says so) leaves the view hidden and the
// preloader up with its problem row at once; the screen keeps its title and is asked
// for again next time.
TEST_F(WebScreensTest, APageThatFailsKeepsThePreloaderWithItsProblemRow)
{
    const ScreenPtr s = openWeb("Area clienti", "web/bridge.html");
    ASSERT_FALSE(web.loads().isEmpty());
    web.startNavigation();
    web.changeLocation(web.loads().last().url);
    // The false marks the failure. The page title sent with it must not reach the header, which
    // keeps the screen's own name.
    web.completeLoad(QStringLiteral("Error 500"), false);
    t.settle(400);
    EXPECT_FALSE(web.visible());
    EXPECT_TRUE(t.messages->preloaderShown());
    EXPECT_EQ(t.messages->button->x(), 0);
    EXPECT_TRUE(s->bodyFailed);
    EXPECT_EQ(title(s), "Area clienti");
    t.tap(t.messages->button->child("CTA_button"));
    t.settle(400);
    EXPECT_FALSE(t.messages->preloaderShown());
    t.backKey();
    t.settle();
    // Counted after going back, so that the reopening below must add a load of its own. The failed
    // screen is not taken up again: a new one is built, unlike the cached screen in a later test.
    const int loads = int(web.loads().size());
    EXPECT_NE(openWeb("Area clienti", "web/bridge.html"), s);
    EXPECT_GT(int(web.loads().size()), loads);
}

TEST_F(WebScreensTest, FirstPageStartsTheServiceThenLoadsUnderTheHeaders)
{
    // Holds the service's report back, so the state before it can be checked: initialisation asked
    // for once, no view created and no load made.
    web.holdInitialization = true;
    // The "&" must arrive as %26, or it would end the pw parameter early.
    t.defaults->password = QStringLiteral("a&b");
    const ScreenPtr s = openWeb("Area clienti", "web/bridge.html");
    EXPECT_EQ(web.initializeCalls(), 1);
    EXPECT_EQ(web.userAgent(), "vennot");
    EXPECT_TRUE(web.loads().isEmpty()) << "nothing before the service has reported";
    EXPECT_FALSE(t.contents->wv) << "no web view yet";
    web.finishInitialization();
    t.settle(100);
    ASSERT_TRUE(t.contents->wv);
    EXPECT_TRUE(t.contents->NativeWebviewInitialized);
    EXPECT_EQ(web.createCalls(), 1);
    EXPECT_EQ(web.settings().cacheMode, 2);

    ASSERT_EQ(web.loads().size(), 1);
    const QString url = web.loads()[0].url.toString(QUrl::FullyEncoded);
    EXPECT_TRUE(url.startsWith(kRoot + "web/bridge.html?appwv=1&appkey=")) << url.toStdString();
    EXPECT_TRUE(url.contains("&vs=4.0.105&u=55&pw=a%26b&sf=")) << url.toStdString();
    EXPECT_TRUE(url.endsWith("&ds=P")) << url.toStdString();
    EXPECT_EQ(s->wvUrl, url);
    // The page fills the stage below the fixed headers: it starts at their height and is shorter
    // by the same amount.
    EXPECT_EQ(web.loads()[0].viewport, QRectF(0, s->fixedHeadersH, t.stg->stageW, t.stg->stageH - s->fixedHeadersH));
    EXPECT_GT(s->fixedHeadersH, 0);
    EXPECT_FALSE(web.loads()[0].visibleAtLoad);

    // Loading: hidden, the title waits, the preloader shows; complete: all the other way.
    web.startNavigation();
    EXPECT_FALSE(web.visible());
    EXPECT_EQ(title(s), "(hidden)");
    EXPECT_TRUE(t.messages->preloaderShown());
    web.changeLocation(web.loads()[0].url);
    web.completeLoad(QStringLiteral("Area clienti Selvor"));
    t.settle(400);
    EXPECT_EQ(title(s), "Area clienti...");
    EXPECT_FALSE(t.messages->preloaderShown());
    EXPECT_TRUE(web.visible());
    EXPECT_DOUBLE_EQ(web.x(), 0);

    // A second web screen: the same view, no second service, its own viewport and title;
    // back on the first, its page comes again with the first's title.
    const ScreenPtr deep = openWeb("Volantini", kRoot + "web/flyers.html", "2");
    // Both counts stay at 1 because the screens share one view. What changes with the screen is
    // the address, the viewport and the title. Preset "2" has a slideshow under its bar, so the
    // page starts lower.
    EXPECT_EQ(web.initializeCalls(), 1);
    EXPECT_EQ(web.createCalls(), 1);
    EXPECT_GT(deep->fixedHeadersH, s->fixedHeadersH);
    EXPECT_EQ(web.loads().last().viewport.top(), deep->fixedHeadersH);
    pageLoads("Volantini");
    EXPECT_EQ(title(deep), "Volantini");
    t.backKey();
    t.settle();
    ASSERT_EQ(t.screens->current(), s);
    EXPECT_FALSE(web.visible()) << "until the page has come again";
    // The shared view last held the other screen's page, so going back has to request the first
    // address again, with the first screen's viewport. The screen itself is the same object as
    // before.
    EXPECT_EQ(web.loads().last().url.toString(QUrl::FullyEncoded), s->wvUrl);
    EXPECT_EQ(web.loads().last().viewport.top(), s->fixedHeadersH);
    pageLoads("Area clienti Selvor");
    EXPECT_TRUE(web.visible());
    EXPECT_EQ(title(s), "Area clienti...");
}

TEST_F(WebScreensTest, AddressesOfOtherSitesGoAsTheyAreAndOnlyWebPagesLoad)
{
    // Set before the screen opens, so this load completes without the test sending the events.
    web.autoComplete("Promo");
    openWeb("Promo", "https://www.example.com/promo?x=1");
    ASSERT_EQ(web.loads().size(), 1);
    EXPECT_EQ(web.loads()[0].url, QUrl("https://www.example.com/promo?x=1"));

    // With this debug setting the refused address is reported in a toast, which is checked below.
    t.params(R"({"app_debug": "webview"})");
    const ScreenPtr s = openWeb("Script", "javascript:alert(document.cookie)");
    // The count is still the 1 from the site above. A refused address also leaves wvUrl empty and
    // takes the preloader down, since no page event will come to do it.
    EXPECT_EQ(web.loads().size(), 1) << "nothing loaded";
    EXPECT_TRUE(s->wvUrl.isEmpty());
    EXPECT_FALSE(t.messages->preloaderShown());
    EXPECT_TRUE(t.fakes.toasts->texts().join("\n").contains("no web page at"));
}

TEST_F(WebScreensTest, APageThatCompletesOverAnotherScreenOrAnAlertStaysHidden)
{
    openWeb("Area clienti", "web/bridge.html");
    t.backKey(); // left before the page came
    t.settle();
    ASSERT_TRUE(t.screens->current()->isMain);
    const QString homeTitle = title(t.screens->current());
    // The completion belongs to the screen just left. It must neither show the view over the home
    // nor write its title into the home's header.
    pageLoads("Area clienti");
    EXPECT_FALSE(web.visible());
    EXPECT_EQ(title(t.screens->current()), homeTitle);

    const ScreenPtr s = openWeb("Offerte", "web/offerte.html");
    // Set by hand to stand for an open alert. It holds back the view, but the header still gets
    // its title.
    t.messages->alertActive = true;
    pageLoads("Offerte");
    EXPECT_FALSE(web.visible()) << "the alert must be seen";
    EXPECT_DOUBLE_EQ(web.x(), s->x());
    EXPECT_EQ(title(s), "Offerte");

    // Back on the cached screen: its page comes again and shows, with its title.
    t.messages->alertActive = false;
    t.backKey();
    t.settle();
    // The same name and address as the screen left at the start, so the cached one is used. The
    // cache keeps the screen and not the page, hence the hidden view until the load completes.
    const ScreenPtr again = openWeb("Area clienti", "web/bridge.html");
    EXPECT_TRUE(again->isCached);
    EXPECT_FALSE(web.visible());
    pageLoads("Area clienti");
    EXPECT_TRUE(web.visible());
    EXPECT_EQ(title(again), "Area clienti");
}

TEST_F(WebScreensTest, BackLinkLoadsInTheScreenUntilThePageMovesOn)
{
    t.defaults->userLogged = true;
    t.defaults->userid = QStringLiteral("55");
    const ScreenPtr s = openWeb("Volantino", "web/bridge.html");
    pageLoads("Volantino");
    // The link is kept as the page sent it. The application's parameters are added when it is
    // loaded, after the link's own p=2.
    post(R"({"action":"backLink","value":"http://127.0.0.1:8123/web/flyers.html?p=2"})");
    EXPECT_EQ(backLink(s), "http://127.0.0.1:8123/web/flyers.html?p=2");

    // Taken before the tap, so the check below proves that the back button caused exactly one
    // load.
    const auto loads = web.loads().size();
    t.tap(s->headerBar->child("backBtn"));
    t.settle(100);
    EXPECT_EQ(t.screens->current(), s) << "the screen stays";
    ASSERT_EQ(web.loads().size(), loads + 1);
    EXPECT_TRUE(web.loads().last().url.toString().startsWith(kRoot + "web/flyers.html?p=2&appwv=1&appkey="));
    EXPECT_TRUE(web.loads().last().url.toString().contains("&u=55"));
    EXPECT_TRUE(t.messages->preloaderShown());
    EXPECT_TRUE(backLink(s).isEmpty()) << "a load empties it";
    pageLoads("Volantino p. 2");

    // Announced again, then a navigation inside the page: gone, and back leaves.
    post(R"({"action":"backLink","value":"http://127.0.0.1:8123/web/flyers.html"})");
    // A location change with no load asked for by the screen, as when a link in the page is
    // followed. It empties the back link and hides the title until the new page completes.
    web.changeLocation(QUrl(kRoot + "web/other.html"));
    EXPECT_TRUE(backLink(s).isEmpty());
    EXPECT_EQ(title(s), "(hidden)");
    // With no back link left, the same button now leaves the screen.
    t.tap(s->headerBar->child("backBtn"));
    t.settle();
    EXPECT_TRUE(t.screens->current()->isMain);
}

TEST_F(WebScreensTest, BridgeOpensAndClosesScreensButNeverTheMainOne)
{
    const ScreenPtr s = openWeb("Area clienti", "web/bridge.html");
    pageLoads("Area clienti");
    // The current screen is removed as the new one opens, so the level stays at 1 instead of
    // rising to 2.
    post(R"({"action":"navigate","title":"Offerte","view":"screen","id":"20","preset":"1","closeCurrent":true})");
    t.settle();
    EXPECT_FALSE(s->onStage()) << "left and removed";
    EXPECT_EQ(t.screens->current()->datas.str("name"), "Offerte");
    EXPECT_EQ(t.router->navLevel, 1);
    // The new screen has no web page, so the shared view is emptied with the blank page and
    // hidden.
    EXPECT_EQ(web.loads().last().html, WebPages::BLANK_PAGE);
    EXPECT_FALSE(web.visible());
    // The blank page's own events touch no screen.
    const QString offerte = title(t.screens->current());
    pageLoads("", "about:blank");
    EXPECT_EQ(title(t.screens->current()), offerte);
    EXPECT_FALSE(web.visible());

    // "cancel" from a page of the main screen's time leaves the main screen be.
    t.backKey();
    t.settle();
    ASSERT_TRUE(t.screens->current()->isMain);
    // The view was last at about:blank, so a server page is made its location before messages are
    // posted from it.
    web.changeLocation(QUrl(kRoot + "web/bridge.html"));
    post(R"({"action":"cancel"})");
    // Here closeCurrent is the text "1" where the earlier message had a boolean. The current
    // screen is the main one, so it stays at level 0 and the new screen opens above it at level 1.
    post(R"({"action":"navigate","title":"Pagina","view":"webview","id":"web/bridge.html","preset":"1","closeCurrent":"1"})");
    t.settle();
    EXPECT_TRUE(t.router->screenAt(0)->onStage());
    EXPECT_EQ(t.router->navLevel, 1);

    // "cancel" on a web screen removes it instead of keeping it as a cache entry.
    const ScreenPtr page = t.screens->current();
    pageLoads("Pagina");
    // The message changes the setting of the screen that shows the page.
    post(R"({"action":"usePreloader","value":false})");
    EXPECT_FALSE(page->usePreloader);
    post(R"({"action":"cancel"})");
    t.settle();
    EXPECT_FALSE(page->onStage());
    EXPECT_TRUE(t.screens->current()->isMain);
}

TEST_F(WebScreensTest, LoginFromThePageRebuildsTheHomeAndClearsTheView)
{
    openWeb("Area clienti", "web/bridge.html");
    pageLoads("Area clienti");
    post(R"({"action":"login","userid":"55","usergroups":"3","remember":true,"message":"Ciao"})");
    // Waits longer than the other tests, because the login replaces the whole home before the
    // checks: back at level 0, with the blank page in the hidden view.
    t.settle(2000);
    EXPECT_TRUE(t.defaults->userLogged);
    EXPECT_EQ(t.router->navLevel, 0);
    EXPECT_TRUE(t.screens->current()->isMain);
    EXPECT_EQ(web.loads().last().html, WebPages::BLANK_PAGE);
    EXPECT_FALSE(web.visible());
}

TEST_F(WebScreensTest, FlyerItemScreenShowsTheFlyerPage)
{
    ScreenArguments flyer = ScreenApp::target("Volantino", "item", "3");
    // The override turns an ordinary item target into a flyer page, with the target's id 3 in the
    // address. That address already has a query, so the application's parameters follow with "&".
    flyer.preset_override.set("item_view", "flyer");
    t.open(flyer);
    t.settle();
    ASSERT_EQ(web.loads().size(), 1);
    EXPECT_TRUE(web.loads()[0].url.toString().startsWith(
        kRoot + "index.php?option=com_vennot&view=flyer&id=3&template=vennot&appwv=1&appkey="));
}

// Uses no fixture, since WebScreensTest binds a reference to the fake view and this test runs
// without one.
TEST(WebScreensWithoutWebViewTest, ScreenStaysEmptyAndThePreloaderGoes)
{
    ScreenApp t;
    // Removed before the home opens, so no screen in this test is built with a web view at hand.
    // Opening the web screen must still make it current and let the preloader go, though no page
    // event will ever arrive.
    t.app->platform().webView.reset();
    t.answerScreen("home");
    t.openHome();
    t.open(ScreenApp::target("Area clienti", "webview", "web/bridge.html"));
    t.settle();
    EXPECT_EQ(t.screens->current()->datas.str("name"), "Area clienti");
    EXPECT_FALSE(t.messages->preloaderShown());
    EXPECT_FALSE(t.contents->wv);
}

} // namespace
