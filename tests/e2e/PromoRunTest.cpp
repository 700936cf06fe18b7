// The demo's two promotion pages through the real app and content server: the walk
// flips the flyer by buttons and by a swipe, opens a page and an image row on the zoom
// page, and each zoom screen shows the picture of what was tapped.
#include "AppProcess.h"

#include <gtest/gtest.h>

TEST(PromoRunTest, FlyerPagesAndImageRowsOpenTheirPicturesOnTheZoomPage)
{
    const auto r = runDemoSteps("android-phone", "promo.jsonl", {}, 90000);
    ASSERT_TRUE(r->problem.isEmpty()) << r->problem.toStdString();

    QStringList entered;
    for (const QJsonObject& l : r->run.ofKind("screen"))
        if (l.value("change").toString() == "entered" && l.value("targetView").toString() != "alert")
            entered << l.value("title").toString() + " " + l.value("targetViewId").toString();
    // The double tap lands on the seventh page: the end button, then previous.
    EXPECT_EQ(entered, (QStringList{"Home||Selvor ", "Novità||Selvor 24", "Volantino della settimana||Novità 271",
                                    "zoom_271_6 images/promo/volantino-7.png", "Speciale Natale||Novità 272",
                                    "promoRowZoom_272_1 images/promo/riga-1-grande.png"}))
        << entered.join(", ").toStdString();
    EXPECT_EQ(QDir(r->shots()).entryList({"*promo*.png"}).size(), 10) << "every screenshot of the walk";
}
