#pragma once

#include "Startup/ScreenContainer.h"
#include "runtime/Json.h"

#include <QString>

#include <memory>

// The properties that the creator of a server-driven view sets before adding it
// (element views: screenContainer, id, TypeParams, AspectParams, NavigationParams,
// PresetOverride; rows and pages also datas, ContentParams, parentContainer). A view
// class derives from Node and from this; the view lays itself out when first shown,
// each style value falling back from its records to its screen's preset.
class ElementView : public ScreenBound {
public:
    QString id;
    Record TypeParams;
    Record AspectParams;
    Record NavigationParams;
    Record PresetOverride;
    Record datas;
    Record ContentParams;
    std::weak_ptr<Node> parentContainer;
    // A preset id the view styles itself with instead of its screen's (related rows of
    // item pages); "" keeps the screen's.
    QString forced_preset;

    // The properties of a view that has them; nullptr for any other view.
    static ElementView* of(Node& view) { return dynamic_cast<ElementView*>(&view); }
};
