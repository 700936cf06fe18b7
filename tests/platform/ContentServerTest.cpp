/*
 * Runs the content server on the loopback address and talks to it through the app's own HTTP
 * transport, so requests, encoding, routing and failures are tested over real sockets. Answers
 * come from files in a temporary folder, chosen by the view, task and id of a request to
 * index.php, while other paths lead to style sheets and images. Most tests share a fixture that
 * starts a server on that folder and collects its log. The limit tests start their own server with
 * small limits or a clock set by hand and use a bare TCP socket. One test starts the built
 * executable instead and reads its address from standard output.
 */
#include "ContentServer.h"

#include "platform/LoaderQueue.h"
#include "platform/QtHttp.h"
#include "Startup/AppConfig.h"
#include "support/EventLoopWait.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

struct ContentServerTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<ContentServer> server;
    QtHttpTransport http;
    QStringList log;
    const QString key = QString(AppConstants::DEFAULT_APP_KEY);

    void SetUp() override
    {
        // A failed ASSERT in SetUp makes the test framework skip the test body, so no test runs
        // against a missing folder or server.
        ASSERT_TRUE(dir.isValid());
        // File names carry the route: a view alone, or a view followed by a task or an id, as in
        // user.check.json and item.77.json.
        writeFile(dir.filePath("views/config.json"), R"({"params":{"default_icons_folder":"icons"}})");
        writeFile(dir.filePath("views/language.json"), R"({"OK":"OK","CANCEL":"Annulla"})");
        writeFile(dir.filePath("views/user.check.json"), R"({"logged":false})");
        writeFile(dir.filePath("views/item.json"), R"({"which":"any item"})");
        writeFile(dir.filePath("views/item.77.json"), R"({"which":"item 77"})");
        writeFile(dir.filePath("components/com_vennot/assets/css/app_text.css"), "body { color: #333333; }\n");
        ContentServer::Options o;
        // The other options keep their defaults, among them the app key, which is why the tests
        // can send the default one.
        o.contentDir = dir.path();
        server = std::make_unique<ContentServer>(o);
        server->setLogSink([this](const QString& line) { log << line; });
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
    }

    // The base address ends in a slash, so a relative name can be resolved against it or simply
    // appended.
    QUrl index() const { return server->baseUrl().resolved(QUrl(QStringLiteral("index.php"))); }
    // The variables the tests' index.php requests start from; callers append id, task and others
    // behind them.
    FormVars base(const QString& view) const
    {
        return {{"appkey", key}, {"option", "com_vennot"}, {"view", view}};
    }
    HttpResponse fetch(const HttpRequest& r)
    {
        HttpResponse out;
        bool done = false;
        // The callback writes into locals by reference, so the function has to stay here until the
        // answer is in.
        http.send(r, [&](const HttpResponse& a) {
            out = a;
            done = true;
        });
        // The wait has to keep the event loop running, since Qt delivers network events there. It
        // is an EXPECT because a fatal assertion cannot be used in a function that returns a
        // value; after a failed wait the caller gets an empty response.
        EXPECT_TRUE(spinUntil([&] { return done; }));
        return out;
    }
};

TEST_F(ContentServerTest, QueueLoadsByGetAndPostWithTheUserAgent)
{
    LoaderQueue q(http, QStringLiteral("startupQueue"));
    q.post(QStringLiteral("config"), index(), base("config"));
    q.get(QStringLiteral("language"), index(), base("language"));
    // The style sheet is asked for by its path, with no variables and so without an app key.
    q.get(QStringLiteral("CssStyles"), server->baseUrl().resolved(QUrl(QStringLiteral("components/com_vennot/assets/css/app_text.css"))));
    bool complete = false;
    q.onComplete([&](LoaderQueue&) { complete = true; });
    q.start();
    ASSERT_TRUE(spinUntil([&] { return q.finished(); }));
    ASSERT_TRUE(complete);
    EXPECT_EQ(QJsonDocument::fromJson(q.text("config").toUtf8())["params"]["default_icons_folder"].toString(), "icons");
    EXPECT_EQ(QJsonDocument::fromJson(q.text("language").toUtf8())["CANCEL"].toString(), "Annulla");
    EXPECT_TRUE(q.text("CssStyles").contains("#333333"));

    ASSERT_EQ(server->seen().size(), 3);
    for (const auto& s : server->seen())
        EXPECT_EQ(s.userAgent, QByteArray("vennot")) << s.target.toStdString();
    // The queue's requests are searched by method, so the test does not depend on the order in
    // which they reached the server.
    const auto post = std::find_if(server->seen().begin(), server->seen().end(), [](const auto& s) { return s.method == "POST"; });
    ASSERT_NE(post, server->seen().end());
    EXPECT_EQ(post->var("view"), "config");
    EXPECT_FALSE(post->target.contains("appkey")) << "POST variables travel in the body";
    EXPECT_TRUE(post->contentType.startsWith("application/x-www-form-urlencoded"));
}

