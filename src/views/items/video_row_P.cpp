/*
 * Lays out a link row of fixed height: colours first, then the two images, then the texts, then
 * the tap. The colours come from the page that holds the row, so that page must be set before the
 * layout runs. The icon is settled ahead of the texts because a row without one moves and widens
 * its lines. Vertical centring comes after the texts are filled in, and the icon finally lines up
 * with the title.
 */
#include "views/items/video_row_P.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Loaders.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "views/TapFilter.h"

namespace {

// The lines that move to the row's left margin when there is no icon; the names must match the
// template's fields.
const char* const kLines[] = {"TitleP1", "TitleP2", "counterTF"};

} // namespace

video_row_P::video_row_P(Initialize& app) : ItemPart(app, QStringLiteral("video_row_P")) {}

void video_row_P::layOut()
{
    const double h = rowH_;
    TapFilter::useTouchPoints(app());
    const ItemLayout::PageColours c = ItemLayout::PageColours::of(parentContainer, preset_);
    if (const NodePtr fill = child(QStringLiteral("fullColorContainer")))
        Ui::setColor(*fill, c.ui, 0.2);
    // Title and counter share the base colour, the subtitle takes the sub colour. A field the
    // template lacks is skipped.
    for (const auto& [name, colour] : {std::pair{"TitleP1", c.base}, {"TitleP2", c.sub}, {"counterTF", c.base}})
        if (const auto tf = ItemLayout::field(*this, QLatin1String(name)))
            tf->setTextColor(colour);
    if (const NodePtr div = child(QStringLiteral("rowDiv")))
        Ui::setColor(*div, c.ui, 1);
    const NodePtr iconBox = child(QStringLiteral("iconContainer"));
    const NodePtr chevronBox = child(QStringLiteral("chevronContainer"));
    if (preset_.flag(QStringLiteral("item_colorize_icons")))
        for (const NodePtr& b : {iconBox, chevronBox})
            if (b)
                Ui::setColor(*b, c.ui, 1);

    Loaders* loaders = app().get<Loaders>();
    const Conf* conf = app().get<Conf>();
    const QString chevron = conf ? conf->Params.str(QStringLiteral("icon_chevron_right")) : QString();
    // The chevron's path comes from the configuration. With no path the box is removed; with a
    // path but no loader it stays, unfilled.
    if (chevronBox && !chevron.isEmpty()) {
        if (loaders)
            loaders->loadImage(ItemLayout::domainRoot(app()) + chevron, 0.5, chevronBox, chevronBox->width(),
                               chevronBox->height(), QStringLiteral("chevronRight"), QStringLiteral("proportionalInside"));
    } else if (chevronBox) {
        removeChild(chevronBox);
    }

    if (iconBox && !icon.isEmpty()) {
        if (loaders)
            loaders->loadImage(ItemLayout::domainRoot(app()) + icon, 0.5, iconBox, iconBox->width(), iconBox->height(),
                               {}, QStringLiteral("proportionalInside"));
    } else {
        // Fixed margins, not indents.
        for (const char* name : kLines)
            if (const auto tf = ItemLayout::field(*this, QLatin1String(name))) {
                tf->setX(20);
                tf->setWidth(width() - 40);
            }
        if (iconBox)
            removeChild(iconBox);
    }

    const auto shownTitle = ItemLayout::showText(*this, QStringLiteral("TitleP1"), title);
    const auto shownSubtitle = ItemLayout::showText(*this, QStringLiteral("TitleP2"), subtitle);
    const auto shownCounter = ItemLayout::showText(*this, QStringLiteral("counterTF"), counter_text);
    // Needs the fields as showText returned them, after their texts are in, since centring within
    // h depends on which lines are shown and how high they are.
    ItemLayout::centreLines(h, shownTitle, {shownSubtitle, shownCounter});
    // The local pointer keeps a removed icon box alive, so the parent test is what tells whether
    // the box is still in the row.
    if (shownTitle && iconBox && iconBox->parent() == this)
        iconBox->setY(shownTitle->y());

    openOnTap(child(QStringLiteral("CTA_button")), externalUrl);
}
