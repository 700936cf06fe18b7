#pragma once

#include "display/Node.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QRegion>
#include <QTransform>

#include <functional>
#include <memory>
#include <vector>

class Stage;

// Draws a display tree with QPainter: into a QImage (tests, screenshots, the
// benchmark) or into the desktop window's backing image.
//
// Per node: alpha multiplies down the tree; the colour transform is applied to the
// colours of shapes and to bitmap pixels (content of subclasses that don't apply it
// themselves goes through a layer); a scroll rectangle clips. A node whose subtree
// lies outside the visible device area is skipped with its whole subtree, so a long
// list costs what is on screen. Nodes with filters, a mask or a render cache are
// drawn through an offscreen layer: subtree, then mask, then filters, then the
// node's alpha and colour transform when the layer is composited. A colour transform
// of a node with children (or with cacheAsBitmap) at full alpha goes through a layer
// too, so a cached node and the same node drawn uncached give the same pixels. On a
// picture, a tint or brightness is laid as a translucent colour over it in one
// composition step (ColorTransform::overlay): a dimmed screen costs one pass over
// its pixels, straight into the frame when its kept picture is opaque.
// A frame is cleared first only where opaque rectangles won't cover it, and a child of
// the root (a screen) that lies wholly under opaque ones above it is not drawn.
class Renderer {
public:
    using CacheFactory = std::function<std::shared_ptr<NodeRenderCache>(const Node&)>;
    struct Stats {
        int visited = 0; // nodes looked at
        int drawn = 0;   // nodes whose own drawing was painted
        int culled = 0;  // subtrees skipped as outside the visible area
        int layers = 0;  // offscreen layers made
        int areas = 0;   // areas drawn: 1 for a whole frame, those mended for one kept from the last
        int movedRows = 0; // lines of pixels moved with a scrolled area
        int maskedInPlace = 0; // masked pictures drawn mostly straight into the frame
        int covered = 0; // subtrees skipped under an opaque sibling drawn after them
        int masksReused = 0; // mask coverages taken from an earlier masked node
    };

    // Makes the render cache of a node with cacheAsBitmap on (none: drawn as usual).
    void setCacheFactory(CacheFactory factory) { cacheFactory_ = std::move(factory); }
    // How many render caches may draw their picture anew in one frame (< 0: any); the
    // nodes over that are drawn as they are until a later frame makes theirs, so the
    // first frame of a list doesn't draw each row twice, into its picture and from it.
    // Nodes that the stage shows for the first time together in a frame (a list's rows)
    // get no picture in it: they have just laid themselves out, and later frames make
    // them; one alone (a scroll bar) may have its picture at once.
    // (A picture made for a node holds its descendants' drawing: theirs are let go, and
    // none is made while it is drawn.)
    void setNewPicturesPerFrame(int n) { newPicturesPerFrame_ = n; }
    // What the app's frames use.
    static constexpr int AppNewPicturesPerFrame = 1;

    // Draws `root` (with its own transform) mapped by rootToDevice, within deviceClip.
    void render(const Node& root, QPainter& painter, const QTransform& rootToDevice, const QRectF& deviceClip);
    // The stage at `scale` into a new image of its size times the scale (background first).
    QImage renderStage(Stage& stage, double scale = 1.0);
    // The stage into an existing image (its size kept), background first; marks the stage drawn.
    // When the image holds this renderer's last frame of the stage, untouched since, only
    // what changed is drawn again, and a scrolled area that moved by whole pixels has its
    // pixels moved: the same pixels as drawing it whole.
    void renderStageInto(Stage& stage, QImage& target, const QTransform& rootToDevice);

    // A node's subtree (own drawing, children, mask and filters; not its alpha or colour
    // transform) drawn at `device` into a layer covering deviceArea. For render caches.
    Layer renderLayer(const Node& node, const QTransform& device, const QRect& deviceArea);

    // The stage through a painter within deviceClip: its background where the drawing
    // leaves the area bare, then the stage (the desktop window's paint).
    void drawStage(Stage& stage, QPainter& painter, const QTransform& rootToDevice, const QRectF& deviceClip);