TEST_F(ContentServerTest, EveryValueIsPercentEncoded)
{
    // Holds characters that a sloppy encoder or decoder would change: "+" could turn into a space,
    // "&" and "=" could split the value, and "%41" could be decoded to "A".
    const QString tricky = QStringLiteral("a+b & c=d %41 perché €/?#");
    for (auto method : {HttpRequest::Method::Get, HttpRequest::Method::Post}) {
        // Empties the record so that the single request expected below belongs to this method.
        server->clearSeen();
        FormVars vars = base("item");
        vars.append(qMakePair(QStringLiteral("q"), tricky));
        vars.append(qMakePair(QStringLiteral("plus"), QStringLiteral("+")));
        HttpRequest r = method == HttpRequest::Method::Get ? HttpRequest::get(index(), vars) : HttpRequest::post(index(), vars);
        const HttpResponse a = fetch(r);
        EXPECT_TRUE(a.ok) << a.error.toStdString();
        ASSERT_EQ(server->seen().size(), 1);
        const auto& s = server->seen().front();
        EXPECT_EQ(s.var("q"), tricky);
        EXPECT_EQ(s.var("plus"), "+");
        // GET variables travel in the request target, POST variables in the body; the encoding has
        // to be the same in both.
        const QByteArray wire = method == HttpRequest::Method::Get ? s.target : s.body;
        // The start of the value, "a+b & c=d %41", traced: "+" is %2B, a space is %20 and not "+",
        // "&" is %26, "=" is %3D, and the percent sign itself becomes %25, giving %2541.
        EXPECT_TRUE(wire.contains("a%2Bb%20%26%20c%3Dd%20%2541")) << wire.toStdString();
        // The accented letter is sent as its two UTF-8 bytes, C3 and A9.
        EXPECT_TRUE(wire.contains("perch%C3%A9")) << wire.toStdString();
    }
}

TEST_F(ContentServerTest, RoutesByViewTaskAndIdMostSpecificFirst)
{
    // With the fixture's files, id 77 finds item.77.json, while 78 has no file of its own and
    // falls back to item.json. In the same way device-1 falls back to user.check.json. A
    // well-formed view without a file gives 404, a view that is no plain name gives 400.
    struct Case {
        FormVars extra;
        QString view;
        int status;
        QString contains;
    } cases[] = {
        {{{"id", "77"}}, "item", 200, "item 77"},
        {{{"id", "78"}}, "item", 200, "any item"},
        {{{"task", "check"}, {"id", "device-1"}}, "user", 200, "logged"},
        {{}, "nosuchview", 404, "no content"},
        {{{"id", "../config"}}, "item", 200, "any item"}, // an id that is no name is not used
        {{}, "../views/config", 400, "bad view"},
    };
    for (const auto& c : cases) {
        FormVars vars = base(c.view);
        vars += c.extra;
        const HttpResponse a = fetch(HttpRequest::get(index(), vars));
        EXPECT_EQ(a.status, c.status) << c.view.toStdString();
        EXPECT_TRUE(a.text().contains(c.contains)) << a.text().toStdString();
    }
}

