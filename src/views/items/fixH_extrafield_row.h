#pragma once

#include "views/items/ItemPart.h"

// A fixed-height info box (address, phone and fax, opening times, doses...): one or
// two columns, each an icon, a main line and a details line, the left column's lines
// centred as a block in the authored height, which the box keeps, so its page may
// measure it at once. With an address, a tap opens it ("External URL").
class fixH_extrafield_row : public ItemPart {
public:
    explicit fixH_extrafield_row(Initialize& app);
    QString kind() const override { return QStringLiteral("fixH_extrafield_row"); }

    QString icon;         // icon-pack name of the left icon
    QString icon2;        // of the right icon; makes two columns
    QString introtext;    // the left main line
    QString detailsText;  // under it
    QString introtext2;   // the right main line
    QString detailsText2; // under it
    QString externalUrl;  // what a tap opens
    std::weak_ptr<Node> parentContainer; // the page; not read

protected:
    void layOut() override;
};
