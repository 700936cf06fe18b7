#pragma once

#include "Startup/ScreenContainer.h"

#include <QJsonArray>
#include <QString>

// The gallery slot of item pages: the view class "GalleryGrid" (made through the view
// factory) takes the gallery's image paths with this before the page adds it to its
// galleryContainer, and tells its height (its rows times the cell size) at once,
// before it lays itself out. Until a class of that name is registered, pages show no
// gallery block.
class ItemGallery {
public:
    static inline const QString ClassName = QStringLiteral("GalleryGrid");

    virtual ~ItemGallery() = default;
    // The screen, the page's id (the item answer's), the record's id and the images.
    virtual void setUp(const ScreenPtr& screen, const QString& pageId, const QString& recordId,
                       const QJsonArray& images) = 0;
    virtual double gridHeight() const = 0;

    static ItemGallery* of(Node& view) { return dynamic_cast<ItemGallery*>(&view); }
};