TEST_F(ContentServerTest, WebPagesComeAsHtmlForTheirTemplate)
{
    // These views exist only as HTML. The second lies in a folder named after its component and
    // has no id in its name, so it answers for id 9 too.
    writeFile(dir.filePath("views/flyer.3.html"), "<title>Volantino 3</title>");
    writeFile(dir.filePath("views/com_k2/item.html"), "<title>Articolo</title>");
    // The template variable is what selects the HTML pages. Without it the flyer has no answer to
    // give, and com_k2 is not even a known component.
    const struct {
        FormVars vars;
        int status;
        const char* contains;
    } cases[] = {
        {{{"appkey", key}, {"option", "com_vennot"}, {"view", "flyer"}, {"id", "3"}, {"template", "vennot"}}, 200, "Volantino 3"},
        {{{"appkey", key}, {"option", "com_k2"}, {"view", "item"}, {"id", "9"}, {"template", "vennot"}}, 200, "Articolo"},
        {{{"appkey", key}, {"option", "com_vennot"}, {"view", "flyer"}, {"id", "3"}}, 404, "no content"},
        {{{"appkey", key}, {"option", "com_k2"}, {"view", "item"}, {"id", "9"}}, 404, "unknown component"},
    };
    for (const auto& c : cases) {
        const HttpResponse a = fetch(HttpRequest::get(index(), c.vars));
        EXPECT_EQ(a.status, c.status);
        EXPECT_TRUE(a.text().contains(QLatin1String(c.contains))) << a.text().toStdString();
    }
}

TEST_F(ContentServerTest, WrongAppKeyGetsAClearErrorAndNoLogLineCarriesSecrets)
{
    FormVars vars{{"appkey", "not-the-key"}, {"option", "com_vennot"}, {"view", "config"}};
    const HttpResponse wrong = fetch(HttpRequest::post(index(), vars));
    EXPECT_EQ(wrong.status, 403);
    // The transport turns the status into a short error text, while the server's own explanation
    // stays readable in the body.
    EXPECT_EQ(wrong.error, "HTTP 403");
    EXPECT_TRUE(wrong.text().contains("wrong app key"));

    // The same set of variables is sent once in a body and once in a query string, since the log
    // must hide them in both.
    FormVars check = base("user");
    check += FormVars{{"id", "0f8e2b7c-device"}, {"task", "check"}, {"password", "s3cret-pw"}, {"webtoken", "tok-123"},
                      {"username", "anna@example.it"}, {"token", "push-tok"}, {"serviceToken", "player-9"}};
    EXPECT_TRUE(fetch(HttpRequest::post(index(), check)).ok);
    // Also the secrets in a query string must stay out of the log.
    EXPECT_TRUE(fetch(HttpRequest::get(index(), check)).ok);
    // One log line for each request: the refused one, the POST and the GET.
    ASSERT_EQ(log.size(), 3);
    // as_const keeps the loop from detaching, and so copying, the Qt list.
    for (const QString& line : std::as_const(log)) {
        for (const char* secret : {"not-the-key", "s3cret-pw", "tok-123", "anna@example.it",
                                   "push-tok", "player-9", "0f8e2b7c-device"})
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
        // The valid key must stay out of the log just like the wrong one tried first.
        EXPECT_FALSE(line.contains(key)) << line.toStdString();
    }
    // Only the id is masked for this view; the view and the task stay readable, so the line still
    // tells what was asked.
    EXPECT_TRUE(log[1].contains("view=user task=check id=[redacted]")) << log[1].toStdString();
    // A scanned code names the answer's file, not the log line.
    writeFile(dir.filePath("views/services.barcode.8001234567897.json"), R"({"title":"x","message":"y"})");
    // The code takes the place an id would have in the file name: services, barcode, then the
    // scanned number.
    FormVars lookup = base("services");
    lookup += FormVars{{"task", "barcode"}, {"code", "8001234567897"}};
    EXPECT_TRUE(fetch(HttpRequest::get(index(), lookup)).text().contains("\"title\""));
    EXPECT_FALSE(log.last().contains("8001234567897")) << log.last().toStdString();
    // Other ids are content, and stay readable.
    FormVars item = base("item");
    item += FormVars{{"id", "77"}};
    EXPECT_TRUE(fetch(HttpRequest::get(index(), item)).ok);
    EXPECT_TRUE(log.last().contains("id=77")) << log.last().toStdString();
}

