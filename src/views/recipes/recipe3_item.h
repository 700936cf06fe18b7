#pragma once

#include "views/recipes/RecipePage.h"

// The recipe page of item_view "recipe3": its difficulty is a bar widget where the
// template puts it (the icon "recipe_item_icon_difficulty", a scale and the bare label
// beside it); one second after the page is laid out the bar fills the scale up to the
// recipe's level, in steps of one difficulty pair, in a second with an elastic ease-out.
// The template's place lies over the picture; without one it would cover the title, so
// the widget then takes its room in the head's flow under the title instead.
class recipe3_item : public RecipePage {
public:
    explicit recipe3_item(Initialize& app);
    QString kind() const override { return QStringLiteral("recipe3_item"); }

    // Where the bar comes to rest.
    double barOffset() const { return barOffset_; }

protected:
    void setUpDifficulty() override;
    void afterPicture() override;
    void layOutDifficulty() override;

private:
    double barOffset_ = 0;
};
