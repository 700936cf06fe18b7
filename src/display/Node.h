#pragma once

#include "display/ColorTransform.h"
#include "runtime/Events.h"
#include "display/Graphics.h"
#include "runtime/Tween.h"

#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Node;
class Stage;
class Renderer;
using NodePtr = std::shared_ptr<Node>;
using NodeWeak = std::weak_ptr<Node>;

// Names of the events a node raises itself (not bubbling). Pointer and touch event
// names are in InputEvents.h.
namespace NodeEvents {
inline const QString AddedToStage = QStringLiteral("addedToStage");
inline const QString RemovedFromStage = QStringLiteral("removedFromStage");
inline const QString FirstShown = QStringLiteral("firstShown");
} // namespace NodeEvents

// What the renderer hands to a node's drawing. The painter is already set to
// `device` (the node's coordinates to device pixels) with opacity `alpha`.
struct PaintContext {
    QTransform device;
    double alpha = 1;
    ColorTransform color;    // everything the node draws passes through this
    QRectF clip;             // visible device area; anything outside it may be skipped
    QTransform rootToDevice; // the stage's space to device pixels
    bool coverage = false;   // drawing a mask: paint shapes opaque, colour does not matter
    bool exactClip = true;   // `clip` is whole device pixels, exactly the painter's clip
    bool intoPicture = false; // drawing a render cache's picture, which keeps what is drawn
    double deviceScale() const;
};

// A subtree drawn offscreen: the image (Format_ARGB32_Premultiplied) and the device
// position of its top-left pixel.
struct Layer {
    QImage image;
    QPoint origin;
    // The masked nodes drawn into the image and where their masks stood then (the
    // mask's coordinates to the node's). A mask may lie outside the subtree, and it
    // moves without changing the subtree's revision: a render cache compares these.
    struct MaskUse {
        std::weak_ptr<const Node> node;
        QTransform placement;
    };
    std::vector<MaskUse> masks;
    bool isNull() const { return image.isNull(); }
};

// What a filter is told when it runs.
struct FilterContext {
    QTransform device;      // the node's coordinates to device pixels
    double deviceScale = 1; // length of a node unit in device pixels (mean of the axes)
    QRect subtreeRect;      // device rect of the node's drawing, before the outset
};

// A filter (drop shadow, glow) on a node. The renderer draws the node's subtree into
// a layer enlarged by outset(), calls apply() on it, and composites the result in
// place of the subtree; alpha and colour transform are applied after the filters.
class NodeFilter {
public:
    virtual ~NodeFilter() = default;
    // Device pixels the filter may draw beyond the subtree's device rect.
    virtual QMarginsF outset(const FilterContext& ctx) const = 0;
    // Works in place on the layer: premultiplied ARGB32, the subtree already drawn.
    virtual void apply(Layer& layer, const FilterContext& ctx) const = 0;
};

// The render cache of a node with cacheAsBitmap on. The renderer asks it for the
// node's layer (subtree with filters and mask, neutral alpha and colour) each frame;
// the cache returns a kept one when it is still valid for this device transform and
// the node's subtreeRevision(), and otherwise calls `render` for a fresh one. An empty
// `render` means the frame makes no new pictures (it has made its share, or it is
// drawing another picture that will hold this one): then only a kept layer is given.
// A cache may return std::nullopt to let the renderer draw the subtree as usual.
class NodeRenderCache {
public:
    using RenderFn = std::function<Layer(const QTransform& device, const QRect& deviceArea)>;
    virtual ~NodeRenderCache() = default;
    // `deviceArea` is what this frame needs (subtree rect plus filter outsets, clipped
    // to the visible area plus outsets); a cache may render more to keep it on moves.
    virtual std::optional<Layer> layerFor(const Node& node, const QTransform& device, const QRect& deviceArea,
                                          const RenderFn& render) = 0;
    // Whether this frame's picture would fall on the pixels the subtree's own drawing
    // covers at `device` (false: it may land up to a pixel apart).
    virtual bool landsExactly(const Node&, const QTransform&) const { return false; }
};

