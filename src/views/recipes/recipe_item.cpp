/*
 * Keeps the icon and label found at set-up and stacks them at nextY_, icon first, advancing it by
 * the height of each whether or not the recipe has a difficulty.
 */
#include "views/recipes/recipe_item.h"

#include "display/TextField.h"
#include "views/items/ItemPart.h"

recipe_item::recipe_item(Initialize& app) : RecipePage(app, QStringLiteral("recipe_item")) {}

void recipe_item::setUpDifficulty()
{
    widget_ = child(QStringLiteral("DifficultyMC"));
    label_ = ItemLayout::field(*this, QStringLiteral("DifficultyTF"));
    loadIconInto(widget_, difficulty_.iconName(QStringLiteral("recipe_itemlist_difficulty_")), QStringLiteral("bottom"));
    if (!label_)
        return;
    styles_.primary.applyTo(*label_);
    // Autosizing is off while the box is set: with p_ 10 and W_ 400 it spans 30 to 370, so Center
    // starts from the page's middle, 200.
    label_->setAutoSize(TextAutoSize::None);
    label_->setX(3 * p_);
    label_->setWidth(W_ - 6 * p_);
    label_->setAutoSize(TextAutoSize::Center);
    if (difficulty_.label)
        label_->setText(difficulty_.shownLabel(app()));
}

void recipe_item::layOutDifficulty()
{
    if (widget_) {
        widget_->setPosition((W_ - widget_->width()) / 2, nextY_);
        nextY_ += widget_->height();
    }
    if (label_) {
        label_->setY(nextY_);
        nextY_ += label_->height();
    }
}
