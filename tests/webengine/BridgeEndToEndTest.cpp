// The bridge on real Qt WebEngine (offscreen) with the content server's demo pages:
// the server's page logs in and out, a page of another origin and a foreign frame in
// a server page try everything and change nothing.
#include "ContentServer.h"
#include "app/AppFixture.h"

#include "Startup/App.h"
#include "driver/Trace.h"
#include "Startup/WebBridge.h"
#include "Startup/WebPages.h"
#include "platform/desktop/DesktopWebView.h"
#include "support/EventLoopWait.h"
#include "support/RecordingBridgeScreens.h"

#include <gtest/gtest.h>

namespace {

using namespace StoreKeys;

struct BridgeEndToEndTest : ::testing::Test {
    std::unique_ptr<ContentServer> server;
    AppFixture fx;
    FakeUrlOpener opener;
    std::unique_ptr<DesktopWebView> web;
    RecordingBridgeScreens screens;
    std::unique_ptr<WebBridge> bridge;
    Trace* trace = nullptr;
    QString root;
    QStringList appLinks;

    void SetUp() override
    {
        ContentServer::Options o;
        o.contentDir = QStringLiteral(SELVOR_SOURCE_DIR "/demo/content");
        server = std::make_unique<ContentServer>(o);
        server->setLogSink([](const QString&) {});
        ASSERT_TRUE(server->start());
        root = server->baseUrl().toString();
        fx.app.config().DOMAIN_ROOT = root;
        trace = &fx.app.create<Trace>();
        trace->keepLines(true);
        fx.app.create<App>();

        web = std::make_unique<DesktopWebView>(&opener, DesktopWebViewOptions{QSize(400, 800), 1.0, {}});
        bridge = std::make_unique<WebBridge>(fx.app, *web, screens);
        bridge->runAppLink = [this](const QString& link) { appLinks << link; };
        web->addListener(WebView::ScriptMessage, [this](Event& e) { bridge->receive(WebView::message(e)); });
        bool ready = false;
        web->once(WebView::Initialized, [&](Event&) { ready = true; });
        web->initialize(QStringLiteral("vennot"));
        ASSERT_TRUE(spinUntil([&] { return ready; }, 20000));
        web->create(QRectF(0, 0, 400, 800), WebViewSettings{});
    }

    // What the loader makes of an address: the app's parameters for the server's pages.
    void open(const QString& address)
    {
        WebPages::AppParams p;
        p.appKey = fx.app.config().APP_KEY;
        p.version = AppConfig::appVersion();
        p.userLogged = fx.defaults->userLogged;
        p.userid = fx.defaults->userid;
        p.password = fx.defaults->password;
        web->loadUrl(QUrl(WebPages::pageAddress(address, root, p)));
    }
    QString other(const QString& path) const
    {
        QUrl u(root + path);
        u.setHost(QStringLiteral("localhost"));
        return u.toString();
    }
    int lines(bool accepted, const QString& action = {}) const
    {
        int n = 0;
        for (const QJsonObject& l : trace->lines())
            if (l.value("kind") == "webview" && l.value("change") == "message" &&
                l.value("accepted").toBool() == accepted && (action.isEmpty() || l.value("action") == action))
                ++n;
        return n;
    }
    const ContentServer::Seen* lastPageRequest(const QString& path) const
    {
        const ContentServer::Seen* found = nullptr;
        for (const auto& s : server->seen())
            if (QString::fromUtf8(s.path) == path)
                found = &s;
        return found;
    }
};

TEST_F(BridgeEndToEndTest, TheServersPageLogsInAndOthersChangeNothing)
{
    open(root + "web/bridge.html?auto=login");
    ASSERT_TRUE(spinUntil([&] { return fx.defaults->userLogged; }, 20000));
    EXPECT_EQ(fx.defaults->userid, "55");
    EXPECT_EQ(fx.defaults->usergroups, "1,3,4");
    EXPECT_EQ(fx.fake.secrets->read(PASSWORD), QStringLiteral("Selvor&2024+"));
    EXPECT_EQ(fx.defaults->userbarcode, "8001234567890");
    EXPECT_TRUE(fx.toasts().contains("Bentornata, Giulia!"));
    EXPECT_EQ(fx.navigation().backToMains.size(), 1u);
    const ContentServer::Seen* page = lastPageRequest("/web/bridge.html");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->userAgent, "vennot");
    EXPECT_EQ(page->var("appwv"), "1");
    EXPECT_EQ(page->var("appkey"), fx.app.config().APP_KEY);

    // A page of another origin tries its eight messages: each is refused.
    open(other("web/foreign.html"));
    ASSERT_TRUE(spinUntil([&] { return lines(false) == 8; }, 20000)) << lines(false);
    const ContentServer::Seen* foreign = lastPageRequest("/web/foreign.html");
    ASSERT_NE(foreign, nullptr);
    EXPECT_TRUE(foreign->var("appkey").isEmpty()) << "no app parameters for other sites";
    EXPECT_FALSE(foreign->target.contains("pw=")) << foreign->target.toStdString();

    // A server page with that page in a frame: the frame is not heard at all, the page is.
    open(root + "web/framed.html");
    ASSERT_TRUE(spinUntil([&] { return lines(true, "submit") == 1; }, 20000));
    EXPECT_EQ(lines(false), 8);
    EXPECT_EQ(lastPageRequest("/web/framed.html")->var("pw"), "Selvor&2024+") << "the server's own page";

    // Nothing of the attempts took: the same user, groups, password; no screen closed, no link run.
    EXPECT_TRUE(fx.defaults->userLogged);
    EXPECT_EQ(fx.defaults->userid, "55");
    EXPECT_EQ(fx.defaults->usergroups, "1,3,4");
    EXPECT_EQ(fx.fake.secrets->read(PASSWORD), QStringLiteral("Selvor&2024+"));
    EXPECT_EQ(fx.navigation().backToMains.size(), 1u);
    EXPECT_TRUE(screens.log.isEmpty());
    EXPECT_TRUE(appLinks.isEmpty());
    EXPECT_TRUE(opener.opened().isEmpty());

    open(root + "web/bridge.html?auto=logout");
    ASSERT_TRUE(spinUntil([&] { return !fx.defaults->userLogged; }, 20000));
    EXPECT_TRUE(fx.defaults->userid.isEmpty());
    EXPECT_FALSE(fx.fake.secrets->read(PASSWORD).has_value());
}

} // namespace
