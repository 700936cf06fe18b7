/*
 * Lays out an info box of fixed height with one or two columns of icon, main line and details
 * line. Horizontal work comes first: each column gets its full width, then icons push the texts
 * right and narrow them. The vertical pass follows, because it stacks the fields by the heights
 * they have once their text is in. The left column's height alone sets the offset that centres
 * everything, and the tap target is wired or removed at the end.
 */
#include "views/items/fixH_extrafield_row.h"

#include "Initialize.h"
#include "Startup/Loaders.h"
#include "display/TextField.h"
#include "views/items/ItemTextStyles.h"

namespace {
const QString kExternalUrl = QStringLiteral("External URL");
}

fixH_extrafield_row::fixH_extrafield_row(Initialize& app) : ItemPart(app, QStringLiteral("fixH_extrafield_row")) {}

void fixH_extrafield_row::layOut()
{
    const double R = rowH_, W = rowW_, p = indent_;
    const Record& preset = preset_;
    const ItemTextStyles styles = ItemTextStyles::build(preset);
    const auto intro = ItemLayout::field(*this, QStringLiteral("IntrotextTF"));
    const auto details = ItemLayout::field(*this, QStringLiteral("DetailsTF"));
    const auto intro2 = ItemLayout::field(*this, QStringLiteral("Introtext2TF"));
    const auto details2 = ItemLayout::field(*this, QStringLiteral("Details2TF"));
    for (const auto& tf : {intro, intro2})
        if (tf)
            styles.primary.applyTo(*tf);
    for (const auto& tf : {details, details2})
        if (tf)
            styles.secondary.applyTo(*tf);

    tintFill();
    tintDivider(0.5, W);
    stretchBackground();
    if (const NodePtr hit = child(QStringLiteral("CTA_button")))
        hit->setWidth(W);

    // Gives both lines of a column the same left edge and width; absent fields are skipped.
    const auto column = [](const std::shared_ptr<TextField>& a, const std::shared_ptr<TextField>& b, double x,
                           double w) {
        for (const auto& tf : {a, b})
            if (tf) {
                tf->setX(x);
                tf->setWidth(w);
            }
    };
    // Moves the left edge right by the given amount and takes the same amount off the width, so
    // the right edge stays where it was.
    const auto shift = [](const std::shared_ptr<TextField>& a, const std::shared_ptr<TextField>& b, double by) {
        for (const auto& tf : {a, b})
            if (tf) {
                tf->setX(tf->x() + by);
                tf->setWidth(tf->width() - by);
            }
    };
    // The left column first spans the whole row, as if there were no second one. With W = 320 and
    // p = 10 it runs from 20 to 300, and the right column from 170 to 300.
    column(intro, details, 2 * p, W - 4 * p);
    column(intro2, details2, W / 2 + p, W / 2 - 3 * p);

    Loaders* loaders = app().get<Loaders>();
    const QString folder = preset.str(QStringLiteral("icons_folder"));
    // Remains 0 without a left icon; the narrowing for a second icon below subtracts it.
    double leftShift = 0;
    const NodePtr iconBox = child(QStringLiteral("iconContainer"));
    if (!icon.isEmpty() && iconBox) {
        if (loaders)
            loaders->iconpack(icon, iconBox, folder);
        // With p = 10 and an icon box 40 wide, the texts move by 50: they start at 70 and, for W =
        // 320, are 230 wide.
        iconBox->setX(2 * p);
        leftShift = iconBox->width() + p;
        shift(intro, details, leftShift);
    } else if (iconBox) {
        removeChild(iconBox);
    }
    const NodePtr iconBox2 = child(QStringLiteral("iconContainer2"));
    // Only a right icon narrows the left column; right texts without one leave it at full width.
    // In the 320 wide example with both icons 40 wide, the left texts become 160 - 30 - 50 = 80
    // wide and end at 150, while the right ones run from 220 to 300.
    if (!icon2.isEmpty() && iconBox2) {
        if (loaders)
            loaders->iconpack(icon2, iconBox2, folder);
        // The left column ends p before the middle, its icon's room kept, so that its
        // text never runs under the right icon.
        for (const auto& tf : {intro, details})
            if (tf)
                tf->setWidth(W / 2 - 3 * p - leftShift);
        iconBox2->setX(W / 2 + p);
        shift(intro2, details2, iconBox2->width() + p);
    } else if (iconBox2) {
        removeChild(iconBox2);
    }

    double y = 0, textH = 0;
    // Taken before any field is moved; it places the right main line when no left one is shown.
    const double authoredIntroY = intro ? intro->y() : 0;
    const auto shownIntro = ItemLayout::showText(*this, QStringLiteral("IntrotextTF"), introtext);
    if (shownIntro) {
        shownIntro->setY(y);
        y += shownIntro->height();
        textH += shownIntro->height();
    }
    const auto shownDetails = ItemLayout::showText(*this, QStringLiteral("DetailsTF"), detailsText);
    if (shownDetails) {
        shownDetails->setY(y);
        y += shownDetails->height();
        textH += shownDetails->height();
    }
    const auto shownIntro2 = ItemLayout::showText(*this, QStringLiteral("Introtext2TF"), introtext2);
    if (shownIntro2)
        shownIntro2->setY(shownIntro ? shownIntro->y() : authoredIntroY);
    const auto shownDetails2 = ItemLayout::showText(*this, QStringLiteral("Details2TF"), detailsText2);
    // Lines up with the left details when they are shown, whatever the height of the right main
    // line; otherwise it goes directly under the right main line.
    if (shownDetails2)
        shownDetails2->setY(shownDetails ? shownDetails->y()
                                         : shownIntro2 ? shownIntro2->y() + shownIntro2->height() : 0);

    // The left column is centred; the right one follows its lines.
    const double offset = (R - textH) / 2;
    for (const auto& tf : {shownIntro, shownDetails, shownIntro2, shownDetails2})
        if (tf)
            tf->setY(tf->y() + offset);

    // An address of blanks alone counts as none. Trimming serves only this test; the address is
    // passed on unchanged.
    if (!externalUrl.trimmed().isEmpty())
        openOnTap(child(QStringLiteral("CTA_button")), externalUrl, kExternalUrl);
    else
        ItemLayout::removeChild(*this, QStringLiteral("CTA_button"));
}