TEST_F(ContentServerTest, LogLinesStayOnePlainLine)
{
    // C1 controls (NEL), the line and paragraph separators and C0 controls in a path.
    fetch(HttpRequest::get(QUrl(server->baseUrl().toString() + "images/a%C2%85b%E2%80%A8c%E2%80%A9d%0Ae%C2%9Bf.png")));
    // The path holds five such characters, between the letters a to f. Each becomes a single "?",
    // although some take two or three bytes in UTF-8, so the replacement works on characters and
    // not on bytes.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().contains("a?b?c?d?e?f.png")) << log.last().toStdString();
}

TEST_F(ContentServerTest, ALinkIntoTheAnswersFolderDoesNotPassTheAppKey)
{
    // A link to the whole folder, and below it a link to one file inside it; both would offer the
    // answers under a path that asks for no key.
    ASSERT_TRUE(QFile::link(dir.filePath("views"), dir.filePath("pub")));
    // The folder has to exist before a link can be placed in it.
    QDir().mkpath(dir.filePath("images"));
    ASSERT_TRUE(QFile::link(dir.filePath("views/config.json"), dir.filePath("images/cfg.json")));
    // The refusal is a plain 404, the same status a missing file gives.
    EXPECT_EQ(fetch(HttpRequest::get(server->baseUrl().resolved(QUrl("pub/config.json")))).status, 404);
    EXPECT_EQ(fetch(HttpRequest::get(server->baseUrl().resolved(QUrl("images/cfg.json")))).status, 404);
    // Through index.php with the key it is served.
    EXPECT_TRUE(fetch(HttpRequest::post(index(), base("config"))).ok);
}