    const Stats& stats() const { return stats_; }

private:
    void paintNode(const Node& node, QPainter& painter, const PaintContext& parent);
    void paintContents(const Node& node, QPainter& painter, PaintContext ctx);
    // The children of `node` wholly under an opaque sibling above them, pushed onto
    // covered_ (how many). ownCover: the device pixels a child's own opaque shape sets.
    size_t coveredChildren(const Node& node, const PaintContext& ctx);
    QRect ownCover(const Node& child, const PaintContext& ctx) const;
    std::vector<const Node*> covered_;
    void paintOwn(const Node& node, QPainter& painter, const PaintContext& ctx);
    // `out`: the filters' outset, as paintNode found it.
    void paintLayered(const Node& node, QPainter& painter, const PaintContext& ctx, const QRectF& dev,
                      const QMarginsF& out, bool colourLayer);
    // `only`: the device pixels to draw (the rest of the image is left undefined).
    Layer neutralLayer(const Node& node, const QTransform& device, const QRect& area, const QTransform& rootToDevice,
                       const QRegion* only = nullptr);
    // A masked node drawn without a layer where its mask is whole; false when it can't be.
    bool paintMaskedInPlace(const Node& node, QPainter& painter, const PaintContext& ctx, const QRect& area);
    QMarginsF filterOutset(const Node& node, const FilterContext& fc) const;
    // Before a frame: what opaque drawing covers (cover_), and which children of the
    // root lie wholly under opaque ones above them (occluded_: not drawn).
    void plan(const Node& root, const QTransform& rootToDevice, const QRectF& deviceClip);
    void paintPlanned(const Node& root, QPainter& painter, const QTransform& rootToDevice, const QRectF& deviceClip);
    void beginFrame();
    void paintPass(const Node& root, QPainter& painter, const QTransform& rootToDevice, const QRectF& deviceClip);
    void endFrame();
    // Frame to frame: what to draw again in the kept frame after moving the scrolled
    // area's pixels, or nullopt for a whole frame.
    std::optional<QRegion> mend(Stage& stage, QImage& target, const QTransform& rootToDevice);
    // Moves the kept pixels of a node's scroll area for its window's move since the last
    // frame and adds what must be drawn anew to `redraw`; false when they can't be moved.
    bool moveScrolled(Stage& stage, const Node& node, const QRectF& from, const QTransform& rootToDevice,
                      QImage& target, const QRegion& damage, QRegion& redraw);
    struct KeptFrame {
        const Stage* stage = nullptr;
        quint64 drawCount = 0;
        const uchar* bits = nullptr;
        qint64 key = 0;
        QSize size;
        QTransform rootToDevice;
    } kept_;
    // The device pixels that the subtree certainly fills with opaque paint (whole,
    // straight, unmasked opaque rectangles), added to `out`.
    void coverNode(const Node& node, const QTransform& parentDevice, QRectF clip, bool inCache, QRegion& out) const;
    static QRect opaqueRect(const Graphics::Item& item, const QTransform& device, const QRectF& clip);

    CacheFactory cacheFactory_;
    Stats stats_;
    int newPicturesPerFrame_ = -1;
    int newPictures_ = 0;
    // While a stage's frame is drawn that shows several cached nodes for the first time:
    // its draw count, which theirs were shown at.
    std::optional<quint64> stageFrame_;
    void beginStageFrame(const Stage& stage);
    bool shownThisFrame(const Node& node) const
    {
        return stageFrame_ && node.shownDone_ && node.shownAt_ == *stageFrame_;
    }
    int drawingPictures_ = 0; // render caches' pictures being drawn, one inside the other
    static void dropRenderCaches(const Node& node);
    // While a layer is drawn for a render cache: where the masks drawn into it go.
    std::vector<Layer::MaskUse>* maskLog_ = nullptr;
    // A kept see-through layer with a colour transform is drawn through this, reused
    // frame to frame and let go after a frame that needs none.
    QImage scratch_;
    bool scratchUsed_ = false;
    // Mask coverages kept for the next masked node of the same shape at the same place in
    // its layer's pixels (a list's thumbnails); let go of after a frame that uses none.
    struct KeptMask {
        Graphics::Kind kind;
        QRectF rect;
        double rx, ry;
        QTransform device;
        QSize size;
        QRegion part;
        QImage image; // null until drawn
        quint64 usedAt = 0;
    };
    static constexpr size_t kKeptMasks = 4;
    static constexpr qint64 kKeptMaskPixels = 512 * 512;
    std::vector<KeptMask> masks_;
    quint64 frames_ = 0;
    KeptMask* keptMask(const Node& mask, const QTransform& device, QSize size, const QRegion& part);
    static bool exactlyEqual(const QTransform& a, const QTransform& b);
    QRegion cover_;
    std::vector<const Node*> occluded_;
    // Screens whose background fill lies partly under their own opaque content: only
    // the rest of it is filled.
    std::vector<std::pair<const Node*, QRegion>> underContent_;
    bool fillOwnBackground(const Node& node, QPainter& painter, const PaintContext& ctx) const;
    const Node* occludedIn_ = nullptr;
};
