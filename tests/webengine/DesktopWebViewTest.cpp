// The desktop web view on real Qt WebEngine (offscreen) against the content server.
#include "ContentServer.h"

#include "platform/UrlOpener.h"
#include "platform/desktop/DesktopWebView.h"
#include "platform/desktop/StageWindow.h"
#include "support/EventLoopWait.h"
#include "support/TestFiles.h"
#include "support/StageFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace {

// The same server under another host name is another origin.
QUrl otherOrigin(const QUrl& url)
{
    // Only the host changes. Scheme, port and path stay, so the same server answers; the given
    // address must not use localhost already, or both would be one origin.
    QUrl u = url;
    u.setHost(QStringLiteral("localhost"));
    return u;
}

// Serves a fresh temporary folder and records the web view's script messages and load events in
// the order they arrive. SetUp leaves the view uninitialised: a test writes its pages, calls
// ready() and then loads. The server and the opener are declared before the view, so they are
// destroyed after it.
struct DesktopWebViewTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<ContentServer> server;
    FakeUrlOpener opener;
    std::unique_ptr<DesktopWebView> web;
    QList<WebScriptMessage> messages;
    QStringList events;
    bool lastLoadOk = false;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ContentServer::Options o;
        o.contentDir = dir.path();
        server = std::make_unique<ContentServer>(o);
        server->setLogSink([](const QString&) {});
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();

        DesktopWebViewOptions wo;
        wo.stageSize = QSize(400, 800);
        web = std::make_unique<DesktopWebView>(&opener, wo);
        web->addListener(WebView::ScriptMessage, [this](Event& e) { messages << WebView::message(e); });
        // A finished load is noted with its title after a colon, so a test can wait for one
        // particular page. The lambda copies the name because the loop variable is gone by the
        // time an event arrives.
        for (const QString& name : {WebView::LocationChanging, WebView::LocationChanged, WebView::LoadComplete})
            web->addListener(name, [this, name](Event& e) {
                events << (name == WebView::LoadComplete ? name + ":" + e.field(WebView::TitleField).toString()
                                                          : name);
                if (name == WebView::LoadComplete)
                    lastLoadOk = e.field(WebView::OkField).toBool();
            });
    }

    // Takes the view through its start-up order: initialize, wait for Initialized, then create.
    // The listener goes on before initialize() so that the report can't be missed. The default
    // viewport leaves the top 100 of the 800 stage pixels free.
    void ready(const QRectF& viewport = QRectF(0, 100, 400, 700))
    {
        bool initialised = false;
        web->once(WebView::Initialized, [&](Event&) { initialised = true; });
        web->initialize(QStringLiteral("vennot"));
        EXPECT_FALSE(initialised) << "reported on a later pass";
        ASSERT_TRUE(spinUntil([&] { return initialised; }, 20000));
        web->create(viewport, WebViewSettings{});
        ASSERT_TRUE(web->created());
    }

    QUrl at(const QString& path) const { return server->baseUrl().resolved(QUrl(path)); }

    // Clearing the events first keeps an earlier load of the same title from ending the wait at
    // once. True means only that a load with this title completed; whether it succeeded is in
    // lastLoadOk.
    bool loaded(const QUrl& url, const QString& title)
    {
        events.clear();
        web->loadUrl(url);
        return spinUntil([&] { return events.contains(WebView::LoadComplete + ":" + title); }, 20000);
    }
};