// A display node: a named element of the retained display tree.
//
// Tree: children are held by shared_ptr, the parent by a raw pointer (cleared when
// removed). Adding a node that has a parent moves it; adding it to its own parent
// brings it to the front. A node can't be added under itself or its descendants.
//
// Coordinates: a node's matrix is translate(x, y) * rotate(rotation) * scale(scaleX,
// scaleY), so it scales and rotates about its registration point (0, 0). With a
// scroll rectangle the content is moved by (-scrollRect.x, -scrollRect.y) and clipped
// to the rectangle's size; the node's own coordinates are the content's.
//
// Size: bounds() is the box of what the node draws (graphics and contentBounds())
// and of what its children hold, in its own coordinates; a scroll rectangle makes the
// bounds the rectangle. width() and height() are the bounds in the parent's space.
// Transparent shapes count. Hidden children count too: hiding a child does not change
// its parent's size, so authored holders and two-state views keep the size their
// template gives whichever state shows, and a measured row does not shrink when a
// part of it is hidden. Setting width or height scales the node so that the measured
// size becomes the value (nothing happens while the node has no size); subclasses
// such as text fields override setWidth/setHeight to set their layout box instead.
//
// Visual state: visible; alpha (multiplied down the tree); colour transform: a tint
// towards tintColor by tintAmount (0..1) followed by brightness (-1..1), composed
// with the ancestors' (the child's first); a scroll rectangle; a mask node (its shape,
// alpha ignored, clips this node; a mask is not drawn itself; a mask that is not on
// the stage is placed in this node's parent's space). A change of a mask's shape
// counts as a change of the masked node's subtree.
//
// Input: the node is a hit target only when visible (with its ancestors),
// mouseEnabled, and a point lies on one of its shapes or contentHit(); children are
// tested top-most first, and only while mouseChildren is on. With mouseChildren off
// a hit on any child makes this node the target. Pointer events bubble from the hit
// node to the stage (see Stage and InputEvents.h).
//
// Lifecycle: "addedToStage" and "removedFromStage" on each node of a subtree that
// joins or leaves the stage. "firstShown" (and onFirstShown()) once per node, at the
// first frame in which it is on the stage and visible with all its ancestors; it comes
// before that frame is drawn, so a view added now can still be measured at its
// template size and lays itself out then.
//
// Extension points for subclasses (text fields and the like):
// - contentBounds()/paintContent()/contentHit(): drawing of their own beside the
//   graphics list (drawn after it, below children). Call contentChanged() when it
//   changes. If paintsColorTransform() is false (the default) and a colour transform
//   applies, the renderer draws the content into a layer and transforms its pixels.
// - setWidth/setHeight/width/height are virtual.
// - filters(): run by the renderer on an offscreen layer of the subtree.
// - cacheAsBitmap: the renderer asks a NodeRenderCache (made by the Renderer's cache
//   factory) for the subtree's layer; subtreeRevision() tells when it went stale.
// - kind() and dumpFields() feed dumpTree().
class Node : public EventDispatcher, public Tweenable, public std::enable_shared_from_this<Node> {
public:
    explicit Node(QString name = {});
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static NodePtr create(const QString& name = {}) { return std::make_shared<Node>(name); }

    // --- identity
    const QString& name() const { return name_; }
    void setName(const QString& name);
    virtual QString kind() const { return QStringLiteral("Node"); }

    // --- tree
    Node* parent() const { return parent_; }
    NodePtr parentPtr() const { return parent_ ? parent_->shared_from_this() : nullptr; }
    Stage* stage() const { return stage_; }
    bool onStage() const { return stage_ != nullptr; }

    // Returns the child (or nullptr when it could not be added).
    NodePtr addChild(const NodePtr& child);
    NodePtr addChildAt(const NodePtr& child, int index);
    bool removeChild(const NodePtr& child) { return removeChild(child.get()); }
    bool removeChild(Node* child);
    NodePtr removeChildAt(int index);
    void removeChildren();
    void removeFromParent();
    // Moves a child to index (clamped); setChildIndex(c, numChildren() - 1) brings it to the front.
    bool setChildIndex(const NodePtr& child, int index);
    int childIndex(const Node* child) const;
    int numChildren() const { return static_cast<int>(children_.size()); }
    NodePtr childAt(int index) const;
    const std::vector<NodePtr>& children() const { return children_; }
    // The first direct child of that name.
    NodePtr child(const QString& name) const;
    // A dotted path of child names, "subMenu.iconFav"; nullptr when any step is missing.
    NodePtr find(const QString& path) const;
    // Whether `node` is this node or one of its descendants.
    bool contains(const Node* node) const;
    bool contains(const NodePtr& node) const { return contains(node.get()); }

