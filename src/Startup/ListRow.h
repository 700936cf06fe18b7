#pragma once

#include "Startup/ElementView.h"

#include <QJsonValue>

// The row contract: what a body sets on each row it stacks in a screen's content area
// (the item list's category header, sub-category rows, item rows and in-row ads, the
// rows of the system screens), before it adds the row at the cursor:
//   name, y, and of ElementView screenContainer, parentContainer (the content area),
//   datas (the row's record), id when the record has one, forced_preset (related rows);
//   and opacity below.
// The creator advances by the row's height measured right after it was added (its
// template's height); the row lays itself out once, when first shown, within it. A
// row class derives from Node and from this and registers with the view factory under
// its server name (an item row: the preset's itemlist_view + "_ItemListRow").
class ListRow : public ElementView {
public:
    // The list's background opacity for rows of this kind, as the preset has it
    // (itemlist_items_, itemlist_cat_ or itemlist_children_background_opacity).
    QJsonValue opacity;

    static ListRow* of(Node& view) { return dynamic_cast<ListRow*>(&view); }
};
