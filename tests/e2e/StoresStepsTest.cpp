// The store lists through the real app and content server: the six row layouts, nearest
// first along a recorded walk, and a store opened from its row.
#include "AppProcess.h"

#include <gtest/gtest.h>

namespace {

TEST(StoresStepsTest, SixLayoutsNearestFirstAndAStoreOpened)
{
    const auto steps = runDemoSteps("android-phone", "stores.jsonl",
                                    {"--location", QStringLiteral(SELVOR_SOURCE_DIR "/demo/location/bologna-walk.nmea")}, 150000);
    ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
    const AppRun& run = steps->run;

    QStringList lists;
    QStringList items;
    // One pass in trace order splits the requests into the lists asked for and the items opened.
    for (const QJsonObject& r : run.ofKind("request")) {
        // A list asked for without the distance order reads "701 paged", say, so a failed
        // comparison shows which one lost its position.
        if (requestVar(r, "view") == "itemlist")
            lists << requestVar(r, "id") + (requestVar(r, "geoOn").startsWith("distance,") ? " by distance" : " paged");
        if (requestVar(r, "view") == "item")
            items << requestVar(r, "id");
    }
    // Compared by order and count: a list asked for twice, or one not asked for again, fails like
    // a wrong id.
    const QStringList expected = {"701 by distance", "700 by distance", "700 by distance",
                                  "700 by distance", "701 by distance", "700 by distance"};
    EXPECT_EQ(lists, expected) << lists.join(", ").toStdString();
    EXPECT_EQ(items, QStringList{"8001"}) << "the first row is the store nearest the walk's start";

    const QString output = QString::fromUtf8(run.output);
    EXPECT_FALSE(output.contains("no row class")) << "every layout has its row";
    EXPECT_FALSE(output.contains("no icon \"pdv_itemlist")) << "the demo's open states all have icons";
    // Two pictures for each layout, twelve in all. The pattern ends in the full name, so
    // "*-stores-pdv.png" matches neither "stores-pdv-more" nor "stores-pdv2", and a size of 1
    // rules out both a missing and a repeated screenshot.
    for (const char* layout : {"pdv", "pdv2", "pdv3", "pdv4", "pdv5", "pdv6"})
        for (const QString& name : {QStringLiteral("stores-%1").arg(layout), QStringLiteral("stores-%1-more").arg(layout)})
            EXPECT_EQ(QDir(steps->shots()).entryList({QStringLiteral("*-%1.png").arg(name)}).size(), 1) << name.toStdString();
    EXPECT_EQ(QDir(steps->shots()).entryList({QStringLiteral("*-stores-store.png")}).size(), 1);
}

} // namespace
