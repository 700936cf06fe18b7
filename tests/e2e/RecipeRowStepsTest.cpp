// The demo's recipe rows through the real app and content server: the walk opens the
// recipe list in each of the four row layouts, scrolls it to its end and opens a recipe
// from its row.
#include "AppProcess.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(RecipeRowStepsTest, EachLayoutOpensScrollsAndOpensARecipe)
{
    const auto r = runDemoSteps("ios-tablet", "recipe-rows.jsonl", {}, 120000);
    ASSERT_TRUE(r->problem.isEmpty()) << r->problem.toStdString();

    QStringList entered;
    for (const QJsonObject& l : r->run.ofKind("screen"))
        if (l.value("change").toString() == "entered" && l.value("targetView").toString() != "alert")
            entered << l.value("title").toString() + " " + l.value("targetViewId").toString();
    EXPECT_EQ(entered, (QStringList{"Home||Selvor ", "Le ricette||Ricette 75", "Tutte le ricette||Ricette 78",
                                    "Ricette in foto||Ricette 751", "Ricette in elenco||Ricette 752", "Ricette 9006",
                                    "Ricette a tutta foto||Ricette 753", "Ricette con la barra||Ricette 754"}))
        << entered.join(", ").toStdString();
    EXPECT_EQ(QDir(r->shots()).entryList({"*recipe-rows-*.png"}).size(), 16) << "every screenshot of the walk";
}
