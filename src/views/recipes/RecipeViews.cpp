#include "views/recipes/RecipeViews.h"

#include "display/ViewFactory.h"
#include "views/recipes/RecipeRows.h"
#include "views/recipes/recipe2_item.h"
#include "views/recipes/recipe3_item.h"
#include "views/recipes/recipe_item.h"

void registerRecipeViews(ViewFactory& factory, Initialize& app)
{
    // The pages share one template (the item page's parts); the template of each
    // page's own name adds its difficulty display.
    const QString page = QStringLiteral("recipe_page");
    factory.registerView<recipe_item>(QStringLiteral("recipe_item"), app, page);
    factory.registerView<recipe2_item>(QStringLiteral("recipe2_item"), app, page);
    factory.registerView<recipe3_item>(QStringLiteral("recipe3_item"), app, page);
    factory.registerView<recipe_ItemListRow>(QStringLiteral("recipe_ItemListRow"), app);
    factory.registerView<recipe0_ItemListRow>(QStringLiteral("recipe0_ItemListRow"), app);
    factory.registerView<recipe2_ItemListRow>(QStringLiteral("recipe2_ItemListRow"), app);
    factory.registerView<recipe3_ItemListRow>(QStringLiteral("recipe3_ItemListRow"), app);
}