    // --- transform
    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double v);
    void setY(double v);
    void setPosition(double x, double y);
    double scaleX() const { return sx_; }
    double scaleY() const { return sy_; }
    void setScaleX(double v);
    void setScaleY(double v);
    void setScale(double v);
    double rotation() const { return rot_; } // degrees, clockwise
    void setRotation(double degrees);

    // The node's own matrix, translate(x, y) * rotate(rotation) * scale(scaleX, scaleY),
    // without the scroll rectangle's shift.
    QTransform transform() const;
    // Sets x, y, scaleX, scaleY and rotation from a matrix in one change (one redraw,
    // one revision). The matrix is read as a scale, then a rotation, then a move; a skew
    // or perspective part can't be shown by a node and is dropped with a warning.
    // Matrices with values that are not finite numbers are ignored.
    void setTransform(const QTransform& m);

    // This node's coordinates to the parent's (scroll rectangle included).
    QTransform localToParent() const;
    // This node's coordinates to the stage's (or the root's when off stage).
    QTransform localToGlobalTransform() const;
    QPointF localToGlobal(const QPointF& p) const { return localToGlobalTransform().map(p); }
    QPointF globalToLocal(const QPointF& p) const;
    // Bounds in the coordinates of `space` (nullptr or an unrelated node: the root's).
    QRectF boundsIn(const Node* space) const;

    // --- size
    // Own coordinates; an empty rect when nothing is drawn or held.
    QRectF bounds() const;
    // Everything the subtree holds in own coordinates, as bounds() but without this
    // node's own scroll rectangle: what a scrolled content measures in all (children,
    // hidden ones and transparent shapes included; a child's own scroll rectangle
    // still clips that child). Equal to bounds() when there is no scroll rectangle.
    QRectF fullExtent() const;
    bool hasBounds() const { return localBounds().has_value(); }
    virtual double width() const;
    virtual double height() const;
    virtual void setWidth(double w);
    virtual void setHeight(double h);
    // A measured size with the rounding noise of a solved scale taken off, so a size
    // that was set reads back as set (subclasses' width()/height() use it too).
    static double tidySize(double v);

    // --- visual state
    bool visible() const { return visible_; }
    void setVisible(bool v);
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    // Visible with all its ancestors, and on the stage.
    bool shownOnStage() const;

    QColor tintColor() const { return tintColor_; }
    double tintAmount() const { return tintAmount_; }
    void setTint(const QColor& color, double amount = 1);
    void setTintAmount(double amount);
    double brightness() const { return brightness_; }
    void setBrightness(double b);
    void clearColorTransform();
    ColorTransform colorTransform() const; // this node's own (tint then brightness)

    const std::optional<QRectF>& scrollRect() const { return scrollRect_; }
    void setScrollRect(const std::optional<QRectF>& r);

    const NodePtr& mask() const { return mask_; }
    // Refused (false) for this node itself or one of its ancestors.
    bool setMask(const NodePtr& mask);
    bool isMask() const { return maskedBy_ != nullptr; }
    // The mask's coordinates to this node's (identity without a mask).
    QTransform maskToLocal() const;

    // --- drawing
    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }

    const std::vector<std::shared_ptr<NodeFilter>>& filters() const { return filters_; }
    void setFilters(std::vector<std::shared_ptr<NodeFilter>> filters);
    void addFilter(std::shared_ptr<NodeFilter> filter);
    // Call after changing a filter's parameters in place.
    void filtersChanged();

    bool cacheAsBitmap() const { return cacheAsBitmap_; }
    void setCacheAsBitmap(bool on);
    const std::shared_ptr<NodeRenderCache>& renderCache() const { return renderCache_; }
    void setRenderCache(std::shared_ptr<NodeRenderCache> cache) { renderCache_ = std::move(cache); }

    // Lets go of what only speeds up drawing in this subtree (render caches, text
    // pictures, tinted copies of bitmaps); each is made again when next drawn. A node
    // that is hidden, or taken off the stage, does this itself.
    void releaseDrawingCaches();

    // Grows with every change that alters how this subtree looks in its own
    // coordinates (its own transform excluded): a render cache compares it.
    quint64 subtreeRevision() const { return revision_; }

    // --- input
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool on) { mouseEnabled_ = on; }
    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool on) { mouseChildren_ = on; }
    // The node that a point (in the parent's coordinates) hits in this subtree, or nullptr.
    Node* hitTest(const QPointF& pointInParent);
    // Whether a stage point lies on this subtree's drawing (input switches ignored).
    bool hitTestGlobal(const QPointF& stagePoint) const;

    // Dispatches on this node, then on each ancestor up to the root, until stopped.
    // Returns whether any listener was called.
    bool dispatchBubbling(Event& event);

    // --- lifecycle
    bool firstShownDone() const { return shownDone_; }
    // Keeps an object (a gesture recogniser, a view's helper) alive as long as this node.
    void keepAlive(std::shared_ptr<void> object) { attachments_.push_back(std::move(object)); }

    // --- tweening (x, y, scaleX, scaleY, rotation, alpha, width, height, brightness,
    // tintAmount, tintRed, tintGreen, tintBlue, scrollRectX, scrollRectY)
    std::optional<double> tweenGet(const QString& property) const override;
    void tweenSet(const QString& property, double value) override;

    // --- extension hooks
    virtual std::optional<QRectF> contentBounds() const { return std::nullopt; }
    virtual void paintContent(QPainter& painter, const PaintContext& ctx) const;
    virtual bool contentHit(const QPointF& local) const;
    virtual bool paintsColorTransform() const { return false; }
    // Extra "key=value" items for dumpTree() (text fields add their text).
    virtual QStringList dumpFields() const { return {}; }

    // Own bounds (graphics and content, no children); nullopt when nothing is drawn.
    std::optional<QRectF> ownBounds() const;
    // Whole subtree bounds in own coordinates, cached; nullopt when empty.
    const std::optional<QRectF>& localBounds() const;