// A raw client of the server: writes what it is given, keeps what comes back.
struct RawClient {
    QTcpSocket socket;
    QByteArray received;
    explicit RawClient(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        // Only starts connecting. Users of this client wait for the connected state before they
        // write.
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // An unconnected socket means a closed one only because the tests have first seen it
    // connected.
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
};

// A half-sent request gets its 408; a connection that sent nothing (a client's spare) is
// only closed, since a 408 on it would be taken for the answer to the next request sent on it.
TEST(ContentServerLimits, AnIdleConnectionIsClosedAfterTheTimeOutWithA408OnlyForAHalfSentRequest)
{
    // The first text stops before the blank line that would end the header, so the request has
    // begun but is not complete. The second sends nothing at all.
    const struct {
        const char* sent;
        const char* answer;
    } cases[] = {
        {"GET /index.php HTTP/1.1\r\nHost: 127.0.0.1\r\n", "HTTP/1.1 408"}, // and then nothing
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        QTemporaryDir dir;
        // The server reads the time through a reference to this variable, so changing it ages the
        // connection without waiting.
        qint64 now = 0;
        ContentServer::Options o;
        o.contentDir = dir.path();
        o.idleTimeoutMs = 10000;
        o.clock = [&] { return now; };
        ContentServer server(o);
        server.setLogSink([](const QString&) {});
        ASSERT_TRUE(server.start());

        RawClient client(server.port());
        ASSERT_TRUE(spinUntil([&] { return client.socket.state() == QAbstractSocket::ConnectedState; }));
        // The client may count as connected before the server has accepted, so both sides are
        // waited for.
        ASSERT_TRUE(spinUntil([&] { return server.pendingConnections() == 1; }));
        client.socket.write(c.sent);
        // The half-sent request counts as begun, the silent connection does not. Waiting for that
        // count makes sure the bytes have arrived before the clock moves; for the silent case it
        // holds at once.
        const int begun = *c.sent ? 1 : 0;
        ASSERT_TRUE(spinUntil([&] { return server.requestsBegun() == begun; }));
        now = 9000;
        server.sweepIdle();
        EXPECT_EQ(server.pendingConnections(), 1) << "still within its time";
        // One millisecond past the limit of 10000, where 9000 was still within it. The sweep is
        // called directly, so no timer is involved.
        now = 10001;
        server.sweepIdle();
        EXPECT_EQ(server.pendingConnections(), 0);
        // The server drops the connection from its count at once, but the client learns of it only
        // through the event loop.
        ASSERT_TRUE(spinUntil([&] { return client.closed(); }));
        // The empty case needs its own check, since any received text starts with an empty string.
        if (*c.answer)
            EXPECT_TRUE(client.received.startsWith(c.answer)) << client.received.constData();
        else
            EXPECT_TRUE(client.received.isEmpty()) << client.received.constData();
    }
}

TEST(ContentServerLimits, TheHeaderLimitHoldsForAHeaderThatCameWhole)
{
    QTemporaryDir dir;
    ContentServer::Options o;
    o.contentDir = dir.path();
    // With the request line and the field name a filler of 900 gives a header of about 930 bytes,
    // under the limit; one of 2000 goes well over it.
    o.maxHeaderBytes = 1024;
    ContentServer server(o);
    server.setLogSink([](const QString&) {});
    ASSERT_TRUE(server.start());
    for (const int filler : {900, 2000}) {
        RawClient client(server.port());
        ASSERT_TRUE(spinUntil([&] { return client.socket.state() == QAbstractSocket::ConnectedState; }));
        // The blank line that ends the header is sent in the same write, so the limit has to be
        // checked even when the header is already complete on arrival.
        client.socket.write("GET / HTTP/1.1\r\nX-Filler: " + QByteArray(filler, 'a') + "\r\n\r\n");
        // The server closes the connection after either answer, so by then everything it sent has
        // been received.
        ASSERT_TRUE(spinUntil([&] { return client.closed(); }));
        EXPECT_TRUE(client.received.startsWith(filler < 1000 ? "HTTP/1.1 200" : "HTTP/1.1 431"))
            << filler << ": " << client.received.left(40).constData();
    }
}

TEST_F(ContentServerTest, FailuresReachTheCallerWithAReason)
{
    // Three ways to fail: a bare pattern answers with status 500, "broken:" cuts the body short
    // and "close:" ends the connection without an answer.
    ContentServer::FailRule r500, broken, closed;
    ASSERT_TRUE(ContentServer::parseFailRule("view=config", &r500));
    ASSERT_TRUE(ContentServer::parseFailRule("broken:view=language", &broken));
    ASSERT_TRUE(ContentServer::parseFailRule("close:view=item", &closed));
    // The open bracket makes the pattern invalid, so the rule is refused; no result is needed for
    // that.
    EXPECT_FALSE(ContentServer::parseFailRule("close:(", nullptr));
    server->setFailRules({r500, broken, closed});

    const HttpResponse a = fetch(HttpRequest::post(index(), base("config")));
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(a.error, "HTTP 500");
    const HttpResponse b = fetch(HttpRequest::get(index(), base("language")));
    EXPECT_FALSE(b.ok) << "half a body is no answer";
    EXPECT_FALSE(b.error.isEmpty());
    const HttpResponse c = fetch(HttpRequest::get(index(), base("item")));
    EXPECT_FALSE(c.ok);
    // The exact wording is not fixed here, only that the caller is given a reason.
    EXPECT_FALSE(c.error.isEmpty());

    // A refused connection: a port nobody listens on.
    QTcpServer probe;
    // Port 0 lets the system pick a free port, and closing the probe leaves it without a listener.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 freePort = probe.serverPort();
    probe.close();
    const HttpResponse d = fetch(HttpRequest::get(QUrl(QStringLiteral("http://127.0.0.1:%1/index.php").arg(freePort))));
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, "connection refused");

    // The transport refuses a scheme that is not HTTP and reports it as an address error.
    const HttpResponse e = fetch(HttpRequest::get(QUrl(QStringLiteral("ftp://127.0.0.1/x"))));
    EXPECT_EQ(e.error, "invalid address");

    // A counted rule fails only the first N of its requests; then they are answered.
    ContentServer::FailRule twice;
    // The number before the star is the count and the rest is an ordinary rule: here, close the
    // first two requests for the item view.
    ASSERT_TRUE(ContentServer::parseFailRule("2*close:view=item", &twice));
    EXPECT_EQ(twice.mode, ContentServer::FailMode::Close);
    // Setting rules replaces the earlier ones. If the uncounted rule for the item view were still
    // active, the third request would fail too.
    server->setFailRules({twice});
    QList<bool> ok;
    for (int i = 0; i < 3; ++i)
        ok << fetch(HttpRequest::get(index(), base("item"))).ok;
    EXPECT_EQ(ok, (QList<bool>{false, false, true}));
}

