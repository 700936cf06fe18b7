/*
 * Fills one grid cell by formatting its caption, requesting its icon with a fallback image, and
 * removing the icon holder when no icon is named.
 */
#include "views/items/gridExtraField.h"

#include "Initialize.h"
#include "Startup/Loaders.h"
#include "display/TextField.h"
#include "views/items/ItemTextStyles.h"

gridExtraField::gridExtraField(Initialize& app) : ItemPart(app, QStringLiteral("gridExtraField")) {}

void gridExtraField::layOut()
{
    if (const auto tf = ItemLayout::field(*this, QStringLiteral("TitleTF"))) {
        ItemTextFormat::read(preset_, QStringLiteral("item_primary")).applyTo(*tf);
        tf->setAutoSize(TextAutoSize::Center);
    }
    const NodePtr iconBox = child(QStringLiteral("iconContainer"));
    if (!icon.isEmpty() && iconBox) {
        const QString root = ItemLayout::domainRoot(app());
        // An empty default_icon is passed as an empty string, not as the bare root, which would
        // look like a real path. The last argument names the load event, so a ref of "dep" gives
        // "loadImagedep".
        if (Loaders* loaders = app().get<Loaders>())
            loaders->loadImageAlternate(root + icon, default_icon.isEmpty() ? QString() : root + default_icon, 0,
                                        iconBox, 0, 0, {}, QStringLiteral("proportionalInside"),
                                        QStringLiteral("center"), QStringLiteral("center"), false,
                                        QStringLiteral("loadImage") + ref);
    } else if (iconBox) {
        removeChild(iconBox);
    }
    ItemLayout::showText(*this, QStringLiteral("TitleTF"), title);
}
