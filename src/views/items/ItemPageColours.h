#pragma once

#include "display/Node.h"

#include <QtGlobal>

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
