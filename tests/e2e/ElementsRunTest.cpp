// The demo's element screens through the real app and content server, on an iOS
// tablet (no back key): taps on a box and on a large row of the home open their
// screens, each screen's back button brings the home back.
#include "AppProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ElementsRunTest, TapsOnHomeElementsOpenTheirScreens)
{
    ContentServerProcess server;
    ASSERT_TRUE(server.start()) << "the content server did not start";
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const AppRun run = runApp(server.url, data.path(),
                              {"--device", "ios-tablet", "--steps",
                               QStringLiteral(SELVOR_SOURCE_DIR "/demo/steps/elements.jsonl"), "--screenshot-dir",
                               QDir(data.path()).filePath("shots")},
                              60000);
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    const QList<QJsonObject> end = run.ofKind("steps");
    ASSERT_EQ(end.size(), 1) << run.output.toStdString();
    EXPECT_EQ(end.front().value("exitCode").toInt(), 0) << end.front().value("why").toString().toStdString();

    // After each press, the linked screen is asked for and entered.
    QStringList seen;
    QString pressed;
    for (const QJsonObject& l : run.trace) {
        const QString kind = l.value("kind").toString();
        if (kind == "step" && l.value("step").toString() == "press")
            pressed = l.value("target").toString().section('.', 2, 2);
        else if (kind == "screen" && l.value("change").toString() == "entered" && !pressed.isEmpty())
            seen << pressed + " -> " + l.value("targetViewId").toString();
        if (kind == "screen" && l.value("change").toString() == "entered")
            pressed.clear();
    }
    EXPECT_EQ(seen, (QStringList{"element-102 -> 21", "element-103 -> 22", "element-100 -> 20"}))
        << seen.join(", ").toStdString();
    EXPECT_TRUE(run.output.contains("skipped: no view \"textualRow\""))
        << "an element type without a view yet says so";
}
