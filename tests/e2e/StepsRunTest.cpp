// The demo tour through the real app and content server: home, a screen that enters
// with its tween, back with the back key, the same screen again from the cache, and a
// long page moved by swipes.
#include "AppProcess.h"

#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString var(const QJsonObject& request, const QString& name)
{
    for (const QJsonValue& v : request.value("vars").toArray())
        if (v.toArray().at(0).toString() == name)
            return v.toArray().at(1).toString();
    return {};
}

TEST(StepsRunTest, HomeScreenBackWithTheCachedScreenAndALongPageScrolled)
{
    ContentServerProcess server;
    ASSERT_TRUE(server.start()) << "the content server did not start";
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString shots = QDir(data.path()).filePath("shots");
    const AppRun run = runApp(server.url, data.path(),
                              {"--steps", QStringLiteral(SELVOR_SOURCE_DIR "/demo/steps/tour.jsonl"),
                               "--screenshot-dir", shots},
                              60000);
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QList<QJsonObject> end = run.ofKind("steps");
    ASSERT_EQ(end.size(), 1) << run.output.toStdString();
    EXPECT_EQ(end.front().value("exitCode").toInt(), 0) << end.front().value("why").toString().toStdString();

    // One home request, one request for the screen: the second visit comes from the cache.
    QList<QJsonObject> screenRequests;
    for (const QJsonObject& r : run.ofKind("request"))
        if (var(r, "view") == "screen")
            screenRequests << r;
    ASSERT_EQ(screenRequests.size(), 2);
    EXPECT_EQ(var(screenRequests[0], "task"), "home");
    EXPECT_EQ(var(screenRequests[0], "option"), "com_vennot");
    EXPECT_EQ(var(screenRequests[0], "vs"), "4.0.105");
    EXPECT_FALSE(var(screenRequests[0], "l").isEmpty());
    EXPECT_EQ(var(screenRequests[1], "id"), "20");

    // The screen's life in the trace: built, entering with its tween, entered, left,
    // then reused from the cache and left again.
    QStringList offerte;
    QString name;
    for (const QJsonObject& l : run.ofKind("screen")) {
        if (l.value("targetViewId").toString() != "20")
            continue;
        name = l.value("change").toString() == "built" ? l.value("name").toString() : name;
        QString line = l.value("change").toString();
        if (line == "entering")
            line += l.value("cached").toBool() ? " cached" : QStringLiteral(" %1 s").arg(l.value("seconds").toDouble());
        offerte << line;
    }
    EXPECT_EQ(offerte, (QStringList{"requested", "built", "entering 0.35 s", "entered", "answer", "leaving", "left",
                                    "requested", "cached", "entering cached", "entered", "leaving", "left"}))
        << offerte.join(", ").toStdString();
    EXPECT_TRUE(name.startsWith("1-"));

    EXPECT_GE(QDir(shots).entryList({"*.png"}).size(), 5);

    // The long page: the swipes move it, it glides on after the release, springs back
    // from past its end, and a fling down brings it back to its top exactly.
    const auto shot = [&](const char* label) {
        const QStringList found = QDir(shots).entryList({QStringLiteral("*-%1.png").arg(label)});
        return found.isEmpty() ? QImage() : QImage(QDir(shots).filePath(found.front()));
    };
    const QImage top = shot("notice-top"), gliding = shot("notice-gliding"), rest = shot("notice-at-rest"),
                 pulled = shot("notice-pulled-past-end"), atEnd = shot("notice-end"), back = shot("notice-back-at-top");
    for (const QImage* i : {&top, &gliding, &rest, &pulled, &atEnd, &back})
        ASSERT_FALSE(i->isNull());
    EXPECT_NE(top, gliding) << "the swipe moved the page";
    EXPECT_NE(gliding, rest) << "it glided on after the release";
    EXPECT_NE(pulled, atEnd) << "pulled past its end, then back at it";
    EXPECT_EQ(back, top) << "flung down, it comes to rest at its top, its bar faded";
}

} // namespace
