#include "views/items/attachment_row.h"

#include "Initialize.h"
#include "Startup/Loaders.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "views/items/ItemTextStyles.h"

attachment_row::attachment_row(Initialize& app) : ItemPart(app, QStringLiteral("attachment_row")) {}

void attachment_row::layOut()
{
    const double H = height();
    const double W = ItemLayout::rowWidth(app());
    const double i = ItemLayout::indent(app());
    const Record p = preset();
    ItemLayout::touchPoints(*this);

    const auto titleTF = ItemLayout::field(*this, QStringLiteral("TitleTF"));
    const auto details = ItemLayout::field(*this, QStringLiteral("DetailsTF"));
    if (titleTF)
        ItemTextFormat::read(p, QStringLiteral("element_primary")).applyTo(*titleTF);
    if (details)
        ItemTextFormat::read(p, QStringLiteral("element_secondary")).applyTo(*details);

    const quint32 ui = p.colour(QStringLiteral("contents_ui_color"), 0);
    const NodePtr fill = child(QStringLiteral("fullColorContainer"));
    // The rows take a background only where the block headers have one.
    if (fill && !p.isEmpty(QStringLiteral("item_block_header_background_color")))
        if (const auto bg = ItemKeys::colour(p, QStringLiteral("element_background_color")))
            Ui::setColor(*fill, *bg, ItemLayout::opacity(p, QStringLiteral("element_background_opacity")));
    if (fill)
        fill->setWidth(W);
    if (const NodePtr div = child(QStringLiteral("rowDiv"))) {
        Ui::setColor(*div, ui, 0.3);
        div->setWidth(W - 4 * i);
        div->setX(W / 2);
    }
    const NodePtr iconBox = child(QStringLiteral("iconContainer"));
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
            tf->setX(iw + 3 * i);
            tf->setWidth(W - iw - 5 * i);
        }

    double block = 0;
    for (const auto& [tf, text] : {std::pair{titleTF, title}, std::pair{details, counter_text}}) {
        if (!tf)
            continue;
        if (text.isEmpty()) {
            removeChild(tf);
            continue;
        }
        tf->setText(text);
        block += tf->textHeight();
    }
    double v = (H - block) / 2;
    if (titleTF && titleTF->parent() == this) {
        v -= (titleTF->height() - titleTF->textHeight()) / 2;
        titleTF->setY(v);
        v += titleTF->textHeight();
        // The icon's top is level with the title.
        if (iconBox && iconBox->parent() == this)
            iconBox->setY(titleTF->y());
    }
    if (details && details->parent() == this)
        details->setY(v);

    openOnTap(child(QStringLiteral("CTA_button")), externalUrl);
}
