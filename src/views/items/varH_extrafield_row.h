#pragma once

#include "views/items/ItemPart.h"

// A variable-height info box (ingredients, preparation): an icon, a title and an HTML
// text; its height, that of its fill, is known only after its layout. The box marked
// isLast then tells its display parent, by the plain event "boxCompleted", that the
// boxes added before it are laid out too (they lay out in the order they were added).
class varH_extrafield_row : public ItemPart {
public:
    static inline const QString BoxCompleted = QStringLiteral("boxCompleted");

    explicit varH_extrafield_row(Initialize& app);
    QString kind() const override { return QStringLiteral("varH_extrafield_row"); }

    QString icon;      // icon-pack name
    QString title;     // plain text
    QString introtext; // HTML
    bool isLast = false;
    std::weak_ptr<Node> parentContainer; // the page; not read

protected:
    void layOut() override;
};
