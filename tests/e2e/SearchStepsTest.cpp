// The search through the real app, web engine and content server: the page's own field
// types, "pa" asks nothing, a word finds news, store and recipe rows, a result opens its
// item and the restart button brings the page back; what was typed stays out of the trace.
#include "AppProcess.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(SearchStepsTest, ThePageSearchesAndTheResultsOpenTheirItems)
{
    const auto steps = runDemoSteps("android-phone", "search.jsonl", {}, 120000);
    ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
    const AppRun& run = steps->run;

    QStringList entered;
    for (const QJsonObject& s : run.ofKind("screen"))
        if (s.value("change").toString() == "entered" && s.value("targetView").toString() != "alert")
            entered << s.value("targetView").toString() + " " + s.value("title").toString();
    ASSERT_EQ(entered.size(), 5) << entered.join(", ").toStdString();
    EXPECT_EQ(entered.at(1), "system Cerca||Selvor");
    EXPECT_TRUE(entered.at(2).startsWith("item ")) << entered.at(2).toStdString();
    EXPECT_EQ(entered.at(3), "system Cerca||Negozi");
    EXPECT_EQ(entered.at(4), "system Cerca||Ricette");

    // One search a screen: "pa" is too short; the store and recipe searches ask in their lists.
    QStringList searches;
    for (const QJsonObject& r : run.ofKind("request")) {
        QString view, id, search;
        for (const QJsonValue& v : r.value("vars").toArray()) {
            const QJsonArray pair = v.toArray();
            if (pair.at(0).toString() == "view")
                view = pair.at(1).toString();
            else if (pair.at(0).toString() == "id")
                id = pair.at(1).toString();
            else if (pair.at(0).toString() == "search")
                search = pair.at(1).toString();
        }
        if (view == "itemlist") {
            searches << id;
            EXPECT_EQ(search, "[redacted]"); // typed text stays out of the trace
        }
    }
    EXPECT_EQ(searches, (QStringList{"", "700", "751"}));

    const QDir shots(steps->shots());
    for (const char* name : {"search", "search-too-short", "search-news", "search-item", "search-restart",
                             "search-again", "search-stores", "search-recipes"})
        EXPECT_EQ(shots.entryList({QStringLiteral("*-%1.png").arg(name)}).size(), 1) << name;

    // The page's white field shows over the row's tinted plate; once a result was opened
    // the plate shows there, with the white restart button in the middle.
    const auto lightness = [&shots](const char* name, int x, int y) {
        const QStringList files = shots.entryList({QStringLiteral("*-%1.png").arg(name)});
        return files.isEmpty() ? -1 : QImage(shots.filePath(files.front())).pixelColor(x, y).lightness();
    };
    const int fieldY = 320;
    EXPECT_EQ(lightness("search", 80, fieldY), 255) << "the page's field";
    EXPECT_EQ(lightness("search-again", 80, fieldY), 255) << "the page again";
    EXPECT_LT(lightness("search-restart", 80, fieldY), 250) << "the row's plate";
    EXPECT_EQ(lightness("search-restart", 540, fieldY), 255) << "the restart button";
}

} // namespace
