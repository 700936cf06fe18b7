/*
 * Sets up the difficulty's bar, label and icon inside one widget, keeps the bar's resting offset
 * for the later move, and shifts the widget into the flow when no picture is shown.
 */
#include "views/recipes/recipe3_item.h"

#include "display/TextField.h"
#include "views/items/ItemPart.h"

recipe3_item::recipe3_item(Initialize& app) : RecipePage(app, QStringLiteral("recipe3_item")) {}

void recipe3_item::setUpDifficulty()
{
    const NodePtr widget = child(QStringLiteral("DifficultyMC"));
    if (!widget)
        return;
    const NodePtr bar = widget->child(QStringLiteral("bar"));
    const NodePtr scale = widget->child(QStringLiteral("barMask"));
    if (bar)
        bar->setX(0);
    barOffset_ = scale ? difficulty_.barOffset(scale->width()) : 0;
    if (const auto label = ItemLayout::field(*widget, QStringLiteral("DifficultyTF"))) {
        styles_.secondary.applyTo(*label);
        label->setAutoSize(TextAutoSize::Left);
        if (difficulty_.label) {
            // The text goes in before the centring, which reads the label's height: a scale at y
            // 10 and 20 high with a label 16 high gives y 12.
            label->setText(*difficulty_.label);
            if (scale)
                label->setY(scale->y() + (scale->height() - label->height()) / 2);
        }
    }
    // The icon stands left of the scale, inside the indent.
    const NodePtr icon = widget->child(QStringLiteral("iconCont"));
    widget->setX(2 * p_ + (icon ? icon->width() : 0));
    loadIconInto(icon, QStringLiteral("recipe_item_icon_difficulty"));
}

void recipe3_item::afterPicture()
{
    if (const NodePtr widget = child(QStringLiteral("DifficultyMC")))
        RecipeDifficulty::moveBar(app(), widget->child(QStringLiteral("bar")), barOffset_);
}

void recipe3_item::layOutDifficulty()
{
    const NodePtr widget = child(QStringLiteral("DifficultyMC"));
    if (!widget || pictureShown_)
        return;
    // Placed by its drawn box (the plate reaches above the widget's origin), p apart from
    // the title above and the subtitle below.
    const double top = widget->boundsIn(this).top() - widget->y();
    // top is where the drawn box starts relative to the widget's origin. It is -10 when the plate
    // reaches 10 above it, so nextY_ 100 and p_ 10 give y 120 and a drawn top at 110.
    widget->setY(nextY_ + p_ - top);
    nextY_ = widget->boundsIn(this).bottom() + p_;
}
