#pragma once

class Initialize;
class ViewFactory;

// The recipe pages, by their server names (recipe_item, recipe2_item, recipe3_item).
void registerRecipeViews(ViewFactory& factory, Initialize& app);
