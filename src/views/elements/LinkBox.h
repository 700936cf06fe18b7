#pragma once

#include "views/elements/LinkElement.h"

// A square link box set side by side with others: icon, title, subtitle and counter
// as one column centred in the box, dividers along its bottom (rowDiv) and its left
// edge (sideDiv), and, when its record asks, its suggested height (suggestedHeightTF):
// what the column needs plus four indents. Boxes are not render-cached.
class LinkBox : public LinkElement {
public:
    double elementsHeight = 0; // the centred column's height
    unsigned countText = 0;    // parts shown in the column

protected:
    // `share`: the box's part of the design width (2 or 3); `fieldHeights`: the column
    // counts the text fields' heights (margins included) rather than their text heights.
    LinkBox(Initialize& app, QString className, double share, bool fieldHeights)
        : LinkElement(app, std::move(className)), share_(share), fieldHeights_(fieldHeights)
    {
    }
    void layout() override;

private:
    double share_;
    bool fieldHeights_;
};

// Half the design width, square.
class LinkBox_half : public LinkBox {
public:
    explicit LinkBox_half(Initialize& app) : LinkBox(app, QStringLiteral("LinkBox_half"), 2, true) {}
};

// A third of the design width (not a whole number), square.
class LinkBox_third : public LinkBox {
public:
    explicit LinkBox_third(Initialize& app) : LinkBox(app, QStringLiteral("LinkBox_third"), 3, false) {}
};
