// The flyer and promotion demo walk through the real app and content server: a flyer
// row opens its flyer page in the web view, a promotion row its item screen.
#include "AppProcess.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Pixels of the screen's right-most strip that aren't white where the screen's left
// edge is: a flyer row is white at both edges (its texts start two indents in, its
// picture rests half an indent inside), so such a pixel is a picture or its shadow run
// to the edge. Lines that are not white at the left (bars, ads, dividers) are skipped.
int strayPixelsAtTheRightEdge(const QImage& shot)
{
    const auto white = [&shot](int x, int y) {
        const QColor c = shot.pixelColor(x, y);
        return std::min({c.red(), c.green(), c.blue()}) >= 235;
    };
    int stray = 0;
    for (int y = 0; y < shot.height(); ++y) {
        if (!white(2, y))
            continue;
        for (int x = shot.width() - 8; x < shot.width(); ++x)
            stray += white(x, y) ? 0 : 1;
    }
    return stray;
}

TEST(FlyerStepsTest, AFlyerOpensItsPageAndAPromotionItsItem)
{
    const auto steps = runDemoSteps("android-phone", "flyers.jsonl", {}, 90000);
    ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
    const AppRun& run = steps->run;

    QStringList entered;
    for (const QJsonObject& s : run.ofKind("screen"))
        if (s.value("change").toString() == "entered" && s.value("targetView").toString() != "alert")
            entered << s.value("targetView").toString() + " " + s.value("title").toString();
    const QStringList expected = {"screen Home||Selvor", "itemlist Volantini||Selvor",
                                  "webview Volantino di maggio||12 - 25 maggio", "itemlist Offerte||Selvor",
                                  "item Latte intero||Fino al 28 maggio", "itemlist In evidenza||Selvor"};
    EXPECT_EQ(entered, expected) << entered.join(", ").toStdString();
    bool flyerPage = false;
    for (const QJsonObject& s : run.ofKind("screen"))
        flyerPage = flyerPage || s.value("targetViewId").toString().endsWith(
                                     "index.php?option=com_vennot&view=flyer&id=4001&template=vennot");
    EXPECT_TRUE(flyerPage);

    for (const char* name : {"flyers", "flyer-page", "flyers-end", "promotions", "promotion-item",
                             "promotion-item-scrolled", "promotions-end", "highlights"})
        EXPECT_EQ(QDir(steps->shots()).entryList({QStringLiteral("*-%1.png").arg(name)}).size(), 1) << name;
}

// The flyers' pictures come to rest inside their rows, on phones and on tablets: none
// runs to the right edge of the screen, nor does its shadow.
TEST(FlyerStepsTest, FlyerPicturesRestInsideTheScreen)
{
    for (const char* device : {"android-phone", "ios-tablet"}) {
        SCOPED_TRACE(device);
        const auto steps = runDemoSteps(device, "flyers.jsonl", {}, 90000);
        ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
        for (const char* name : {"flyers", "flyers-end"}) {
            const QStringList files = QDir(steps->shots()).entryList({QStringLiteral("*-%1.png").arg(name)});
            ASSERT_EQ(files.size(), 1) << name;
            const QImage shot(QDir(steps->shots()).filePath(files.front()));
            ASSERT_FALSE(shot.isNull()) << name;
            EXPECT_EQ(strayPixelsAtTheRightEdge(shot), 0) << name;
        }
    }
}

} // namespace
