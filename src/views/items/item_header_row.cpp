/*
 * Restyles a block heading from the preset of its page and supplies its geometry. style() first
 * formats the three text fields in one loop, then tints the background, divider and chevron with
 * one shared UI colour. The geometry depends on whether an icon and a chevron path are set, so
 * both belong on the row before it is laid out.
 */
#include "views/items/item_header_row.h"

#include "Initialize.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "views/items/ItemTextStyles.h"
#include "views/items/ItemPageColours.h"

#include <algorithm>
#include <cmath>

namespace {

double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

} // namespace

item_header_row::item_header_row(Initialize& app) : ItemHeading(app, QStringLiteral("item_header_row")) {}

double item_header_row::leadingFor(double size, double percent)
{
    // Size 15 at 90 percent: 15 - 13.5 = 1.5, rounded to 2, gives a leading of -2. At 100 percent
    // the result is zero.
    return -roundHalfUp(size - size * percent / 100);
}

void item_header_row::style()
{
    const Record& p = preset_;
    struct Line {
        const char* field;
        const char* face;
        const char* colour;
        const char* size;
        const char* leading;
        bool reduced; // 0.8 of the item size, rounded; else the size with its fraction cut
    };
    for (const Line& l : {Line{"TitleTF", "element_title_font_type", "element_title_font_color",
                               "item_title_font_size", "item_title_font_leading", true},
                          Line{"IntrotextTF", "element_subtitle_font_type", "element_subtitle_font_color",
                               "item_subtitle_font_size", "item_subtitle_font_leading", true},
                          Line{"DetailsTF", "element_secondary_font_type", "element_secondary_font_color",
                               "element_secondary_font_size", "element_secondary_font_leading", false}}) {
        const auto tf = ItemLayout::field(*this, QLatin1String(l.field));
        if (!tf)
            continue;
        // Starts from the field's own format, so a key that is empty or unreadable leaves that
        // property as it was.
        TextFormat f = tf->defaultTextFormat();
        if (const QString face = p.str(QLatin1String(l.face)); !face.isEmpty())
            f.font = face;
        if (const auto c = ItemKeys::colour(p, QLatin1String(l.colour)))
            f.color = *c;
        // A title size of 18 becomes 14.4 and then 14; a details size of 15.7 becomes 15. Zero and
        // negative sizes are ignored.
        if (const auto s = ItemKeys::number(p, QLatin1String(l.size)); s && *s > 0)
            f.size = l.reduced ? roundHalfUp(*s * 0.8) : std::trunc(*s);
        // Computed from the size settled just above, so this step must follow it.
        if (const auto L = ItemKeys::number(p, QLatin1String(l.leading)))
            f.leading = leadingFor(f.size, *L);
        tf->setTextFormat(f);
    }

    const NodePtr page = parentContainer.lock();
    const ItemPageColours* colours = ItemPageColours::of(page.get());
    const quint32 ui = colours ? colours->uiColor : p.colour(QStringLiteral("contents_ui_color"), 0);
    // NaN would pass through std::clamp unchanged, hence the finite test first; such an opacity
    // counts as 0.
    if (const NodePtr fill = child(QStringLiteral("fullColorContainer")))
        Ui::setColor(*fill, ui, std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0);
    if (const NodePtr div = child(QStringLiteral("rowDiv")))
        Ui::setColor(*div, ui, 0.5);
    if (p.flag(QStringLiteral("item_colorize_icons")))
        if (const NodePtr chev = child(QStringLiteral("chevronContainer")))
            Ui::setColor(*chev, ui, 1);
}

HeadingGeometry item_header_row::geometry(double W, double p, double iw, double cw) const
{
    return HeadingGeometry::headerRow(W, p, iw, cw, !icon.isEmpty(), !chevron.isEmpty());
}
