// The app as a user starts it: the content server and `selvor --headless` as
// separate processes on loopback, checked through the app's trace.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kBin = QStringLiteral(SELVOR_BINARY_DIR "/apps");

struct ContentServerProcess {
    QProcess process;
    QString url;

    bool start(const QStringList& extra = {})
    {
        process.setProgram(kBin + QStringLiteral("/selvor-content-server/selvor-content-server"));
        process.setArguments(QStringList{"--port", "0", "--content", QStringLiteral(SELVOR_SOURCE_DIR "/demo/content")} +
                             extra);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        // The first line on stdout is the base URL.
        while (!process.canReadLine())
            if (!process.waitForReadyRead(5000))
                return false;
        url = QString::fromUtf8(process.readLine()).trimmed();
        return url.startsWith(QLatin1String("http://127.0.0.1:"));
    }
    ~ContentServerProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000))
                process.kill();
            process.waitForFinished(3000);
        }
    }
};

struct AppRun {
    int exitCode = -1;
    bool finished = false;
    QList<QJsonObject> trace;
    QByteArray output;

    QStringList events() const
    {
        QStringList out;
        for (const QJsonObject& l : trace)
            if (l.value("kind").toString() == "event")
                out << l.value("name").toString();
        return out;
    }
    QList<QJsonObject> ofKind(const QString& kind) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& l : trace)
            if (l.value("kind").toString() == kind)
                out << l;
        return out;
    }
};

AppRun runApp(const QString& server, const QString& dataDir, const QString& exitOn, int timeoutMs = 30000)
{
    AppRun r;
    const QString tracePath = QDir(dataDir).filePath(QStringLiteral("trace.jsonl"));
    QFile::remove(tracePath);
    QProcess app;
    app.setProgram(kBin + QStringLiteral("/selvor/selvor"));
    app.setArguments({"--headless", "--server", server, "--data-dir", dataDir, "--trace", tracePath, "--exit-on",
                      exitOn});
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start();
    r.finished = app.waitForStarted(5000) && app.waitForFinished(timeoutMs);
    if (!r.finished) {
        app.kill();
        app.waitForFinished(3000);
    }
    r.exitCode = app.exitCode();
    r.output = app.readAll();
    QFile f(tracePath);
    if (f.open(QIODevice::ReadOnly))
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (!line.isEmpty())
                r.trace << QJsonDocument::fromJson(line).object();
        }
    return r;
}

TEST(ChainRunTest, ReachesTheConfigurationAndThenTheMainScreen)
{
    ContentServerProcess server;
    ASSERT_TRUE(server.start()) << "the content server did not start";
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());

    const AppRun conf = runApp(server.url, data.path(), QStringLiteral("Conf_init_completed"));
    ASSERT_TRUE(conf.finished) << conf.output.toStdString();
    EXPECT_EQ(conf.exitCode, 0) << conf.output.toStdString();
    const QStringList firstSix = {"StgLoad", "DevLoad", "Defaults_init_completed", "Conn_init_completed",
                                  "Conn_Available", "Conf_init_completed"};
    EXPECT_EQ(conf.events().mid(0, 6), firstSix);
    EXPECT_FALSE(conf.events().contains("MainScreen_Entered")) << "it quits right after the named event";

    // The start registration, then the three configuration requests, each answered.
    const QList<QJsonObject> requests = conf.ofKind("request");
    ASSERT_EQ(requests.size(), 4);
    const auto var = [](const QJsonObject& request, const QString& name) {
        for (const QJsonValue& v : request.value("vars").toArray())
            if (v.toArray().at(0).toString() == name)
                return v.toArray().at(1).toString();
        return QString();
    };
    EXPECT_EQ(var(requests[0], "view"), "device");
    EXPECT_EQ(var(requests[1], "view"), "config");
    EXPECT_EQ(requests[1].value("method").toString(), "POST");
    EXPECT_EQ(var(requests[2], "view"), "language");
    EXPECT_EQ(requests[2].value("method").toString(), "GET");
    EXPECT_TRUE(requests[3].value("url").toString().endsWith("/components/com_vennot/assets/css/app_text.css"));
    for (const QJsonObject& r : requests)
        EXPECT_TRUE(r.value("url").toString().startsWith(server.url));
    for (const QJsonObject& a : conf.ofKind("answer"))
        EXPECT_TRUE(a.value("ok").toBool()) << QJsonDocument(a).toJson().toStdString();
    EXPECT_EQ(var(requests[1], "appkey"), "[redacted]");
    // Headless, the stage is drawn as a window would draw it (the trace notes the
    // first frame), and every line has its wall time for timing from outside
    // (scripts/bench-startup).
    EXPECT_EQ(conf.ofKind("frame").size(), 1u);
    for (const QJsonObject& l : conf.trace)
        EXPECT_GT(l.value("wall").toDouble(), 1.7e9);

    // The second start: the same version, the stored settings are read back.
    const AppRun home = runApp(server.url, data.path(), QStringLiteral("MainScreen_Entered"));
    ASSERT_TRUE(home.finished) << home.output.toStdString();
    EXPECT_EQ(home.exitCode, 0) << home.output.toStdString();
    const QStringList chain = {"StgLoad",
                               "DevLoad",
                               "Defaults_init_completed",
                               "Conn_init_completed",
                               "Conn_Available",
                               "Conf_init_completed",
                               "Firebase_init_completed",
                               "On_Messages_Init_completed",
                               "userChecked",
                               "MainScreen_Entered"};
    QStringList chainSeen;
    for (const QString& e : home.events())
        if (chain.contains(e))
            chainSeen << e;
    EXPECT_EQ(chainSeen, chain);
    const QList<QJsonObject> screens = home.ofKind("screen");
    ASSERT_FALSE(screens.isEmpty());
    EXPECT_EQ(screens.front().value("change").toString(), "entered");
    EXPECT_EQ(screens.front().value("name").toString(), "Home||Selvor");
    const auto timeOf = [&](const QString& event) {
        for (const QJsonObject& l : home.ofKind("event"))
            if (l.value("name").toString() == event)
                return l.value("t").toDouble();
        return -1.0;
    };
    EXPECT_GE(timeOf("On_Messages_Init_completed") - timeOf("Firebase_init_completed"), 2000)
        << "the splash fades out over two seconds";
}

TEST(ChainRunTest, BadServerAddressIsRefused)
{
    QTemporaryDir data;
    QProcess app;
    app.start(kBin + QStringLiteral("/selvor/selvor"),
              {"--headless", "--server", "http://example.com/", "--data-dir", data.path()});
    ASSERT_TRUE(app.waitForFinished(15000));
    EXPECT_EQ(app.exitCode(), 2);
    EXPECT_TRUE(app.readAllStandardError().contains("https"));
}

} // namespace
