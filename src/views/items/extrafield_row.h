#pragma once

#include "views/items/ItemPart.h"

// One extra field of an item: its label from the configuration's extra-field names on
// the left half, its value on the right half, each centred in the row on its own, and
// a divider. Static, drawn from one cached bitmap.
class extrafield_row : public ItemPart {
public:
    explicit extrafield_row(Initialize& app);
    QString kind() const override { return QStringLiteral("extrafield_row"); }

    QString efId;
    QString efValue;
    std::weak_ptr<Node> parentContainer; // set by some pages; not read

protected:
    void layOut() override;
};