TEST_F(DesktopWebViewTest, TellsTheTopFrameFromFramesAndOtherOrigins)
{
    // The frame tries, then tells the page it has (the page says so through the bridge).
    const QByteArray frame = R"(<html><body><script>
        vennot.postMessage('from frame ' + location.host);
        try { parent.vennot.postMessage('through parent ' + location.host); } catch (e) {}
        parent.postMessage('tried', '*');
    </script></body></html>)";
    // The first post stands outside the try: if vennot were missing in the frame, the script would
    // stop there and "tried" would never be sent. The second one needs the try because a browser
    // throws when a frame reaches into a parent of another origin.
    writeFile(dir.filePath("pages/frame.html"), frame);
    // The message listener is set up before the iframe is parsed, so the frame's note can't come
    // too early. The direct send on the transport must leave no trace: the test expects exactly
    // two messages, the page's own and the relayed note.
    const QByteArray page = R"(<html><head><title>Server page</title></head><body>
        <script>
          try { qt.webChannelTransport.send('{"forged":true}'); } catch (e) { }
          vennot.postMessage('%7B%22action%22%3A%22toast%22%7D');
          window.addEventListener('message', function (e) { vennot.postMessage('frame ' + e.data); });
        </script>
        <iframe src="FOREIGN"></iframe>
        </body></html>)";
    writeFile(dir.filePath("pages/page.html"),
              QByteArray(page).replace("FOREIGN", otherOrigin(at("pages/frame.html")).toEncoded()));
    writeFile(dir.filePath("pages/other.html"),
              "<html><head><title>Other</title></head><body><script>vennot.postMessage('other');</script></body></html>");

    ready();
    EXPECT_FALSE(web->visible()) << "made hidden";
    ASSERT_TRUE(loaded(at("pages/page.html"), "Server page"));
    EXPECT_TRUE(lastLoadOk);
    EXPECT_EQ(events.value(0), WebView::LocationChanging);
    EXPECT_TRUE(events.contains(WebView::LocationChanged));
    EXPECT_EQ(web->title(), "Server page");
    EXPECT_EQ(server->seen().first().userAgent, "vennot");

    // The page's own message, with its origin; nothing of the foreign frame gets through.
    ASSERT_TRUE(spinUntil([&] { return messages.size() == 2; }, 10000));
    EXPECT_EQ(messages[0].text, "%7B%22action%22%3A%22toast%22%7D");
    EXPECT_EQ(messages[0].origin, WebView::originOf(server->baseUrl()));
    EXPECT_TRUE(messages[0].topFrame);
    // The frame sends its note after both of its attempts, so finding the note in second place
    // shows that neither attempt was delivered ahead of it.
    EXPECT_EQ(messages[1].text, "frame tried");

    // A script the app runs in the page reaches the page's own functions.
    web->evaluate(QStringLiteral("vennot.postMessage('evaluated ' + document.title)"));
    ASSERT_TRUE(spinUntil([&] { return messages.size() == 3; }, 10000));
    EXPECT_EQ(messages[2].text, "evaluated Server page");

    // A top page of another origin says so.
    messages.clear();
    // The messages were cleared above, so the first one now can only belong to this page.
    ASSERT_TRUE(loaded(otherOrigin(at("pages/other.html")), "Other"));
    ASSERT_TRUE(spinUntil([&] { return !messages.isEmpty(); }, 10000));
    EXPECT_EQ(messages[0].origin, WebView::originOf(otherOrigin(server->baseUrl())));

    // A page the server has not: the load says it failed.
    events.clear();
    // No title is assumed for a failed load, so the wait takes a LoadComplete with whatever title
    // it carries.
    web->loadUrl(at("pages/missing.html"));
    ASSERT_TRUE(spinUntil([&] { return events.filter(WebView::LoadComplete).size() == 1; }, 20000));
    EXPECT_FALSE(lastLoadOk);

    // The blank page.
    events.clear();
    // An empty title leaves nothing after the colon. The list is searched for the whole string, so
    // a titled load would not match.
    web->loadDocument(QStringLiteral("<!DOCTYPE html><title></title>"));
    ASSERT_TRUE(spinUntil([&] { return events.contains(WebView::LoadComplete + ":"); }, 10000));
    EXPECT_EQ(web->title(), "");
    EXPECT_TRUE(lastLoadOk);
}