TEST_F(ContentServerTest, SlowAnswerTimesOut)
{
    server->setDelayMs(3000);
    HttpRequest r = HttpRequest::get(index(), base("config"));
    // 150 ms against a delay of 3000, so the client gives up long before the server would answer.
    r.timeoutMs = 150;
    const HttpResponse a = fetch(r);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, "timeout");
    // A request that timed out must not go on counting as under way.
    EXPECT_EQ(http.inFlight(), 0);
}

TEST_F(ContentServerTest, ImagesAreServedOrGeneratedFromTheirPath)
{
    QImage red(4, 2, QImage::Format_RGB32);
    // PNG is lossless, so the exact red can be expected back below.
    red.fill(Qt::red);
    QDir().mkpath(dir.filePath("images/banners"));
    ASSERT_TRUE(red.save(dir.filePath("images/banners/red.png")));

    const QString icon = QStringLiteral("images/icons/page_preloader.png");
    // No such file was written, so the server makes a picture of 64 by 64 in a colour derived from
    // the path. The same path gives the same colour, which lets the test work it out
    // independently.
    const HttpResponse gen = fetch(HttpRequest::get(server->baseUrl().resolved(QUrl(icon))));
    ASSERT_TRUE(gen.ok);
    const QImage g = QImage::fromData(gen.body);
    EXPECT_EQ(g.size(), QSize(64, 64));
    EXPECT_EQ(g.pixelColor(10, 10), ContentServer::generatedColour(icon));
    EXPECT_NE(ContentServer::generatedColour(icon), ContentServer::generatedColour("images/icons/other.png"));

    // A size at the end of the file name, here 400x200, sets the size of the generated picture.
    const HttpResponse sized = fetch(HttpRequest::get(server->baseUrl().resolved(QUrl("images/slides/slide1-400x200.jpg"))));
    EXPECT_EQ(QImage::fromData(sized.body).size(), QSize(400, 200));

    // A file that exists is served as it is, in place of a generated picture.
    const HttpResponse file = fetch(HttpRequest::get(server->baseUrl().resolved(QUrl("images/banners/red.png"))));
    EXPECT_EQ(QImage::fromData(file.body).pixelColor(0, 0), QColor(Qt::red));

    // The answers folder and anything outside the content folder stay closed.
    EXPECT_EQ(fetch(HttpRequest::get(server->baseUrl().resolved(QUrl("views/config.json")))).status, 404);
    // The address is built by appending text, because resolving it would remove the ".." before it
    // was sent. The next request hides its dots as %2e for the same purpose.
    EXPECT_EQ(fetch(HttpRequest::get(QUrl(server->baseUrl().toString() + "images/../views/config.json"))).status, 404);
    EXPECT_EQ(fetch(HttpRequest::get(QUrl(server->baseUrl().toString() + "%2e%2e/%2e%2e/etc/passwd"))).status, 404);
    // Only image names are generated; a missing file of another type is simply not found.
    EXPECT_EQ(fetch(HttpRequest::get(server->baseUrl().resolved(QUrl("images/notes.txt")))).status, 404);
}

