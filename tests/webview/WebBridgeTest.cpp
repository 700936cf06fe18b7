/*
 * Feeds page messages to WebBridge through a fake web view and checks what they change: stored
 * user values, toasts, screens, scripts sent back to the page and app links. SetUp puts the view
 * on a page of the server; deliver() then posts JSON the way a page does, and the ScriptMessage
 * listener hands it to receive(). Debug texts are switched on, so the toasts also show what the
 * bridge reported or refused, and the trace keeps whether a message was accepted.
 * RecordingBridgeScreens logs the screen calls in order, and its flags let a test pretend to be on
 * the main screen or to have no current screen.
 */
#include "app/AppFixture.h"
#include "support/RecordingBridgeScreens.h"

#include "Startup/App.h"
#include "driver/Trace.h"
#include "Startup/WebBridge.h"
#include "Startup/WebPages.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

using namespace StoreKeys;

// Scheme, host and port together are the origin the bridge listens to; path and query play no part
// in that.
const QUrl kServerPage("http://127.0.0.1:8080/index.php?option=com_vennot&view=flyer&id=3");

// The order of the members matters: web refers to an object owned by fx, so fx has to come first,
// and the bridge is declared after the screens and the view it uses, so it is destroyed before
// them.
struct WebBridgeTest : ::testing::Test {
    AppFixture fx;
    App* app = nullptr;
    FakeWebView& web = *fx.fake.webView;
    RecordingBridgeScreens screens;
    std::unique_ptr<WebBridge> bridge;
    QStringList appLinks;
    Trace* trace = nullptr;

    void SetUp() override
    {
        app = &fx.app.create<App>();
        fx.advance();
        // Comes back as the duration 4 of the page's toast in StoredValuesAppLinksAndToasts.
        fx.conf->Params.set(QStringLiteral("toast_stop_time"), QStringLiteral("4"));
        // Debug texts of the channel come as toasts: what a page could make the app show.
        fx.conf->Params.set(QStringLiteral("app_debug"), QStringLiteral("webview"));
        trace = &fx.app.create<Trace>();
        trace->keepLines(true);
        bridge = std::make_unique<WebBridge>(fx.app, web, screens);
        bridge->runAppLink = [this](const QString& link) { appLinks << link; };
        web.addListener(WebView::ScriptMessage, [this](Event& e) { bridge->receive(WebView::message(e)); });
        web.changeLocation(kServerPage);
    }

    // Posted as pages do: the JSON text through the script's escape().
    static QString escaped(const QString& text)
    {
        // Works on character codes, not on UTF-8 bytes: a space becomes %20 and è becomes the
        // single %E8. Letters, digits and @*_+-./ pass unchanged.
        QString out;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                QStringLiteral("@*_+-./").contains(c))
                out += c;
            else if (u < 256)
                out += QStringLiteral("%%1").arg(int(u), 2, 16, QLatin1Char('0')).toUpper();
            else
                out += QStringLiteral("%u%1").arg(int(u), 4, 16, QLatin1Char('0')).toUpper();
        }
        return out;
    }
    // By default the message speaks for the top frame of the page on show, the one sender the
    // bridge accepts when that page is the server's. Tests of other senders override top and
    // origin.
    void deliver(const QByteArray& json, bool top = true, const QString& origin = QStringLiteral("page"))
    {
        web.post(escaped(QString::fromUtf8(json)), top, origin);
    }
    QStringList toasts() const { return fx.toasts(); }
    // The trace lines for messages, oldest first; a refused message leaves one too, with accepted
    // set to false.
    QList<QJsonObject> bridgeLines() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& l : trace->lines())
            if (l.value("kind") == "webview" && l.value("change") == "message")
                out << l;
        return out;
    }
};

