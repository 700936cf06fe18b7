// The settings screen through the real app and content server: each switch tapped,
// the app started again on the same data folder with the stored switches as they were
// left; and a switch whose app is killed right after the tap.
#include "AppProcess.h"

#include "platform/SettingsStore.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QStringList kLocation{"--location", QStringLiteral(SELVOR_SOURCE_DIR "/demo/location/bologna-walk.nmea"),
                            "--location-permission", "granted"};

// The values a "settings" trace line should hold. The four switches under others share one value
// because they start alike and are each flipped once, while keepMeLogged starts the other way
// round: flags(false, true) before the taps becomes flags(true, false) after them.
QJsonObject flags(bool keepMeLogged, bool others)
{
    return {{"keepMeLogged", keepMeLogged}, {"vibrationEnabled", others}, {"audioEnabled", others},
            {"messageEnabled", others},     {"geoEnabled", others}};
}

} // namespace

TEST(SettingsRunTest, SwitchedSettingsHoldAcrossARestart)
{
    const auto steps = runDemoSteps("android-phone", "settings.jsonl", kLocation, 120000);
    ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
    const AppRun& run = steps->run;

    // What each start read back from the store.
    QList<QJsonObject> read;
    // Taken by value, since the loop strips the keys that belong to the trace line itself. What
    // remains is compared as a whole object, so a missing or additional setting fails as much as a
    // wrong value.
    for (QJsonObject l : run.ofKind("settings")) {
        for (const char* key : {"kind", "t", "time", "wall"})
            l.remove(QLatin1String(key));
        read << l;
    }
    // Stops here on any other count, as read[0] and read[1] below would be out of range.
    ASSERT_EQ(read.size(), 2) << "started twice";
    EXPECT_EQ(read[0], flags(false, true)) << "the first run's defaults";
    EXPECT_EQ(read[1], flags(true, false)) << "each switch as the first run left it";

    QStringList consent;
    for (const QJsonObject& r : run.ofKind("request"))
        if (requestVar(r, "view") == "gdpr")
            consent << requestVar(r, "action");
    EXPECT_TRUE(consent.contains("declined")) << consent.join(", ").toStdString();
    EXPECT_FALSE(run.output.contains("skipped")) << "every element of the screen has its view";
    // The number is part of the name, so a count that began again at the restart would fail here
    // too.
    EXPECT_TRUE(QFile::exists(steps->shots() + "/0008-settings-end.png")) << "the pictures go on after the restart";
}

TEST(SettingsRunTest, ASwitchHoldsWhenTheAppIsKilledRightAfterTheTap)
{
    ContentServerProcess server;
    ASSERT_TRUE(server.start());
    QTemporaryDir data;
    const QString stepsPath = data.filePath("kill.jsonl");
    {
        // The inner block closes the file, which flushes the script to disk before the app is
        // started on it.
        QFile f(stepsPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The last step keeps the app running long after the tap, and its 60000 is the mark the
        // loop below looks for in the trace.
        f.write(R"({"step":"wait","event":"MainScreen_Entered"}
{"step":"wait","until":"settled"}
{"step":"alert","option":1,"ifShown":true}
{"step":"wait","until":"settled"}
{"step":"open","screen":{"name":"Impostazioni","targetView":"screen","targetViewId":"30","preset":"7"}}
{"step":"wait","screen":"Impostazioni"}
{"step":"wait","until":"settled"}
{"step":"press","target":"gestureContainer.contentContainer.element-653.switchBTN"}
{"step":"wait","ms":60000,"timeout":70000}
)");
    }
    const QString tracePath = data.filePath("trace.jsonl");
    QProcess app;
    app.setProgram(kBin + "/selvor/selvor");
    app.setArguments({"--headless", "--server", server.url, "--data-dir", data.path(), "--trace", tracePath, "--steps",
                      stepsPath});
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start();
    ASSERT_TRUE(app.waitForStarted(5000));

    // The line of the step after the tap: the tap is over.
    QElapsedTimer waited;
    waited.start();
    bool tapped = false;
    // The trace is opened afresh each round because the app is still writing it. The loop also
    // ends after 60 seconds or when the app stops by itself, and then tapped stays false.
    while (!tapped && waited.elapsed() < 60000 && app.state() == QProcess::Running) {
        QFile f(tracePath);
        if (f.open(QIODevice::ReadOnly))
            tapped = f.readAll().contains(R"("ms":60000)");
        if (!tapped)
            app.waitForReadyRead(20); // the app's output, or a short pause
        app.readAll();
    }
    ASSERT_TRUE(tapped) << "the tap never came";
    ::kill(pid_t(app.processId()), SIGKILL);
    // SIGKILL can't be caught, so no shutdown code of the app gets to save anything: what the
    // store holds below was written before the kill.
    ASSERT_TRUE(app.waitForFinished(5000));
    // QProcess reports death by a signal as CrashExit; a normal exit here would mean the app had
    // ended before the kill.
    EXPECT_EQ(app.exitStatus(), QProcess::CrashExit);

    const SettingsStore stored(data.path());
    EXPECT_EQ(stored.boolean("vibrationEnabled"), false) << "written and saved at the tap";
    // The switch that wasn't tapped keeps its value, so the tap changed its own setting and not
    // this one.
    EXPECT_EQ(stored.boolean("audioEnabled"), true);
}
