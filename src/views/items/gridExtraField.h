#pragma once

#include "views/items/ItemPart.h"

// One cell of a store's departments or services grid: the code's icon (the grid's
// title icon when the code's own can't be loaded) and its name under it. Square; its
// creator scales it to the grid's cell width and places it. Takes no taps.
class gridExtraField : public ItemPart {
public:
    explicit gridExtraField(Initialize& app);
    QString kind() const override { return QStringLiteral("gridExtraField"); }

    QString ref;          // "dep" or "serv": names the icon's load event ("loadImage" + ref)
    QString icon;         // image path under the server base URL
    QString default_icon; // loaded when `icon` fails
    QString title;        // the caption

protected:
    void layOut() override;
};
