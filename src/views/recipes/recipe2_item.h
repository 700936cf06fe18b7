#pragma once

#include "views/recipes/RecipePage.h"

// The recipe page of item_view "recipe2": its difficulty icon ("recipe_item_difficulty_"
// + value) and label (pretext + label) stand where the template puts them, over the
// picture's lower left corner, and take no room in the flow; without a picture they take
// their own line under the title.
class recipe2_item : public RecipePage {
public:
    explicit recipe2_item(Initialize& app);
    QString kind() const override { return QStringLiteral("recipe2_item"); }

protected:
    void setUpDifficulty() override;
    void layOutDifficulty() override;
};
