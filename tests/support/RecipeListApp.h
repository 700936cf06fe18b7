#pragma once

#include "support/ListApp.h"

#include "views/recipes/RecipeRows.h"
#include "views/recipes/RecipeViews.h"

// A ListApp with the recipe rows registered, the recipe difficulty's parameters (field
// "40", three pairs) and its pretext, and a recipe list preset "78" (every flag the rows
// read on, pictures square):
//
//   RecipeListApp t;
//   t.serveRecipes({RecipeListApp::recipe(0, "2")});   // list "750"
//   auto row = t.openRecipes("recipe3");               // laid out, the first row
struct RecipeListApp : ListApp {
    explicit RecipeListApp(const FakePlatformOptions& options = {}) : ListApp(options)
    {
        registerRecipeViews(*factory, *app);
        params(R"({"recipe_difficulty_ef": "40", "recipe_difficulty_pairs": "1|Facile,2|Media,3|Impegnativa",
                   "default_icons_folder": "icons"})");
        conf->Language.set(QStringLiteral("DIFFICULTY_PRETEXT"), QString::fromUtf8("Difficoltà: "));
        // recreate: each open lays the list out anew
        listPreset(QStringLiteral("78"), json(R"({"name": "recipes", "itemlist_view": "recipe", "item_view": "recipe",
            "itemlist_items_show_image_mask": "squared", "recreate_screen": "1"})"));
    }

    // A recipe with a picture, a date, title and subtitle, and the difficulty `difficulty`
    // (none: no difficulty field at all).
    static QJsonObject recipe(int n, const QJsonValue& difficulty = QStringLiteral("2"), const QJsonObject& changes = {})
    {
        QJsonObject r = item(n);
        r.insert("id", QString::number(9000 + n));
        r.insert("category_name", "Ricette");
        QJsonArray fields{QJsonObject{{"id", "7"}, {"value", "x"}}};
        if (!difficulty.isUndefined())
            fields.append(QJsonObject{{"id", "40"}, {"value", difficulty}});
        r.insert("extra_fields", fields);
        for (auto it = changes.begin(); it != changes.end(); ++it)
            r.insert(it.key(), it.value());
        return r;
    }

    void serveRecipes(const QJsonArray& recipes, const QString& id = QStringLiteral("750"))
    {
        serveList(id, answer(category(id, "Ricette", int(recipes.size())), recipes));
    }
    // The list "750" with the preset "78" showing `layout` rows (and `keys` besides);
    // the first row.
    std::shared_ptr<RecipeRow> openRecipes(const char* layout, const char* keys = "{}")
    {
        return openRows<RecipeRow>(QStringLiteral("750"), QStringLiteral("78"), layout, keys);
    }
};
