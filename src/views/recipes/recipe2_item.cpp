#include "views/recipes/recipe2_item.h"

#include "display/TextField.h"
#include "views/items/ItemPart.h"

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