TEST_F(DesktopWebViewTest, LinksOutsideThePageGoToTheUrlOpener)
{
    // Each link fills the page's top or bottom half.
    writeFile(dir.filePath("pages/links.html"), R"(<html><head><title>Links</title>
        <style>body{margin:0} a{display:block;height:50vh}</style></head><body>
        <a id="new" target="_blank" href="https://example.com/flyer">new window</a>
        <a id="mail" href="mailto:info@example.com">mail</a>
        </body></html>)");
    // The viewport fills the stage from the top, so the two links cover y 0 to 400 and 400 to 800,
    // and the taps at 200 and 600 land in their middles.
    ready(QRectF(0, 0, 400, 800));
    web->setVisible(true);
    ASSERT_TRUE(loaded(at("pages/links.html"), "Links"));

    // Clicks the page makes up open nothing (the message after them comes the same way).
    web->evaluate(QStringLiteral("document.getElementById('mail').click(); document.getElementById('new').click();"
                                 "vennot.postMessage('clicked')"));
    ASSERT_TRUE(spinUntil([&] { return !messages.isEmpty(); }, 10000));
    EXPECT_TRUE(opener.opened().isEmpty());

    // Qt WebEngine takes mouse input in an inner widget, the view's focus proxy, so events sent to
    // the view itself would miss the page. The release reports no button held, as Qt does for a
    // real one.
    const auto tap = [&](QPoint at) {
        QWidget* target = web->view()->focusProxy();
        ASSERT_NE(target, nullptr);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &e);
        }
    };
    // A tap that comes before the page's first frame takes input is lost: tap again until one lands.
    const auto tapUntilOpened = [&](QPoint at, const QUrl& expected) {
        // At most 20 taps with up to 1.5 seconds after each, so about 30 seconds before giving up.
        for (int i = 0; i < 20 && !opener.opened().contains(expected); ++i) {
            tap(at);
            spinUntil([&] { return opener.opened().contains(expected); }, 1500);
        }
        return opener.opened().contains(expected);
    };
    const QUrl flyer("https://example.com/flyer"), mail("mailto:info@example.com");
    ASSERT_TRUE(tapUntilOpened(QPoint(100, 200), flyer));
    ASSERT_TRUE(tapUntilOpened(QPoint(100, 600), mail));
    // A repeated tap may open its link more than once, so this checks what was opened and not how
    // often.
    for (const QUrl& opened : opener.opened())
        EXPECT_TRUE(opened == flyer || opened == mail) << opened.toString().toStdString();
    EXPECT_EQ(web->url(), at("pages/links.html")) << "the page stays";
}

TEST_F(DesktopWebViewTest, SitsInTheWindowLayerInStagePixels)
{
    // The stage is 1000 wide and the window 250, a scale of 0.25. The viewport (0, 200, 1000,
    // 1800) therefore becomes (0, 50, 250, 450) in the window, and the page is zoomed by the same
    // factor.
    StageFixture f(QSize(1000, 2000));
    StageWindow window(f.stage);
    window.resize(250, 500); // a quarter of the stage
    window.show();
    web->attach(&window);
    ready(QRectF(0, 200, 1000, 1800));
    QWebEngineView* view = web->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), window.nativeLayer());
    EXPECT_EQ(view->geometry(), QRect(0, 50, 250, 450));
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 0.25);

    // Scaled, 1002.5 is about 250.6, just past the window's right edge at 250.
    web->setX(1000 + 2.5); // parked right of the stage
    EXPECT_GE(view->geometry().x(), 250);
    // The viewport changes while the view is parked; after x returns to 0 the new area must hold:
    // 400 and 1600 scaled by 0.25 give 100 and 400.
    web->setViewport(QRectF(0, 400, 1000, 1600));
    web->setX(0);
    web->setVisible(true);
    EXPECT_EQ(view->geometry(), QRect(0, 100, 250, 400));
    EXPECT_TRUE(view->isVisible());

    // Twice the window size makes the scale 0.5, so the same viewport now starts at 200 and
    // measures 500 by 800, with no further call on the web view.
    window.resize(500, 1000);
    EXPECT_EQ(view->geometry(), QRect(0, 200, 500, 800)) << "follows the window";
}

} // namespace
