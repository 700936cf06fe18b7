// The demo's slideshows through the real app and content server on a phone: the
// home's promotions page by themselves and by a swipe, the offers screen shows its
// fixed slideshow and a slideshow paged by its arrows, and every screenshot is taken.
#include "AppProcess.h"

#include <gtest/gtest.h>

TEST(SlideshowsRunTest, TheDemoSlideshowsPageAndOpen)
{
    const auto r = runDemoSteps("android-phone", "slideshows.jsonl");
    ASSERT_TRUE(r->problem.isEmpty()) << r->problem.toStdString();
    const AppRun& run = r->run;

    // The three slides requests (the home's, the fixed slideshow's, the arrows'), each answered.
    QStringList asked;
    QList<int> ids;
    for (const QJsonObject& l : run.ofKind("request"))
        if (requestVar(l, "view") == "slides") {
            asked << requestVar(l, "id");
            ids << l.value("id").toInt();
        }
    EXPECT_EQ(asked, (QStringList{"30", "31", "32"}));
    int answered = 0;
    for (const QJsonObject& l : run.ofKind("answer"))
        if (ids.contains(l.value("id").toInt()) && l.value("ok").toBool())
            ++answered;
    EXPECT_EQ(answered, 3);
    int slidePictures = 0;
    for (const QJsonObject& l : run.ofKind("image"))
        slidePictures += l.value("url").toString().contains("/images/slides/") ? 1 : 0;
    EXPECT_GE(slidePictures, 10) << "the slides' pictures, the dots and the arrows";
    EXPECT_EQ(QDir(r->shots()).entryList({"*.png"}).size(), 8) << "the splash and the seven screenshots of the steps";
}
