// The app as a user starts it: the content server and `selvor --headless` as
// separate processes on loopback, checked through the app's trace.
#include "AppProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ChainRunTest, ReachesTheConfigurationAndThenTheMainScreen)
{
    ContentServerProcess server;
    ASSERT_TRUE(server.start()) << "the content server did not start";
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());

    const AppRun conf = runApp(server.url, data.path(), {"--exit-on", "Conf_init_completed"});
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
    const AppRun home = runApp(server.url, data.path(), {"--exit-on", "MainScreen_Entered"});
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
    QStringList chainSeen; // each the first time (the home screen checks the network again)
    for (const QString& e : home.events())
        if (chain.contains(e) && !chainSeen.contains(e))
            chainSeen << e;
    EXPECT_EQ(chainSeen, chain);
    const QList<QJsonObject> screens = home.ofKind("screen");
    ASSERT_FALSE(screens.isEmpty());
    EXPECT_EQ(screens.front().value("change").toString(), "requested");
    EXPECT_EQ(screens.front().value("name").toString(), "Home||Selvor");
    EXPECT_TRUE(screens.front().value("isMain").toBool());
    const auto timeOf = [&](const QString& event) {
        for (const QJsonObject& l : home.ofKind("event"))
            if (l.value("name").toString() == event)
                return l.value("t").toDouble();
        return -1.0;
    };
    EXPECT_GE(timeOf("On_Messages_Init_completed") - timeOf("Firebase_init_completed"), 2000)
        << "the splash fades out over two seconds";
}

// A tapped push and a scanned barcode, fed from the command line: the push opens its
// notification screen over the consent question as the home screen comes in; the scan
// waits until no alert is up, then its lookup goes out with the code and its symbology
// and its notice shows as an alert.
TEST(ChainRunTest, ATappedPushAndAScannedImageOpenTheirScreens)
{
    ContentServerProcess server;
    ASSERT_TRUE(server.start()) << "the content server did not start";
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString steps = QDir(data.path()).filePath("steps.jsonl");
    {
        QFile f(steps);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"step":"wait","screen":"Volantino della settimana"}
{"step":"back"}
{"step":"wait","event":"exitComplete"}
{"step":"wait","until":"settled"}
{"step":"alert","option":1}
{"step":"wait","screen":"Prodotto non in assortimento"}
)");
    }
    const QString demo = QStringLiteral(SELVOR_SOURCE_DIR "/demo/");
    const AppRun run = runApp(server.url, data.path(),
                              {"--scan-image", demo + "codes/ean13-notice.png", "--push-tap", demo + "push/offer.json",
                               "--steps", steps});
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();

    // The lookup comes after the consent answer.
    QStringList requests;
    for (const QJsonObject& r : run.ofKind("request")) {
        QStringList vars;
        for (const QJsonValue& v : r.value("vars").toArray())
            vars << v.toArray().at(0).toString() + "=" + v.toArray().at(1).toString();
        if (vars.contains("view=gdpr"))
            requests << "gdpr";
        if (vars.contains("task=barcode"))
            requests << "barcode " + vars.filter(QRegularExpression("^(code|sym)=")).join(" ");
    }
    // The scanned code goes to the server, not into the trace.
    EXPECT_EQ(requests, (QStringList{"gdpr", "barcode code=[redacted] sym=13"})) << run.output.toStdString();
    QStringList entered;
    for (const QJsonObject& l : run.ofKind("screen"))
        if (l.value("change").toString() == "entered")
            entered << l.value("targetView").toString() + ":" + l.value("title").toString();
    EXPECT_EQ(entered, (QStringList{"screen:Home||Selvor", "alert:La tua privacy", "notification:Volantino della settimana",
                                    "alert:Prodotto non in assortimento"}))
        << entered.join(", ").toStdString();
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
