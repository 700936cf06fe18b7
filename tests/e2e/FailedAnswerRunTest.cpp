// Failed answers in the real app against the content server: a screen whose answer
// fails once is left and, opened again, asked for again and shown with its content;
// a tapped push whose item fails can be closed and left on an iOS phone.
#include "AppProcess.h"

#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// How many colours a screenshot shows below its header bar: a blank body shows one.
int colours(const QString& png)
{
    const QImage image(png);
    QSet<QRgb> seen;
    for (int y = image.height() / 4; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

TEST(FailedAnswerRunTest, AScreenThatFailedOnceIsAskedForAgainAndShown)
{
    const auto steps = runDemoSteps("android-phone", "failed-answers.jsonl", {}, 60000,
                                    {"--fail", "1*500:view=screen&.*id=20"});
    ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
    QStringList seen; // what became of the offers screen, in order
    for (const QJsonObject& l : steps->run.trace)
        if (l.value("kind") == "screen" && l.value("targetViewId") == "20" &&
            QStringList{"built", "cached", "answer"}.contains(l.value("change").toString()))
            seen << l.value("change").toString() + (l.contains("ok") ? (l.value("ok").toBool() ? " ok" : " failed") : "");
    EXPECT_EQ(seen, (QStringList{"built", "answer failed", "built", "answer ok"}));
    const QDir shots(steps->shots());
    const QStringList failed = shots.entryList({"*-failed.png"}), again = shots.entryList({"*-again.png"});
    ASSERT_EQ(failed.size(), 1);
    ASSERT_EQ(again.size(), 1);
    EXPECT_GT(colours(shots.filePath(again[0])), 20) << "the offers' rows and boxes";
    EXPECT_TRUE(QString::fromUtf8(steps->serverLog()).contains("view=screen id=20 -> 200"));
}

TEST(FailedAnswerRunTest, AFailedPushItemClosesAndLeavesOnAnIosPhone)
{
    const auto steps = runDemoSteps("ios-phone", "failed-push.jsonl",
                                    {"--push-tap", SELVOR_SOURCE_DIR "/demo/push/offer.json"}, 60000,
                                    {"--fail", "view=notification"});
    ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
    QStringList changes; // the push's item screen
    for (const QJsonObject& l : steps->run.trace)
        if (l.value("kind") == "screen" && l.value("targetView") == "notification")
            changes << l.value("change").toString();
    EXPECT_TRUE(changes.contains("answer")) << changes.join(",").toStdString();
    EXPECT_TRUE(changes.contains("left")) << "the header's back took it away: " << changes.join(",").toStdString();
    EXPECT_EQ(QDir(steps->shots()).entryList({"*-home.png"}).size(), 1);
}

} // namespace
