#pragma once

#include "views/items/ItemPart.h"

#include <QString>

// Where the parts of a heading row go across the row (base units): the icon, the
// chevron and the column of the three text lines.
struct HeadingGeometry {
    double iconX = 0;
    double chevronX = 0;
    double textX = 0;
    double textWidth = 0;

    // The block header: the icon at the left edge (`iconLeft`) or the right one, the
    // chevron beside it, indent i. Without an icon the texts widen into its place
    // (and start at i when it stood at the left); without a chevron they widen into
    // the chevron's.
    static HeadingGeometry blockHeader(double W, double i, double iconW, double chevronW, bool iconLeft, bool icon,
                                       bool chevron);
    // The item header row: the icon at the right, the chevron outside it at the right
    // edge and the icon moved left by the chevron's width, indent p.
    static HeadingGeometry headerRow(double W, double p, double iconW, double chevronW, bool icon, bool chevron);
};

// A heading row of an item page: up to three plain lines (TitleTF, IntrotextTF,
// DetailsTF) centred in its authored height, an image icon (iconContainer), a chevron
// (chevronContainer), a background (fullColorContainer), a divider (rowDiv) and, with
// an address, a tap area (CTA_button) whose tap opens the address in the browser.
// The block header and the lighter header row differ in their look (formats, tints,
// icon places) and share the rest here.
class ItemHeading : public ItemPart {
public:
    ItemHeading(Initialize& app, QString name);

    // Set by the creator before the row is added.
    QString icon;        // image path under the server base URL; "" none
    QString title;       // the three lines; "" leaves a line out
    QString introtext;
    QString details;
    QString externalUrl; // opened on a tap; "" makes the row inert

protected:
    void layOut() final;
    // The look: formats on the three fields, tints of background, dividers, chevron.
    virtual void style() = 0;
    virtual HeadingGeometry geometry(double W, double indent, double iconW, double chevronW) const = 0;
    virtual bool wantsChevron() const = 0;
    virtual void loadChevron(const NodePtr& box) = 0;
    // After the common layout (the block header's bottom divider).
    virtual void finish(double W, double H) { (void)W, (void)H; }

    // Loads an image of the server into a box at its authored size, fitted inside,
    // centred, fading in over 0.5 s.
    void loadInto(const NodePtr& box, const QString& path);

private:
    void placeLines(double H);
};
