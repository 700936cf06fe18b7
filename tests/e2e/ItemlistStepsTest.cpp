// The item-list demo walk through the real app and content server: the news list, an
// item opened from its row, the next two pages, the department tree walked down by its sub-category rows, and the
// stores ordered by the position of a recorded walk.
#include "AppProcess.h"

#include <gtest/gtest.h>

namespace {

TEST(ItemlistStepsTest, NewsPagesDepartmentWalkAndStoresByDistance)
{
    const auto steps = runDemoSteps("android-phone", "itemlists.jsonl",
                                    {"--location", QStringLiteral(SELVOR_SOURCE_DIR "/demo/location/bologna-walk.nmea")}, 90000);
    ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
    const AppRun& run = steps->run;

    QStringList lists;
    for (const QJsonObject& r : run.ofKind("request"))
        if (requestVar(r, "view") == "itemlist")
            lists << requestVar(r, "id") + (requestVar(r, "geoOn").isEmpty() ? " start=" + requestVar(r, "start") + " limit=" + requestVar(r, "limit")
                                                                 : " geoOn");
    const QStringList expected = {"101 start=0 limit=12", "101 start=12 limit=12", "101 start=24 limit=12",
                                  "200 start=0 limit=12",
                                  "210 start=0 limit=12", "211 start=0 limit=12", "300 geoOn"};
    EXPECT_EQ(lists, expected) << lists.join(", ").toStdString();

    bool itemAsked = false;
    for (const QJsonObject& r : run.ofKind("request"))
        itemAsked = itemAsked || (requestVar(r, "view") == "item" && requestVar(r, "id") == "1002");
    EXPECT_TRUE(itemAsked) << "the second news row opens its item";

    for (const char* name : {"news-list", "news-item", "news-load-more", "news-next-page", "news-last-page", "departments", "departments-freschi", "departments-freschi-favourite",
                             "departments-frutta", "departments-marked", "stores-by-distance"})
        EXPECT_EQ(QDir(steps->shots()).entryList({QStringLiteral("*-%1.png").arg(name)}).size(), 1) << name;
}

} // namespace