TEST_F(WebBridgeTest, LoginAndLogoutFromTheServerPage)
{
    // The greeting from the page must show up as a toast even with this turned off.
    fx.defaults->messageEnabled = false;
    // The field types are mixed on purpose: userid is a number and remember the string "1", and
    // they must end up as the text "55" and as true.
    deliver(R"({"action":"login","userid":55,"username":"giulia@example.it","password":"pw&è","remember":"1",
                "usergroups":"3,4","barcode":"8001234567890","message":"Ciao Giulia è"})");
    EXPECT_TRUE(fx.defaults->userLogged);
    EXPECT_EQ(fx.defaults->userid, "55");
    EXPECT_EQ(fx.fake.secrets->read(PASSWORD), QStringLiteral("pw&è"));
    // The page sent "3,4"; group 1 is put in front. After the logout below the list is "1,9".
    EXPECT_EQ(fx.defaults->usergroups, "1,3,4");
    EXPECT_TRUE(fx.defaults->keepMeLogged);
    EXPECT_EQ(fx.defaults->userbarcode, "8001234567890");
    EXPECT_EQ(fx.navigation().backToMains.size(), 1u);
    EXPECT_TRUE(toasts().contains("Ciao Giulia è"));
    EXPECT_TRUE(toasts().contains("javascript from webview: action is login"));
    // The report masks the credentials; nothing the user must keep shows anywhere.
    const QString report = toasts().filter("data: ").value(0);
    EXPECT_TRUE(report.contains(R"("password":"***")")) << report.toStdString();
    EXPECT_TRUE(report.contains(R"("action":"login")")) << report.toStdString();
    // The report may name the action but none of these values. "Giulia" is looked for in the
    // report only, because the greeting toast rightly contains it.
    for (const char* personal : {"55", "Giulia", "3,4"})
        EXPECT_FALSE(report.contains(QLatin1String(personal))) << report.toStdString();
    // Across all toasts the test looks for fragments that only the credentials contain: "giulia@"
    // matches the user name but not the greeting.
    for (const QString& t : toasts())
        for (const char* secret : {"pw&", "8001234567890", "giulia@"})
            EXPECT_FALSE(t.contains(QLatin1String(secret))) << t.toStdString();

    deliver(R"({"action":"logout","message":"A presto"})");
    EXPECT_FALSE(fx.defaults->userLogged);
    EXPECT_TRUE(fx.defaults->userid.isEmpty());
    EXPECT_EQ(fx.defaults->usergroups, "1,9");
    EXPECT_EQ(toasts().count("A presto"), 1);
    // One return to the main screen for the login and one for the logout.
    EXPECT_EQ(fx.navigation().backToMains.size(), 2u);
    EXPECT_EQ(bridgeLines().size(), 2);
    EXPECT_TRUE(bridgeLines().last().value("accepted").toBool());
}

TEST_F(WebBridgeTest, StoredValuesAppLinksAndToasts)
{
    deliver(R"({"action":"barcode","barcode":"8009"})");
    EXPECT_EQ(fx.defaults->userbarcode, "8009");
    EXPECT_EQ(fx.defaults->barcodeBtnLabel, "La mia carta");

    // The script's escape() leaves a plus sign as it is, so decoding must keep it and not turn it
    // into a space as form decoding would.
    deliver(R"({"action":"updatePw","value":"nuova+segreta"})");
    EXPECT_EQ(fx.fake.secrets->read(PASSWORD), QStringLiteral("nuova+segreta"));
    for (const QString& t : toasts())
        EXPECT_FALSE(t.contains("nuova")) << t.toStdString();

    const QByteArray link = R"({"action":"apicall","apicall":"http://127.0.0.1:8080/index.php","view":"system","systemCall":"favorites","vars":[]})";
    deliver(link);
    EXPECT_EQ(appLinks, QStringList{QString::fromUtf8(link)}) << "the whole message, decoded";
    // With no handler set, the link isn't run and a toast says so.
    bridge->runAppLink = nullptr;
    deliver(link);
    EXPECT_TRUE(toasts().contains("app links can't run yet"));

    fx.defaults->messageEnabled = false;
    // Drops the earlier toasts so that the count below covers this one message.
    fx.fake.toasts->clear();
    deliver(R"({"action":"toast","message":"Aggiunto al carrello"})");
    ASSERT_EQ(fx.fake.toasts->toasts().size(), 3) << "data, action, and the toast itself";
    EXPECT_EQ(fx.fake.toasts->toasts().last().text, "Aggiunto al carrello");
    EXPECT_EQ(fx.fake.toasts->toasts().last().duration, 4);
}

TEST_F(WebBridgeTest, SubmitAnswersTheNamedFunctionWithItsParams)
{
    deliver(R"({"action":"submit","callback":"app.cart.done","params":{"n":1,"t":"</script>\"x\""}})");
    // A callback name may hold a dollar sign, an underscore and digits, and the first message
    // shows that a dotted path works too.
    deliver(R"({"action":"submit","callback":"$other_1","params":"testo"})");
    deliver(R"({"action":"submit","callback":"done"})");
    deliver(R"({"action":"submit","params":[1]})"); // no callback: nothing to answer
    // The params are written into the call as JSON: an object stays an object, a text keeps its
    // quotes, and missing params become undefined. Three scripts for four messages, since the last
    // names no function.
    EXPECT_EQ(web.scripts(), (QStringList{R"(app.cart.done( {"n":1,"t":"</script>\"x\""} ))", R"($other_1( "testo" ))",
                                          "done( undefined )"}));
}

