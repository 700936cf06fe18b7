#pragma once

#include "display/Node.h"
#include "display/Renderer.h"

// The render cache of a node with cacheAsBitmap on: its subtree drawn once into an
// image at its full transform to the display, then moved as that image. It is drawn
// again when the subtree changes (content, children, filters, mask), when a mask drawn
// into it no longer stands where it stood against its node (a mask outside the
// subtree, or the node moving under it), when the scale or rotation to the display
// changes, or when a move needs a part it doesn't hold.
// Moves by whole display pixels give exactly the uncached picture; other moves put the
// image on the nearest pixel. While the node or an ancestor is partly transparent it is
// drawn uncached, as alpha applies to each shape, not to the picture as a whole; so is
// a subtree that changes frame after frame (a tween inside it), until a frame finds it
// at rest: drawing a new picture each frame would cost more than drawing it as it is.
class BitmapRenderCache : public NodeRenderCache {
public:
    std::optional<Layer> layerFor(const Node& node, const QTransform& device, const QRect& deviceArea,
                                  const RenderFn& render) override;

    // The factory to give Renderer::setCacheFactory().
    bool landsExactly(const Node& node, const QTransform& device) const override;

    static Renderer::CacheFactory factory();

    int renders() const { return renders_; }

private:
    // The kept picture moved for this transform, when it is still valid and holds the area.
    std::optional<Layer> kept(const Node& node, const QTransform& device, const QRect& deviceArea) const;
    static bool seeThrough(const Node& node);
    void dropLayer()
    {
        layer_ = {};
        valid_ = false;
    }

    Layer layer_;
    QTransform device_;
    quint64 revision_ = 0; // of the kept layer
    quint64 seen_ = 0;     // of the subtree at the last frame
    int changing_ = 0;     // frames in a row that found the subtree changed
    bool valid_ = false;
    int renders_ = 0;
};
