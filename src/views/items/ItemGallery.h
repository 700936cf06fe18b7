#pragma once

#include "Startup/ScreenContainer.h"

#include <QJsonArray>
#include <QString>

class Initialize;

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

    // The entries of a gallery that name a picture on the server, as paths under its
    // base URL (an address that starts with the base URL becomes its path); empty
    // entries, null, records, lists, file: paths and addresses elsewhere are left out
    // with a debug message. Only these get cells and requests.
    static QJsonArray usableImages(const Initialize& app, const QJsonArray& images);
};
