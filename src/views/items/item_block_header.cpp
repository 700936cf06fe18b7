/*
 * Supplies the block header's own parts of the layout in ItemHeading: text formats and colours,
 * the geometry choice, the chevron and the bottom divider. They are overrides that work on the
 * children and preset held by the base, and none of them sets the heading's texts.
 */
#include "views/items/item_block_header.h"

#include "Initialize.h"
#include "Startup/Loaders.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "views/items/ItemTextStyles.h"

item_block_header::item_block_header(Initialize& app) : ItemHeading(app, QStringLiteral("item_block_header")) {}

void item_block_header::style()
{
    const Record& p = preset_;
    for (const auto& [name, prefix] : {std::pair{"TitleTF", "item_block_header_title"},
                                       std::pair{"IntrotextTF", "item_block_header_subtitle"},
                                       std::pair{"DetailsTF", "item_block_header_details"}})
        if (const auto tf = ItemLayout::field(*this, QLatin1String(name)))
            ItemTextFormat::read(p, QLatin1String(prefix)).applyTo(*tf);

    // Without a background colour in the preset the fill keeps its authored look.
    if (const std::optional<quint32> bg = ItemKeys::colour(p, QStringLiteral("item_block_header_background_color")))
        if (const NodePtr fill = child(QStringLiteral("fullColorContainer")))
            Ui::setColor(*fill, *bg, ItemLayout::opacity(p, QStringLiteral("item_block_header_opacity")));
    // Shared by both dividers and, if the preset asks for it, the chevron; 0 is the fallback when
    // the preset has no such colour. The top divider is drawn stronger than the bottom one, 0.5
    // against 0.3.
    const quint32 ui = p.colour(QStringLiteral("contents_ui_color"), 0);
    if (const NodePtr div = child(QStringLiteral("rowDiv")))
        Ui::setColor(*div, ui, 0.5);
    if (const NodePtr div = child(QStringLiteral("rowDivBottom")))
        Ui::setColor(*div, ui, 0.3);
    if (p.flag(QStringLiteral("item_colorize_icons")))
        if (const NodePtr chev = child(QStringLiteral("chevronContainer")))
            Ui::setColor(*chev, ui, 1);
}

HeadingGeometry item_block_header::geometry(double W, double i, double iw, double cw) const
{
    // Only the exact text "left" puts the icon at the left; an empty or unknown placement counts
    // as right. Whether there is an icon or a chevron is passed too, because both take room from
    // the texts.
    return HeadingGeometry::blockHeader(W, i, iw, cw, iconPlacement == QLatin1String("left"), !icon.isEmpty(),
                                        chevron);
}

void item_block_header::loadChevron(const NodePtr& box)
{
    if (Loaders* loaders = app().get<Loaders>())
        loaders->iconpack(QStringLiteral("item_block_header_chevron_right"), box,
                          preset_.str(QStringLiteral("icons_folder")));
}

void item_block_header::finish(double, double H)
{
    // Waits for the final height H, as the divider sits on the bottom edge of the finished row.
    // Without bottomRow the child is removed, so it can't show at its authored place.
    if (const NodePtr bottom = child(QStringLiteral("rowDivBottom"))) {
        if (bottomRow)
            bottom->setY(H);
        else
            removeChild(bottom);
    }
}
