#pragma once

#include "views/items/ItemHeading.h"

// The heading row that item pages put in front of a block (video link, extra fields,
// related items, attachments, gallery): title, introduction and details in the
// item_block_header_* formats, an image icon at the left ("left") or the right (any
// other placement), the icon pack's chevron when asked for and the row is tappable,
// a divider at its authored place and, with bottomRow, one on its bottom edge. With
// an address a tap records "Download Attachment" and opens it in the browser.
class item_block_header : public ItemHeading {
public:
    explicit item_block_header(Initialize& app);
    QString kind() const override { return QStringLiteral("item_block_header"); }

    QString iconPlacement;
    bool chevron = false;
    bool bottomRow = false;

protected:
    void style() override;
    HeadingGeometry geometry(double W, double indent, double iconW, double chevronW) const override;
    bool wantsChevron() const override { return chevron; }
    void loadChevron(const NodePtr& box) override;
    void finish(double W, double H) override;
};
