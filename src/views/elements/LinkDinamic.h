#pragma once

#include "display/StyleSheet.h"
#include "views/elements/LinkElement.h"

class TextField;

// The link elements the server sizes: width element_width percent of the design width,
// height element_height (on tablets element_height_t, also when that is empty: an empty
// height is 0 high), an HTML text after the titles (box_text_after, styled by the element
// style sheet), a divider along the bottom (rowDiv) and one along the left edge (sideDiv),
// and on request the height that would fit the content (suggestedHeightTF).
//
// Template children beside the link element's: textAfterTF, sideDiv, suggestedHeightTF.
// Links inside the text after are not followed: the tap area covers the element.
class LinkDinamic : public LinkElement {
public:
    double TitlesHeight = 0; // the block height that is centred
    double vOffset = 0;      // the running vertical position
    double textHeight = 0;   // the content's height, gaps included
    unsigned countText = 0;  // blocks shown
    StyleSheetPtr htmlStyle; // the element style sheet of the text after

protected:
    using LinkElement::LinkElement;
    void layout() override;
    // The icon and the text column of the view's kind.
    virtual void arrange() = 0;
    virtual bool renderCached() const { return false; }

    // The icon slot and its authored size (I x Ih; 0 without a slot).
    struct IconSlot {
        NodePtr node;
        double I = 0, Ih = 0;
    };
    IconSlot iconSlot() const;
    // The title, subtitle, counter and text after that are shown (null: removed).
    struct Column {
        std::shared_ptr<TextField> title, subtitle, counter, after;
    };
    Column showColumn();
    // box_text_after as HTML in textAfterTF, auto-sized around its centre; the field goes
    // when there is none.
    std::shared_ptr<TextField> showTextAfter();
    // The block at the running position, which then moves on by `advance`.
    void stack(Node& block, double advance);
    // The text after, one indent below the blocks above it.
    void stackTextAfter(TextField& after);
};

// Icon at the left, the column beside it, centred in the height the server gives.
// Drawn from a render cache from the start of its layout.
class LinkRow_dinamic : public LinkDinamic {
public:
    explicit LinkRow_dinamic(Initialize& app) : LinkDinamic(app, QStringLiteral("LinkRow_dinamic")) {}

protected:
    void arrange() override;
    bool renderCached() const override { return true; }
};

// Icon and texts stacked in one column, centred both ways. Not render-cached.
class LinkBox_dinamic : public LinkDinamic {
public:
    explicit LinkBox_dinamic(Initialize& app) : LinkDinamic(app, QStringLiteral("LinkBox_dinamic")) {}

protected:
    void arrange() override;
};