TEST_F(WebBridgeTest, ScreenActionsNeverRemoveTheMainScreen)
{
    screens.recreate = true;
    deliver(R"({"action":"navigate","title":"Offerte||Settimana","view":"itemlist","id":12,"preset":"4",
                "closeCurrent":true,"params":{"tab":2}})");
    // The order counts: the current screen is closed before the new one opens.
    EXPECT_EQ(screens.log, (QStringList{"clear", "close", "open"}));
    const Record& target = screens.opened[0].screen;
    EXPECT_EQ(target.str("name"), "Offerte||Settimana");
    EXPECT_EQ(target.str("targetView"), "itemlist");
    // The id keeps its JSON type, here a number; in the next message it is a text.
    EXPECT_EQ(target.value("targetViewId"), QJsonValue(12));
    EXPECT_EQ(target.str("preset"), "4");
    EXPECT_TRUE(screens.openedRecreate[0]) << "the noted screen's flag";
    EXPECT_TRUE(screens.openedCanGoBack[0]) << "missing: the default";
    EXPECT_EQ(screens.openedParams[0].toObject().value("tab"), 2);

    // On the main screen: it stays, the new screen still opens; "cancel" leaves it too.
    screens.log.clear();
    // Now closeCurrent is asked for, as the string "1", but no close may appear between clear and
    // open.
    screens.main = true;
    screens.recreate = false;
    deliver(R"({"action":"navigate","title":"Pagina","view":"webview","id":"https://app.selvor.it/p","preset":"2",
                "closeCurrent":"1","canGoBack":false})");
    // On the main screen this adds nothing to the log and only raises a toast. The same message
    // after main is set back to false adds the close.
    deliver(R"({"action":"cancel"})");
    EXPECT_EQ(screens.log, (QStringList{"clear", "open"}));
    EXPECT_FALSE(screens.openedCanGoBack[1]);
    EXPECT_TRUE(toasts().contains("cancel: the main screen stays"));
    screens.main = false;
    deliver(R"({"action":"cancel"})");
    EXPECT_EQ(screens.log, (QStringList{"clear", "open", "close"}));

    screens.log.clear();
    // The screen is told what canGo says; value appears only in the debug toast checked below.
    deliver(R"({"action":"canGoBack","canGo":false,"value":"no"})");
    deliver(R"({"action":"backLink","value":"http://127.0.0.1:8080/volantini"})");
    // An empty link is passed on as it is and not refused, unlike the javascript: and file: links
    // in FieldsOfTheWrongTypeAreRefused.
    deliver(R"({"action":"backLink","value":""})");
    deliver(R"({"action":"usePreloader","value":false})");
    deliver(R"({"action":"usePreloader","value":true})");
    EXPECT_EQ(screens.log, (QStringList{"canGoBack 0", "backLink http://127.0.0.1:8080/volantini", "backLink ",
                                        "usePreloader 0", "usePreloader 1"}));
    EXPECT_TRUE(toasts().contains("action is canGoBack, value is no"));

    // Without a current screen these do nothing.
    screens.current = false;
    screens.log.clear();
    deliver(R"({"action":"cancel"})");
    deliver(R"({"action":"backLink","value":"http://127.0.0.1:8080/x"})");
    EXPECT_TRUE(screens.log.isEmpty());
}

TEST_F(WebBridgeTest, OnlyTheServersTopFrameIsHeard)
{
    // A complete login that would be accepted from the server's page, so only the sender can be
    // the reason for a refusal.
    const QByteArray login = R"({"action":"login","userid":"66","usergroups":"7","remember":true})";
    // The origin must match in full: the same address on port 9090, or under the name localhost,
    // is already another sender. In the last case the message's origin is right but the page on
    // show is not, so both are needed.
    const struct {
        const char* what;
        const char* pageUrl;
        const char* origin; // "page": the page's own
        bool top;
    } cases[] = {
        {"a page of another origin", "https://www.example.com/promo", "page", true},
        {"a frame inside the server page", "http://127.0.0.1:8080/p", "https://www.example.com", false},
        {"a frame of the server inside the server page", "http://127.0.0.1:8080/p", "page", false},
        {"another port of the server host", "http://127.0.0.1:9090/p", "page", true},
        {"the same host by another name", "http://localhost:8080/p", "page", true},
        {"an opaque origin", "http://127.0.0.1:8080/p", "null", true},
        {"the server's origin, claimed while the view shows another page", "https://www.example.com/promo",
         "http://127.0.0.1:8080", true},
    };
    for (const auto& c : cases) {
        fx.fake.toasts->clear();
        web.changeLocation(QUrl(QString::fromLatin1(c.pageUrl)));
        // Three actions with different effects: login would change stored values, submit would run
        // a script and cancel would close a screen.
        deliver(login, c.top, QString::fromLatin1(c.origin));
        deliver(R"({"action":"submit","callback":"f","params":1})", c.top, QString::fromLatin1(c.origin));
        deliver(R"({"action":"cancel"})", c.top, QString::fromLatin1(c.origin));
        EXPECT_FALSE(fx.defaults->userLogged) << c.what;
        EXPECT_TRUE(web.scripts().isEmpty()) << c.what;
        EXPECT_TRUE(screens.log.isEmpty()) << c.what;
        // One toast per message, so a refused sender gets neither the data report nor the action
        // report that accepted messages produce.
        ASSERT_EQ(toasts().size(), 3) << c.what;
        EXPECT_TRUE(toasts()[0].startsWith("refused a message from ")) << c.what;
    }
    EXPECT_TRUE(fx.navigation().backToMains.empty());
    ASSERT_FALSE(bridgeLines().isEmpty());
    EXPECT_FALSE(bridgeLines().first().value("accepted").toBool());
    // Taken from the first case, where the origin is the page's own: scheme and host without the
    // path /promo.
    EXPECT_EQ(bridgeLines().first().value("origin"), "https://www.example.com");
}

TEST_F(WebBridgeTest, FieldsOfTheWrongTypeAreRefused)
{
    // Well-formed JSON with a known action, but a field has the wrong type or a value that can't
    // be accepted, such as a callback that is more than a function name. The m in some raw strings
    // lets the text contain a bracket followed by a quote, which would otherwise end the string.
    const char* cases[] = {
        R"({"action":"login","userid":{"id":66}})",
        R"({"action":"login","userid":"66","remember":[1]})",
        R"({"action":"login","userid":"66","usergroups":["1","7"]})",
        R"m({"action":"submit","callback":"alert(document.cookie)//","params":1})m",
        R"m({"action":"submit","callback":"f;fetch('//evil')","params":1})m",
        R"({"action":"submit","callback":7})",
        R"({"action":"toast","message":12})",
        R"m({"action":"backLink","value":"javascript:alert(1)"})m",
        R"({"action":"backLink","value":"file:///etc/passwd"})",
        R"({"action":"navigate","view":"webview","id":"x","closeCurrent":{}})",
        R"m({"action":"apicall","apicall":["javascript:alert(1)"],"view":"external"})m",
        R"({"action":"usePreloader","value":[]})",
    };
    for (const char* json : cases) {
        fx.fake.toasts->clear();
        deliver(json);
        EXPECT_TRUE(toasts().filter("refused action").size() == 1) << json;
    }
    EXPECT_FALSE(fx.defaults->userLogged);
    EXPECT_TRUE(web.scripts().isEmpty());
    // The fields have to be checked before anything is done: the navigate message with a wrong
    // closeCurrent must not even log the clear that starts a normal navigate.
    EXPECT_TRUE(screens.log.isEmpty());
    EXPECT_TRUE(appLinks.isEmpty());
    EXPECT_TRUE(web.loads().isEmpty());

    // What isn't an action is dropped after its report.
    fx.fake.toasts->clear();
    // The last entry shows that action names are case-sensitive: "Login" is not "login".
    for (const char* text : {"not json", R"(["action","login"])", R"({"userid":"66"})", R"({"action":1})",
                             R"({"action":"Login"})"})
        deliver(text);
    // Five texts and five toasts: the data report alone, with no action or refusal toast after it.
    EXPECT_EQ(toasts().size(), 5);
    // Text that can't be read as an object is reported by its length only, here the 8 characters
    // of "not json", so its content never reaches the screen.
    EXPECT_EQ(toasts()[0], "data: (8 characters, not a JSON object)");
    EXPECT_FALSE(fx.defaults->userLogged);
}

} // namespace
