/*
 * Lays out a square box in two stages. Sizes, horizontal positions and colours come first; then
 * the column's parts are shown and measured, because their total height must be known before the
 * first one can be placed.
 */
#include "views/elements/LinkBox.h"

#include "Startup/Ui.h"
#include "display/TextField.h"

#include <cmath>

void LinkBox::layout()
{
    prepare();
    row_width = baseW() / share_;
    row_height = row_width;
    const double p = indent();

    const NodePtr icon = child(QStringLiteral("iconContainer"));
    // Read before loadIcon() runs, so the column reckons with the container's size at this point.
    const double iconW = icon ? icon->width() : 0;
    const double iconH = icon ? icon->height() : 0;
    const auto suggested = field("suggestedHeightTF");
    if (suggested)
        suggested->setX(row_width - suggested->width() - p);
    if (icon)
        icon->setX((row_width - iconW) / 2);
    for (const char* name : {"TitleTF", "SubtitleTF", "DetailsTF"})
        if (const auto f = field(name)) {
            f->setX(p);
            f->setWidth(row_width - 2 * p);
        }
    sizeParts(row_width, row_height);

    tintBackground();
    if (suggested)
        suggested->setTextColor(baseColor);
    dividers({"rowDiv", "sideDiv"});
    loadBackground(row_width, row_height, 1);

    // The column: the icon, then the texts that are shown.
    elementsHeight = 0;
    const bool withIcon = loadIcon(0.5);
    if (withIcon)
        elementsHeight += iconH;
    const auto title = showText("TitleTF", titleShown(), AspectParams.str(QStringLiteral("title")));
    const auto subtitle = showText("SubtitleTF", subtitleShown(), AspectParams.str(QStringLiteral("subtitle")));
    const auto counter = showText("DetailsTF", counterShown(), TypeParams.str(QStringLiteral("counter_text")));
    // LinkBox_half counts whole field heights here, LinkBox_third only the text heights.
    for (const auto& f : {title, subtitle, counter})
        if (f)
            elementsHeight += fieldHeights_ ? f->height() : f->textHeight();

    countText = 0;
    // In a box 320 high, an icon of 80 and texts of 30 and 20 add up to 130, so the icon starts at
    // 95, the title at 175 and the subtitle at 205. A column taller than the box gives a negative
    // start and overhangs equally at top and bottom.
    double y = (row_height - elementsHeight) / 2;
    if (withIcon && icon) {
        icon->setY(y);
        ++countText;
        y += iconH;
    }
    for (const auto& f : {title, subtitle})
        if (f) {
            f->setY(y);
            ++countText;
            y += f->textHeight();
        }
    // The counter closes the column, so y needn't move on after it.
    if (counter) {
        counter->setY(y);
        ++countText;
    }

    showSuggestedHeight(elementsHeight, countText);

    outlines();
    prepareTap();
}
