// The demo's recipe pages through the real app and content server: the walk opens each
// recipe from the recipes screen, scrolls it to its end, keeps one as a favourite and
// shares another.
#include "AppProcess.h"

#include <gtest/gtest.h>

TEST(RecipeStepsTest, EachRecipeOpensScrollsAndOneIsKeptAndOneShared)
{
    const auto r = runDemoSteps("android-phone", "recipes.jsonl", {}, 120000);
    ASSERT_TRUE(r->problem.isEmpty()) << r->problem.toStdString();

    QStringList entered;
    for (const QJsonObject& l : r->run.ofKind("screen"))
        if (l.value("change").toString() == "entered" && l.value("targetView").toString() != "alert")
            entered << l.value("title").toString() + " " + l.value("targetViewId").toString();
    EXPECT_EQ(entered, (QStringList{"Home||Selvor ", "Ricette||Selvor 22", "Le ricette||Ricette 75",
                                    "Lasagne alla bolognese||Ricette 9001", "Risotto agli asparagi||Ricette 9002",
                                    "Torta di mele||Ricette 9003", "Insalata di farro||Ricette 9004",
                                    "Cous cous di verdure||Ricette 9005"}))
        << entered.join(", ").toStdString();
    EXPECT_EQ(QDir(r->shots()).entryList({"*recipe*.png"}).size(), 13) << "every screenshot of the walk";

    // The favourite is stored with the recipe's preset; the share sheet took the recipe.
    QFile settings(QDir(r->data.path()).filePath("settings.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray stored = settings.readAll();
    EXPECT_TRUE(stored.contains("item_9001")) << stored.toStdString();
    EXPECT_TRUE(stored.contains(R"(\"fav_preset\":\"75\")"));
    EXPECT_TRUE(r->run.output.contains("toast: Copiato negli appunti")) << r->run.output.toStdString();
}
