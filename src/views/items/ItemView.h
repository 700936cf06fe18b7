#pragma once

#include "Startup/ElementView.h"

#include <QJsonArray>
#include <QString>

#include <optional>

// The item-page contract: what the content engine sets on an item page
// (`<item_view>_item`) before adding it, beside the element-view properties
// (screenContainer, id, AspectParams, NavigationParams, PresetOverride, ContentParams).
class ItemView : public ElementView {
public:
    QString category_name;
    // The related items (ListItem records), only when the answer has a "related" list.
    std::optional<QJsonArray> Related;

    static ItemView* of(Node& view) { return dynamic_cast<ItemView*>(&view); }
};

// The colours an item page keeps for the parts that take theirs from the page they
// stand on (0xRRGGBB): the UI colour, the title's and the subtitle's.
class ItemPageColours {
public:
    virtual ~ItemPageColours() = default;
    quint32 uiColor = 0;
    quint32 baseColor = 0;
    quint32 subColor = 0;

    static const ItemPageColours* of(const Node* view) { return dynamic_cast<const ItemPageColours*>(view); }
};
