/*
 * Lays out one info box from top to bottom, in an order where each step relies on the one before.
 * The two text fields get their fonts first, then a left edge and width that depend on the icon,
 * and only then their texts, whose measured heights push a running y downwards. The fill takes its
 * height from the final y, and the last box reports to its parent after that.
 */
#include "views/items/varH_extrafield_row.h"

#include "Initialize.h"
#include "Startup/Helper.h"
#include "Startup/Loaders.h"
#include "display/TextField.h"
#include "views/items/ItemTextStyles.h"

varH_extrafield_row::varH_extrafield_row(Initialize& app) : ItemPart(app, QStringLiteral("varH_extrafield_row")) {}

void varH_extrafield_row::layOut()
{
    const double W = rowW_, p = indent_;
    const Record& preset = preset_;
    const ItemTextStyles styles = ItemTextStyles::build(preset);
    const ItemTextFormat heading = ItemTextFormat::read(preset, QStringLiteral("item_block_header_title"));
    const auto titleTF = ItemLayout::field(*this, QStringLiteral("TitleTF"));
    const auto textTF = ItemLayout::field(*this, QStringLiteral("IntrotextTF"));
    if (titleTF) {
        heading.applyTo(*titleTF);
        titleTF->setAutoSize(TextAutoSize::Left);
    }
    if (textTF) {
        textTF->setStyleSheet(styles.secondarySheetHeadedBy(preset, heading));
        textTF->setAutoSize(TextAutoSize::Left);
    }

    tintFill();
    tintDivider(0.5, W);
    stretchBackground();

    // The left edge of both fields. With p = 10 and an icon box 40 wide, x goes from 20 to 70;
    // without an icon it stays at 20. The width below is W - 2p - x, so a right margin of 2p
    // remains in both cases.
    double x = 2 * p;
    const NodePtr iconBox = child(QStringLiteral("iconContainer"));
    if (!icon.isEmpty() && iconBox) {
        if (Loaders* loaders = app().get<Loaders>())
            loaders->iconpack(icon, iconBox, preset.str(QStringLiteral("icons_folder")));
        iconBox->setX(2 * p);
        x += iconBox->width() + p;
    } else if (iconBox) {
        removeChild(iconBox);
    }
    // Set before the texts, because the heights read below depend on where the lines wrap.
    for (const auto& tf : {titleTF, textTF})
        if (tf) {
            tf->setX(x);
            tf->setWidth(W - 2 * p - x);
        }

    double y = titleTF ? titleTF->y() : 0;
    if (titleTF) {
        titleTF->setText(title);
        y += titleTF->height() + p;
    }
    if (textTF && !introtext.isEmpty()) {
        textTF->setY(y);
        textTF->setHtmlText(Helper::removeDelimiters(introtext));
        app().helper().followTextLinks(*textTF, parentScreen());
        y += textTF->height();
    } else if (textTF) {
        removeChild(textTF);
    }
    // With the title at y 10 and 20 high, p = 10 and a text 50 high, y runs 10, 40, 90, 100 and
    // the fill becomes 110 high.
    y += p;
    if (const NodePtr fill = child(QStringLiteral("fullColorContainer")))
        fill->setHeight(y + p);

    // Dispatched last, so a listener on the parent that reads this box's height finds the final
    // one.
    if (isLast)
        if (Node* holder = parent()) {
            Event done(BoxCompleted);
            holder->dispatch(done);
        }
}
