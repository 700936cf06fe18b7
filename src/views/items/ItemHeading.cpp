/*
 * Lays out a heading row in two stages: pure arithmetic places icon, chevron and text column
 * across the row, then the text lines are stacked down it. A subclass picks the arithmetic through
 * geometry() and supplies the look through style() and the chevron hooks. Boxes are measured and
 * positioned first, and only then filled or removed according to the icon, the address and
 * wantsChevron().
 */
#include "views/items/ItemHeading.h"

#include "Initialize.h"
#include "Startup/Loaders.h"
#include "display/TextField.h"
#include "views/TapFilter.h"

HeadingGeometry HeadingGeometry::blockHeader(double W, double i, double iw, double cw, bool iconLeft, bool icon,
                                             bool chevron)
{
    HeadingGeometry g;
    // With W 400, i 10, an icon of 40 and a chevron of 20: icon at the left gives icon x 10, text
    // 60 to 360, chevron x 370; icon at the right gives text 20 to 310, chevron x 320, icon x 350.
    // The text ends one indent before its neighbour in both cases.
    if (iconLeft) {
        g.iconX = i;
        g.chevronX = W - cw - i;
        g.textX = iw + 2 * i;
        g.textWidth = W - cw - iw - 4 * i;
    } else {
        g.iconX = W - iw - i;
        g.chevronX = W - iw - cw - 2 * i;
        g.textX = 2 * i;
        g.textWidth = W - cw - iw - 5 * i;
    }
    // In the same example without an icon, the left layout's text runs from 10 to 360 and the
    // right layout's from 20 to 360, with the chevron at 370.
    if (!icon) {
        g.textWidth += iw + i;
        if (iconLeft)
            g.textX -= iw + i;
        else
            // The texts take the icon's place: the chevron goes to the edge with them,
            // so they never run under it.
            g.chevronX = W - cw - i;
    }
    // The right layout also gains the gap between chevron and icon, so its text ends at 340, still
    // one indent before the icon at 350. The left layout's text ends at 380.
    if (!chevron)
        g.textWidth += iconLeft ? cw : cw + i;
    return g;
}

HeadingGeometry HeadingGeometry::headerRow(double W, double p, double iw, double cw, bool icon, bool chevron)
{
    HeadingGeometry g;
    g.iconX = W - iw - 2 * p;
    g.textX = 2 * p;
    g.textWidth = W - 5 * p - iw;
    if (!icon)
        g.textWidth += iw + p;
    // With W 400, p 10, an icon of 40 and a chevron of 20, the icon moves from 340 to 320 and the
    // text, starting at 20, ends at 290 instead of 330. The chevron stands at 370, one indent
    // after the icon's right edge.
    if (chevron) {
        g.chevronX = W - cw - p;
        g.textWidth -= 2 * p + cw;
        g.iconX -= cw;
    }
    return g;
}

ItemHeading::ItemHeading(Initialize& app, QString name) : ItemPart(app, std::move(name)) {}

void ItemHeading::loadInto(const NodePtr& box, const QString& path)
{
    if (Loaders* loaders = app().get<Loaders>())
        loaders->loadImage(ItemLayout::domainRoot(app()) + path, 0.5, box, box->width(), box->height());
}

void ItemHeading::layOut()
{
    const double H = rowH_, W = rowW_, i = indent_;
    TapFilter::useTouchPoints(app());
    // Formats go on before placeLines() measures the fields, because line heights follow from the
    // font.
    style();

    const NodePtr iconBox = child(QStringLiteral("iconContainer"));
    const NodePtr chevronBox = child(QStringLiteral("chevronContainer"));
    const double iw = iconBox ? iconBox->width() : 0;
    const double cw = chevronBox ? chevronBox->width() : 0;

    // Both widths come from the template's boxes even if a box is removed further down, so
    // geometry() itself has to account for a missing icon or chevron.
    const HeadingGeometry g = geometry(W, i, iw, cw);
    if (iconBox)
        iconBox->setX(g.iconX);
    if (chevronBox)
        chevronBox->setX(g.chevronX);
    for (const char* name : {"TitleTF", "IntrotextTF", "DetailsTF"})
        if (const auto tf = ItemLayout::field(*this, QLatin1String(name))) {
            tf->setX(g.textX);
            tf->setWidth(g.textWidth);
        }
    for (const char* name : {"fullColorContainer", "CTA_button", "rowDiv", "rowDivBottom"})
        if (const NodePtr n = child(QLatin1String(name)))
            n->setWidth(W);
    for (const char* name : {"rowDiv", "rowDivBottom"})
        if (const NodePtr n = child(QLatin1String(name)))
            n->setX(W / 2); // centre-registered
    finish(W, H);

    if (iconBox) {
        if (!icon.isEmpty())
            loadInto(iconBox, icon);
        else
            removeChild(iconBox);
    }
    if (chevronBox) {
        if (wantsChevron())
            loadChevron(chevronBox);
        else
            removeChild(chevronBox);
    }

    // Needs the column width set above, since the height of a text can depend on the width it is
    // given.
    placeLines(H);

    if (!externalUrl.isEmpty()) {
        openOnTap(child(QStringLiteral("CTA_button")), externalUrl);
    } else {
        // A row that opens nothing shows no chevron either.
        ItemLayout::removeChild(*this, QStringLiteral("CTA_button"));
        ItemLayout::removeChild(*this, QStringLiteral("chevronContainer"));
    }
}

void ItemHeading::placeLines(double H)
{
    std::vector<std::shared_ptr<TextField>> shown;
    double block = 0;
    // showText() takes empty lines out of the row and returns null for them, so they leave no gap.
    for (const auto& [name, text] : {std::pair{"TitleTF", title}, std::pair{"IntrotextTF", introtext},
                                     std::pair{"DetailsTF", details}})
        if (const auto tf = ItemLayout::showText(*this, QLatin1String(name), text)) {
            block += tf->height();
            shown.push_back(tf);
        }
    // The lines sit tightly one under the other, the block centred in the row.
    double v = (H - block) / 2;
    for (const auto& tf : shown) {
        tf->setY(v);
        v += tf->textHeight();
    }
}
