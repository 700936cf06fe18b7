/*
 * Lays out one attachment row from the preset: text formats, background, divider and icon first,
 * then the title and counter, whose heights decide the vertical placing. The row's size, indent
 * and preset come from its base class, which also supplies the tap handling that opens
 * externalUrl.
 */
#include "views/items/attachment_row.h"

#include "Initialize.h"
#include "Startup/Loaders.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "views/items/ItemTextStyles.h"
#include "views/TapFilter.h"

attachment_row::attachment_row(Initialize& app) : ItemPart(app, QStringLiteral("attachment_row")) {}

void attachment_row::layOut()
{
    const double H = rowH_, W = rowW_, i = indent_;
    const Record& p = preset_;
    TapFilter::useTouchPoints(app());

    const auto titleTF = ItemLayout::field(*this, QStringLiteral("TitleTF"));
    const auto details = ItemLayout::field(*this, QStringLiteral("DetailsTF"));
    if (titleTF)
        ItemTextFormat::read(p, QStringLiteral("element_primary")).applyTo(*titleTF);
    if (details)
        ItemTextFormat::read(p, QStringLiteral("element_secondary")).applyTo(*details);

    // Colours both the row's icon, if the preset asks for it, and nothing else here; black when
    // the key gives no colour.
    const quint32 ui = p.colour(QStringLiteral("contents_ui_color"), 0);
    const NodePtr fill = child(QStringLiteral("fullColorContainer"));
    // The rows take a background only where the block headers have one.
    if (fill && !p.isEmpty(QStringLiteral("item_block_header_background_color")))
        if (const auto bg = ItemKeys::colour(p, QStringLiteral("element_background_color")))
            Ui::setColor(*fill, *bg, ItemLayout::opacity(p, QStringLiteral("element_background_opacity")));
    stretchBackground();
    tintDivider(0.3, W - 4 * i);
    const NodePtr iconBox = child(QStringLiteral("iconContainer"));
    // Measured before the icon is loaded, so the text column depends on the template's container
    // and not on the picture.
    const double iw = iconBox ? iconBox->width() : 0;
    if (iconBox) {
        if (p.flag(QStringLiteral("item_colorize_icons")))
            Ui::setColor(*iconBox, ui, 1);
        iconBox->setX(2 * i);
        if (Loaders* loaders = app().get<Loaders>())
            loaders->iconpack(QStringLiteral("item_icon_attachment"), iconBox, p.str(QStringLiteral("icons_folder")));
    }
    for (const auto& tf : {titleTF, details})
        if (tf) {
            // With W 480, indent 10 and a container of 40, the icon starts at 20 and the text runs
            // from 70 to 460, leaving two indents on the right.
            tf->setX(iw + 3 * i);
            tf->setWidth(W - iw - 5 * i);
        }

    const auto shownTitle = ItemLayout::showText(*this, QStringLiteral("TitleTF"), title);
    const auto shownCounter = ItemLayout::showText(*this, QStringLiteral("DetailsTF"), counter_text);
    ItemLayout::centreLines(H, shownTitle, {shownCounter});
    // The icon's top is level with the title.
    if (shownTitle && iconBox && iconBox->parent() == this)
        iconBox->setY(shownTitle->y());

    openOnTap(child(QStringLiteral("CTA_button")), externalUrl);
}