// The executable against the demo content: a free port printed on stdout.
TEST(ContentServerBinary, ServesTheDemoContentOnAFreePort)
{
    const QString exe = QStringLiteral(SELVOR_BINARY_DIR "/apps/selvor-content-server/selvor-content-server");
    // The executable is a separate build target, so its absence skips the test instead of failing
    // it.
    if (!QFileInfo::exists(exe))
        GTEST_SKIP() << "server binary not built";
    QProcess proc;
    // Port 0 asks for a free port, so the test must learn the real one from the address the
    // program prints.
    proc.start(exe, {"--port", "0", "--content", QStringLiteral(SELVOR_SOURCE_DIR "/demo/content")});
    ASSERT_TRUE(proc.waitForStarted());
    QByteArray line;
    ASSERT_TRUE(spinUntil([&] {
        // Output can come in pieces, so it is collected until the line is complete.
        line += proc.readAllStandardOutput();
        return line.contains('\n');
    })) << proc.readAllStandardError().toStdString();
    const QUrl base(QString::fromUtf8(line.trimmed()));
    ASSERT_TRUE(base.isValid());
    EXPECT_EQ(base.host(), "127.0.0.1");
    EXPECT_GT(base.port(), 0);

    // This test has no fixture, so it brings its own transport and repeats the wait for the
    // answer.
    QtHttpTransport http;
    const FormVars vars{{"appkey", QString(AppConstants::DEFAULT_APP_KEY)}, {"option", "com_vennot"},
                        {"os", "Android"}, {"view", "config"}, {"version", "4.0.105"}};
    HttpResponse a;
    bool done = false;
    http.send(HttpRequest::post(base.resolved(QUrl("index.php")), vars), [&](const HttpResponse& r) {
        a = r;
        done = true;
    });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_TRUE(a.ok) << a.error.toStdString();
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(a.body, &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << err.errorString().toStdString();
    EXPECT_TRUE(doc["params"].isObject());
    proc.terminate();
    // The process gets up to three seconds to end before its error output, which holds the log, is
    // read.
    proc.waitForFinished(3000);
    const QByteArray errText = proc.readAllStandardError();
    // The key is given with its length, so the search does not depend on a terminating zero. The
    // check below shows that the request was logged, so a missing key is not just an empty log.
    EXPECT_FALSE(errText.contains(QByteArray(AppConstants::DEFAULT_APP_KEY.data(), AppConstants::DEFAULT_APP_KEY.size())));
    EXPECT_TRUE(errText.contains("view=config")) << errText.toStdString();
}

} // namespace

namespace {

TEST_F(ContentServerTest, ItemListsComePageByPageOrWholeByDistance)
{
    // The three items share one longitude, so their distance from a point on it depends on the
    // latitude alone.
    QJsonArray items;
    const double lats[] = {44.60, 44.50, 44.40};
    for (int i = 0; i < 3; ++i)
        items.append(QJsonObject{{"id", QString::number(i)}, {"latitude", lats[i]}, {"longitude", 11.34}});
    // The file holds the whole list; cutting it into pages and sorting it is the server's work.
    const QJsonObject whole{{"categories", QJsonArray{QJsonObject{{"id", "5"}}}}, {"children", QJsonArray()},
                            {"inrowads", QJsonArray()}, {"items", items}};
    writeFile(dir.filePath("views/itemlist.5.json"), QJsonDocument(whole).toJson());
    // Adds paging or position variables to the request for list 5 and returns the parsed answer.
    const auto list = [this](const FormVars& extra) {
        FormVars vars = base("itemlist");
        vars.push_back({"id", "5"});
        vars.append(extra);
        const HttpResponse r = fetch(HttpRequest::get(index(), vars));
        EXPECT_TRUE(r.ok);
        return QJsonDocument::fromJson(r.body).object();
    };
    const auto ids = [](const QJsonObject& answer) {
        QStringList out;
        for (const QJsonValue& v : answer.value("items").toArray())
            out << v.toObject().value("id").toString();
        return out;
    };
    // The start is an offset counted from 0: 0 with a limit of 2 gives items 0 and 1, while 2
    // leaves only item 2.
    const QJsonObject first = list({{"start", "0"}, {"limit", "2"}});
    EXPECT_EQ(ids(first), (QStringList{"0", "1"}));
    EXPECT_TRUE(first.contains("categories"));
    const QJsonObject second = list({{"start", "2"}, {"limit", "2"}});
    EXPECT_EQ(ids(second), (QStringList{"2"}));
    EXPECT_FALSE(second.contains("categories")) << "the first page alone carries the categories";
    // A start beyond the end is no error: the answer is still a success, with an empty list.
    EXPECT_EQ(ids(list({{"start", "9"}, {"limit", "2"}})), QStringList());

    // From latitude 44.41 the items lie 0.01, 0.09 and 0.19 degrees away, which gives the order 2,
    // 1, 0. No start or limit is sent, so the whole list comes back.
    const QJsonObject near = list({{"geoOn", "distance,44.41,11.34"}});
    EXPECT_EQ(ids(near), (QStringList{"2", "1", "0"}));
    // 0.01 degrees of latitude is about 1.1 km; the server adds the distance to the item as
    // ready-made text.
    EXPECT_EQ(near.value("items").toArray().first().toObject().value("distance").toString(), "1.1 km");
}

} // namespace
