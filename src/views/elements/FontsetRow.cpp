/*
 * Lays out a sample of the font faces: layout() walks the list from faces() and gives each line
 * its format, text and place. Dividers and background get their sizes next, and colours and the
 * background image come last.
 */
#include "views/elements/FontsetRow.h"

#include "display/TextField.h"
#include "views/TapFilter.h"

// The position in the list picks the field: entry 0 goes to tf1, entry 6 to tf7. The list is built
// on the first call and stays valid after it.
const QStringList& FontsetRow::faces()
{
    static const QStringList f = {QStringLiteral("standard-light"), QStringLiteral("standard-regular"),
                                  QStringLiteral("standard-bold"),  QStringLiteral("option-light"),
                                  QStringLiteral("option-regular"), QStringLiteral("option-bold"),
                                  QStringLiteral("special-font")};
    return f;
}

void FontsetRow::layout()
{
    TapFilter::useTouchPoints(app_);
    const double p = indent();
    row_height = height();
    row_width = baseW();
    const double W = row_width;
    for (int i = 0; i < faces().size(); ++i) {
        const auto f = field(QStringLiteral("tf%1").arg(i + 1).toLatin1().constData());
        if (!f)
            continue;
        TextFormat format = f->defaultTextFormat(); // the size is the template's
        format.color = 0x000000;
        format.font = faces().at(i);
        // Set before the text, so that the face name written below takes this format as the
        // field's default.
        ElementStyle::applyFormat(*f, format);
        f->setAutoSize(TextAutoSize::Left);
        f->setText(faces().at(i));
        // Leaves two indents on both sides: with W 640 and p 10 the field runs from 20 to 620.
        f->setX(2 * p);
        f->setWidth(W - 4 * p);
    }
    for (const char* name : {"rowDiv", "rowDiv2", "rowDiv3"})
        if (const NodePtr div = child(QLatin1String(name))) {
            div->setWidth(W);
            div->setX(W / 2);
        }
    if (const NodePtr bkg = child(QStringLiteral("fullColorContainer")))
        bkg->setWidth(W);

    resolveColours(style());
    tintBackground();
    dividers({"rowDiv", "rowDiv2", "rowDiv3"});
    loadBackground(W, row_height, 1);
}
