// The difficulty rule that the recipe rows and pages share.
#include "support/RecipeApp.h"

#include "views/recipes/RecipeDifficulty.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Feeds RecipeDifficulty::read hand-made extra fields and app parameters, then checks the value,
// label, step count and level it returns, and what the bar offset, shown label and icon name make
// of them. The parameters must be in place before the read, because the field's id and the pairs
// come from them. This helper puts the tested value under the number id 40, behind another field
// with the text id "7", so a read that took the first entry would return "x".
QJsonArray difficultyField(const QJsonValue& value)
{
    return QJsonArray{QJsonObject{{"id", "7"}, {"value", "x"}}, QJsonObject{{"id", 40}, {"value", value}}};
}

TEST(RecipeDifficultyTest, ValueLabelStepsAndLevel)
{
    struct Case {
        const char* name;
        std::optional<QString> pairs; // none: the parameter is missing
        QJsonValue value;
        std::optional<QString> label;
        int steps;
        double level;
        const char* debug; // part of the debug message, "" for none
    };
    // Steps count the comma-separated entries, matched or not: "1,2|Media" has two. The level is
    // the value as a number held within 0 and that count, so with three pairs 5 gives 3, -1 gives
    // 0 and 1.5 stays. Label and level are independent: " 2" with its space does not match "2",
    // yet the level is 2.
    const std::vector<Case> cases = {
        {"the first matching pair", "1|Facile,2|Media,3|Impegnativa", "2", "Media", 3, 2, ""},
        {"a number as sent", "1|Facile,2|Media,3|Impegnativa", 3, "Impegnativa", 3, 3, ""},
        {"the first of two equal values", "1|Facile,2|Media,2|Seconda", "2", "Media", 3, 2, ""},
        {"texts compare as they stand", "1|Facile, 2|Media", "2", std::nullopt, 2, 2, ""},
        {"a label may be empty", "1|,2|Media", "1", "", 2, 1, ""},
        {"a pair without a label matches nothing", "1,2|Media", "1", std::nullopt, 2, 1, ""},
        {"no difficulty", "1|Facile,2|Media,3|Impegnativa", "", std::nullopt, 3, 0, ""},
        {"an empty parameter is one step", "", "1", std::nullopt, 1, 1, ""},
        {"a missing parameter too", std::nullopt, "1", std::nullopt, 1, 1, ""},
        {"not a number", "facile|Facile,media|Media", "media", "Media", 2, 0, "\"media\" is not a number"},
        {"beyond the scale", "1|Facile,2|Media,3|Impegnativa", "5", std::nullopt, 3, 3, "5 is outside 0 to 3"},
        {"below it", "1|Facile,2|Media,3|Impegnativa", "-1", std::nullopt, 3, 0, "-1 is outside 0 to 3"},
        {"part of a step", "1|Facile,2|Media,3|Impegnativa", "1.5", std::nullopt, 3, 1.5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecipeApp t;
        // An empty parameter and a missing one are different inputs, so the missing one is removed
        // from the map, not set to "".
        if (c.pairs)
            t.params(QJsonDocument(QJsonObject{{"recipe_difficulty_pairs", *c.pairs}}).toJson().constData());
        else
            t.conf->Params.remove("recipe_difficulty_pairs");
        t.fakes.toasts->clear();
        const RecipeDifficulty d = RecipeDifficulty::read(*t.app, difficultyField(c.value));
        EXPECT_EQ(d.value, Loose::text(c.value));
        EXPECT_EQ(d.label, c.label);
        EXPECT_EQ(d.pairs, c.steps);
        EXPECT_DOUBLE_EQ(d.level, c.level);
        // With a width of 150, level 2 of 3 gives 100 and level 1.5 of 3 gives 75.
        EXPECT_DOUBLE_EQ(d.barOffset(150), 150.0 / c.steps * c.level);
        if (*c.debug) {
            EXPECT_TRUE(t.debugText().contains(c.debug)) << t.debugText().toStdString();
        } else {
            EXPECT_FALSE(t.debugText().contains("recipe difficulty")) << t.debugText().toStdString();
        }
        // A matched but empty label still shows the bare prefix; with no match the text is empty.
        EXPECT_EQ(d.shownLabel(*t.app), c.label ? "Difficoltà: " + *c.label : QString());
    }
}

TEST(RecipeDifficultyTest, WithoutTheFieldOrItsIdThereIsNoDifficulty)
{
    RecipeApp t;
    EXPECT_EQ(RecipeDifficulty::read(*t.app, QJsonValue()).value, "");
    // The list is valid but holds no field 40, so the value under "7" must not be taken instead.
    EXPECT_EQ(RecipeDifficulty::read(*t.app, QJsonArray{QJsonObject{{"id", "7"}, {"value", "2"}}}).value, "");
    t.conf->Params.remove("recipe_difficulty_ef");
    const RecipeDifficulty d = RecipeDifficulty::read(*t.app, difficultyField("2"));
    EXPECT_EQ(d.value, "") << "no id names no field";
    EXPECT_FALSE(d.label);
    EXPECT_EQ(d.iconName("recipe_itemlist_difficulty_"), "recipe_itemlist_difficulty_");
}

// The icon is named after the value as sent, and its address keeps the value inside
// its own path segment, whatever the value holds.
TEST(RecipeDifficultyTest, IconNameStaysInTheIconFolder)
{
    RecipeApp t;
    const RecipeDifficulty d = RecipeDifficulty::read(*t.app, difficultyField("../../config?x=1#"));
    const QString name = d.iconName("recipe_item_difficulty_");
    EXPECT_EQ(name, "recipe_item_difficulty_../../config?x=1#");
    const QUrl url(t.app->need<Loaders>().iconAddress(name, QStringLiteral("icons")));
    // The name keeps the raw characters and the address does the escaping. An unescaped "?" or "#"
    // would start a query or a fragment, which the last two checks rule out.
    EXPECT_EQ(url.path(QUrl::FullyEncoded), "/images/icons/recipe_item_difficulty_..%2F..%2Fconfig%3Fx%3D1%23.png");
    EXPECT_TRUE(url.query().isEmpty());
    EXPECT_TRUE(url.fragment().isEmpty());
}

} // namespace
