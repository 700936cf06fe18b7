#pragma once

#include "Startup/ElementView.h"
#include "Startup/ScreenContainer.h"

#include <QJsonArray>
#include <QString>

#include <optional>

// The page contracts: what the content engine sets on the one view that makes a
// screen's body, before it adds it at (0, 0) to the content area. A page class derives
// from Node and from one of these and registers with the view factory under the name
// the engine asks for; it lays itself out when first shown.
//
// - item pages, "<item_view>_item" (news, promotions, stores, recipes, ...): ItemView;
// - the alert page, "<item_view>_item" of an alert screen: ElementView (screenContainer
//   and ContentParams, the screen's staticContents);
// - the zoom page, "zoom_item": ZoomView.

// An item page: screenContainer, id, ContentParams (the answer's content_params),
// AspectParams, NavigationParams, PresetOverride (ElementView), and these.
class ItemView : public ElementView {
public:
    QString category_name;
    // The related items (ListItem records), only when the answer has a "related" list.
    std::optional<QJsonArray> Related;

    static ItemView* of(Node& view) { return dynamic_cast<ItemView*>(&view); }
};

// The zoom page: its screen and the image it shows. It removes the page preloader
// itself once the image has come; no scroller follows.
class ZoomView : public ScreenBound {
public:
    QString image; // path under the server base URL
    QString title; // caption; "" for none

    static ZoomView* of(Node& view) { return dynamic_cast<ZoomView*>(&view); }
};
