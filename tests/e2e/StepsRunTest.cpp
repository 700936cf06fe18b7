// The demo tour through the real app and content server: home, a screen that enters
// with its tween, back with the back key, the same screen again from the cache, and a
// long page moved by swipes.
#include "AppProcess.h"

#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

TEST(StepsRunTest, HomeScreenBackWithTheCachedScreenAndALongPageScrolled)
{
    const auto steps = runDemoSteps("android-phone", "tour.jsonl");
    ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
    const AppRun& run = steps->run;
    const QString shots = steps->shots();

    // One home request, one request for the screen: the second visit comes from the cache.
    QList<QJsonObject> screenRequests;
    for (const QJsonObject& r : run.ofKind("request"))
        if (requestVar(r, "view") == "screen")
            screenRequests << r;
    ASSERT_EQ(screenRequests.size(), 2);
    EXPECT_EQ(requestVar(screenRequests[0], "task"), "home");
    EXPECT_EQ(requestVar(screenRequests[0], "option"), "com_vennot");
    EXPECT_EQ(requestVar(screenRequests[0], "vs"), "4.0.105");
    EXPECT_FALSE(requestVar(screenRequests[0], "l").isEmpty());
    EXPECT_EQ(requestVar(screenRequests[1], "id"), "20");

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
