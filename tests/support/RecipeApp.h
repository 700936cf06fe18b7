#pragma once

#include "support/ItemApp.h"

#include "views/recipes/RecipePage.h"
#include "views/recipes/RecipeViews.h"

// The item app with the recipe pages registered, the recipe parameters and texts, and
// a recipe item whose extra fields hold every recipe value (ids 40-46 as the demo's).
//
//   RecipeApp t;
//   t.answerItem("9001", RecipeApp::recipe());
//   auto page = t.openRecipe("9001", "recipe3");
struct RecipeApp : ItemApp {
    explicit RecipeApp(const FakePlatformOptions& options = {}) : ItemApp(options)
    {
        registerRecipeViews(*factory, *app);
        params(R"({"recipe_difficulty_ef": "40", "recipe_difficulty_pairs": "1|Facile,2|Media,3|Impegnativa",
                   "recipe_doses_for_ef": "41", "recipe_preparation_time_ef": "42",
                   "recipe_preparation_time_details_ef": "43", "recipe_cooking_time_ef": "44",
                   "recipe_cost_ef": "45", "recipe_ingredients_ef": "46",
                   "gallery_grid_col_p": "3", "gallery_grid_col_t": "5"})");
        for (const auto& [key, text] : {std::pair{"DIFFICULTY_PRETEXT", "Difficoltà: "},
                                        std::pair{"RECIPE_DOSES_STRING_PRE", "Dosi per: "},
                                        std::pair{"RECIPE_PREPARATION_TIME_STRING_PRE", "Preparazione: "},
                                        std::pair{"RECIPE_COOKING_TIME_STRING_PRE", "Cottura: "},
                                        std::pair{"RECIPE_COST_STRING_PRE", "Costo: "},
                                        std::pair{"RECIPE_INGREDIENTS_TITLE", "Ingredienti"},
                                        std::pair{"RECIPE_PREPARATION_TITLE", "Preparazione"}})
            conf->Language.set(QLatin1String(key), QString::fromUtf8(text));
        conf->Extrafields = Record(json(R"({"40": {"name": "Difficoltà"}, "41": {"name": "Dosi per"},
                                            "44": {"name": "Cottura"}})"));
    }

    // The recipe's extra fields: doses, preparation time and its details, cooking time,
    // cost, ingredients, difficulty.
    static QJsonArray allFields(const QString& difficulty = QStringLiteral("2"))
    {
        return QJsonArray{QJsonObject{{"id", "41"}, {"value", "4 persone"}},
                          QJsonObject{{"id", "42"}, {"value", "20 min"}},
                          QJsonObject{{"id", "43"}, {"value", "più 1 ora di riposo"}},
                          QJsonObject{{"id", 44}, {"value", "35 min"}},
                          QJsonObject{{"id", "45"}, {"value", "basso"}},
                          QJsonObject{{"id", "46"}, {"value", "<ul><li>farina</li><li>uova</li></ul>"}},
                          QJsonObject{{"id", "40"}, {"value", difficulty}}};
    }
    // An answer with every part: the item of ItemApp with the recipe's extra fields.
    static QJsonObject recipe(const QString& id = QStringLiteral("9001"))
    {
        QJsonObject answer = fullItem(id);
        QJsonObject c = answer["content_params"].toObject();
        c["extra_fields"] = allFields();
        answer["content_params"] = c;
        return answer;
    }

    // Opens the recipe with item_view `view` and `keys` over the item preset; runs it
    // until the page has laid itself out.
    std::shared_ptr<RecipePage> openRecipe(const QString& id, const char* view = "recipe", const char* keys = "{}",
                                           const NodePtr& caller = {})
    {
        QJsonObject o = json(keys);
        o.insert("item_view", QString::fromLatin1(view));
        const QByteArray k = QJsonDocument(o).toJson(QJsonDocument::Compact);
        return std::dynamic_pointer_cast<RecipePage>(openItem(id, caller, k.constData()));
    }
    std::shared_ptr<RecipePage> recipePage() const { return body<RecipePage>(); }
    // The same, run frame by frame only until the frame in which the page laid itself out.
    std::shared_ptr<RecipePage> openRecipeToItsFirstFrame(const QString& id, const char* view = "recipe")
    {
        Record p = conf->Presets.record(QStringLiteral("3"));
        p.set(QStringLiteral("item_view"), QString::fromLatin1(view));
        p.set(QStringLiteral("id"), QStringLiteral("4"));
        conf->Presets.set(QStringLiteral("4"), p.json());
        open(target(QStringLiteral("T||Ricette"), QStringLiteral("item"), id, QStringLiteral("4")));
        for (int i = 0; i < 200; ++i) {
            settle(16);
            if (const auto page = recipePage(); page && page->laidOut())
                return page;
        }
        return nullptr;
    }
};
