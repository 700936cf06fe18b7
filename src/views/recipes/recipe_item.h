#pragma once

#include "views/recipes/RecipePage.h"

class TextField;

// The recipe page of item_view "recipe": its difficulty stands in the flow under the
// title, the difficulty icon ("recipe_itemlist_difficulty_" + value) centred across
// the page and the label (pretext + label) centred under it; both keep their room when
// the recipe has no difficulty.
class recipe_item : public RecipePage {
public:
    explicit recipe_item(Initialize& app);
    QString kind() const override { return QStringLiteral("recipe_item"); }

protected:
    void setUpDifficulty() override;
    void layOutDifficulty() override;

private:
    // Kept, so that their room stays when an icon that fails takes its box away.
    NodePtr widget_;
    std::shared_ptr<TextField> label_;
};
