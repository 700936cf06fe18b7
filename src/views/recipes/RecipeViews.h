#pragma once

class Initialize;
class ViewFactory;

// The recipe pages and rows, by their server names (recipe_item, recipe2_item,
// recipe3_item; recipe_ItemListRow, recipe0_, recipe2_ and recipe3_ItemListRow).
void registerRecipeViews(ViewFactory& factory, Initialize& app);
