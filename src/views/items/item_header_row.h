#pragma once

#include "views/items/ItemHeading.h"

#include <memory>

// The lighter block title of item pages: the element faces at 0.8 of the item title
// and subtitle sizes, the background in the page's UI colour at `opacity`, an image
// icon at the right and an image chevron (both server paths), no bottom divider. With
// an address a tap records "Download Attachment" and opens it in the browser.
class item_header_row : public ItemHeading {
public:
    explicit item_header_row(Initialize& app);
    QString kind() const override { return QStringLiteral("item_header_row"); }

    std::weak_ptr<Node> parentContainer; // the page; its UI colour tints the row
    double opacity = 1;                  // of the tinted background
    QString chevron;                     // image path under the server base URL; "" none

    // The leading of a size whose leading key is a percentage L of it:
    // -(size - size x L / 100), rounded to the nearest whole number (halves up).
    static double leadingFor(double size, double percent);

protected:
    void style() override;
    HeadingGeometry geometry(double W, double indent, double iconW, double chevronW) const override;
    bool wantsChevron() const override { return !chevron.isEmpty(); }
    void loadChevron(const NodePtr& box) override { loadInto(box, chevron); }
};