protected:
    // Subclasses call this when what contentBounds()/paintContent() give changes.
    void contentChanged();
    // The first frame this node is shown; the default dispatches "firstShown".
    virtual void onFirstShown();
    virtual void onAddedToStage() {}
    virtual void onRemovedFromStage() {}
    // Subclasses with pictures of their own let them go here (see releaseDrawingCaches).
    virtual void releaseOwnCaches() {}

private:
    friend class Graphics;
    friend class Stage;
    friend class Renderer;

    void transformChanged();
    void setTransformValue(double& field, double v);
    void setExtent(double v, bool horizontal); // width or height, by scaling
    void visualChanged();
    void boundsChanged();
    void noteBeforeChange();
    // False when a hidden node above hides what changes.
    bool changeShows() const;
    void childrenChanged(const Node& child);
    void bumpRevision(int depth = 0);
    void requestRedraw();
    void invalidateBoundsUp();
    void attachStage(Stage* stage);
    void detachStage();
    void insertChild(const NodePtr& child, int index);
    bool subtreeHit(const QPointF& local) const;
    bool ownHit(const QPointF& local) const;
    bool maskAllows(const QPointF& local) const;
    bool isAncestorOf(const Node* n) const;
    std::optional<QRectF> unclippedBounds() const; // own drawing and children, no scroll rectangle

    QString name_;
    Node* parent_ = nullptr;
    Stage* stage_ = nullptr;
    std::vector<NodePtr> children_;

    double x_ = 0, y_ = 0, sx_ = 1, sy_ = 1, rot_ = 0;
    double alpha_ = 1;
    bool visible_ = true;
    QColor tintColor_ = Qt::black;
    double tintAmount_ = 0;
    double brightness_ = 0;
    std::optional<QRectF> scrollRect_;
    NodePtr mask_;
    Node* maskedBy_ = nullptr; // the node this one masks (one at a time)

    Graphics graphics_{this};
    std::vector<std::shared_ptr<NodeFilter>> filters_;
    bool cacheAsBitmap_ = false;
    mutable std::shared_ptr<NodeRenderCache> renderCache_; // made by the renderer on first use

    bool mouseEnabled_ = true;
    bool mouseChildren_ = true;

    bool shownDone_ = false;
    bool shownQueued_ = false;
    quint64 shownAt_ = 0; // the stage's draw count when first shown

    std::vector<std::shared_ptr<void>> attachments_;

    quint64 revision_ = 1;
    mutable std::optional<QRectF> bounds_;
    mutable bool boundsValid_ = false;
};

// One line per node, indented by depth: name, kind, x, y, width, height, alpha,
// visible, and the node's dumpFields(). maxDepth < 0: the whole subtree.
QString dumpTree(const Node& root, int maxDepth = -1);
