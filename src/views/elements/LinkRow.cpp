/*
 * Lays out a full-width row in its authored height, from icon box and text column to tap area.
 * layout() fixes the geometry first, then loads the images, shows and centres the texts, and ends
 * with outlines, tap and render cache. The load, tap and after-outline steps are virtual, so a
 * variant changes them without repeating the sequence.
 */
#include "views/elements/LinkRow.h"

#include "display/TextField.h"

void LinkRow::layout()
{
    // The authored height is the row's, measured before anything moves.
    row_height = height();
    prepare();
    row_width = baseW();
    const double p = indent();

    // Measured now because loadIconStep() may remove the box, and iconW is still needed to widen
    // the column.
    const NodePtr icon = child(QStringLiteral("iconContainer"));
    const double iconW = icon ? icon->width() : 0;
    const double iconH = icon ? icon->height() : 0;
    if (icon)
        icon->setPosition(2 * p, (row_height - iconH) / 2);
    const auto texts = {field("TitleTF"), field("SubtitleTF"), field("DetailsTF")};
    for (const auto& f : texts)
        if (f) {
            f->setX(3 * p + iconW);
            f->setWidth(row_width - iconW - 5 * p);
        }
    if (const NodePtr div = child(QStringLiteral("rowDiv"))) {
        div->setWidth(row_width);
        div->setPosition(row_width / 2, row_height);
    }
    for (const char* name : {"fullColorContainer", "CTA_button"})
        if (const NodePtr n = child(QLatin1String(name)))
            n->setWidth(row_width);

    tintBackground();
    dividers({"rowDiv"});
    loadBackgroundStep();
    if (!loadIconStep())
        for (const auto& f : texts)
            if (f) {
                f->setX(f->x() - iconW);
                f->setWidth(f->width() + iconW);
            }

    const auto title = showText("TitleTF", titleShown(), AspectParams.str(QStringLiteral("title")));
    const auto subtitle = showText("SubtitleTF", subtitleShown(), AspectParams.str(QStringLiteral("subtitle")));
    const auto counter = showText("DetailsTF", counterShown(), TypeParams.str(QStringLiteral("counter_text")));
    TitlesHeight = 0;
    for (const auto& f : {title, subtitle, counter})
        if (f)
            TitlesHeight += f->textHeight();

    // The stacked texts are centred; a title is lifted by its field's top margin.
    vOffset = (row_height - TitlesHeight) / 2;
    // In a row 80 high, with a title field 30 high holding 24 of text and a subtitle of 16, the
    // start is 20; the lift of 3 puts the title at 17 and the subtitle at 41.
    if (title) {
        vOffset -= (title->height() - title->textHeight()) / 2;
        title->setY(vOffset);
        vOffset += title->textHeight();
    }
    if (subtitle) {
        subtitle->setY(vOffset);
        vOffset += subtitle->textHeight();
    }
    if (counter)
        counter->setY(vOffset);

    outlines();
    // After outlines(), since a variant may move the fields into another node here.
    afterOutlines();
    tapStep();
    useRenderCache();
}
