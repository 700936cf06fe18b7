// The flyer and promotion demo walk through the real app and content server: a flyer
// row opens its flyer page in the web view, a promotion row its item screen.
#include "AppProcess.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
