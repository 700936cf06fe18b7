/*
 * Fills the difficulty icon and label with the recipe's value, and moves them into the page's flow
 * at nextY_ only when no picture is shown.
 */
#include "views/recipes/recipe2_item.h"

#include "display/TextField.h"
#include "views/items/ItemPart.h"

#include <algorithm>
#include <vector>

recipe2_item::recipe2_item(Initialize& app) : RecipePage(app, QStringLiteral("recipe2_item")) {}

void recipe2_item::setUpDifficulty()
{
    const NodePtr widget = child(QStringLiteral("DifficultyMC"));
    if (widget) {
        widget->setX(2 * p_);
        loadIconInto(widget, difficulty_.iconName(QStringLiteral("recipe_item_difficulty_")));
    }
    if (const auto label = ItemLayout::field(*this, QStringLiteral("DifficultyTF"))) {
        styles_.primary.applyTo(*label);
        label->setAutoSize(TextAutoSize::Center);
        if (difficulty_.label)
            label->setText(difficulty_.shownLabel(app()));
    }
}

void recipe2_item::layOutDifficulty()
{
    const NodePtr widget = child(QStringLiteral("DifficultyMC"));
    if (!widget || pictureShown_)
        return;
    // Their place over the picture would lie over the title: plate, icon and label move
    // down together, p below the title, and the subtitle follows them.
    std::vector<NodePtr> parts{child(QStringLiteral("difficultyPlate")), widget};
    if (const auto label = ItemLayout::field(*this, QStringLiteral("DifficultyTF")))
        parts.push_back(label);
    // The block's extent is taken over the parts that are present before any of them moves,
    // because one shift has to serve them all.
    double top = widget->y(), bottom = widget->y() + widget->height();
    for (const NodePtr& part : parts)
        if (part) {
            top = std::min(top, part->y());
            bottom = std::max(bottom, part->y() + part->height());
        }
    // With nextY_ 100, p_ 10 and a block from 40 to 90 the shift is 70: the block then runs from
    // 110 to 160 and nextY_ becomes 170.
    const double shift = nextY_ + p_ - top;
    for (const NodePtr& part : parts)
        if (part)
            part->setY(part->y() + shift);
    nextY_ = bottom + shift + p_;
}
