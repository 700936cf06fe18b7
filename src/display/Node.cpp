/*
 * Keeps the display tree and answers for the place, size, hits and tweened values of its nodes.
 * Parents hold children by shared pointer, while children point back with plain pointers that are
 * cleared when the tie ends. Most setters report the node to the stage as it stands, store the
 * value, mark cached boxes stale or raise revisions up the parents, and ask for a redraw. Boxes
 * are worked out again only when asked for. Points go down the tree through the inverse of
 * localToParent, and listeners may change the tree while it is attached or detached.
 */
#include "display/Node.h"

#include "display/Stage.h"

#include <QDebug>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

// The mean length of the two unit axes after mapping. Rotation does not alter it: scales of 2 and
// 4 give 3 at any angle.
double PaintContext::deviceScale() const
{
    const double sx = std::hypot(device.m11(), device.m12());
    const double sy = std::hypot(device.m21(), device.m22());
    return (sx + sy) / 2;
}

Node::Node(QString name) : name_(std::move(name)) {}

// Children and the mask may live on through other shared pointers, so their plain pointers back to
// this node are cleared.
Node::~Node()
{
    for (auto& c : children_)
        c->parent_ = nullptr;
    if (mask_)
        mask_->maskedBy_ = nullptr;
    if (maskedBy_ && maskedBy_->mask_.get() == this)
        maskedBy_->mask_.reset(); // not reached while the masked node holds us; kept for safety
}

void Node::setName(const QString& name)
{
    name_ = name;
}

// ---------------------------------------------------------------- tree

bool Node::isAncestorOf(const Node* n) const
{
    for (const Node* p = n ? n->parent_ : nullptr; p; p = p->parent_)
        if (p == this)
            return true;
    return false;
}

// A node contains itself; null is contained in nothing.
bool Node::contains(const Node* node) const
{
    return node == this || isAncestorOf(node);
}

// For a node that is already a child here this moves it to the end of the list, the top place for
// hits.
NodePtr Node::addChild(const NodePtr& child)
{
    return addChildAt(child, numChildren());
}

NodePtr Node::addChildAt(const NodePtr& child, int index)
{
    // A node placed under itself or its own descendant would close a loop, and the walks up the
    // parents would not end.
    if (!child || child.get() == this || child->isAncestorOf(this)) {
        qWarning() << "Node: refused to add" << (child ? child->name() : QStringLiteral("null")) << "to" << name_;
        return nullptr;
    }
    NodePtr keep = child;
    if (child->parent_ == this) {
        // The move adds no child, so the last valid index is one less than for an insertion.
        setChildIndex(child, std::min(index, numChildren() - 1));
        return child;
    }
    if (child->parent_)
        child->parent_->removeChild(child.get());
    if (child->parent_) // a removal listener put it somewhere else
        return nullptr;
    // Clamped after the removal above, as its listeners may have changed the number of children
    // here.
    insertChild(child, std::clamp(index, 0, numChildren()));
    // Attached only once it is in the list with its parent set, so its listeners find it in place.
    if (stage_)
        child->attachStage(stage_);
    return child;
}

void Node::insertChild(const NodePtr& child, int index)
{
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
    childrenChanged(*child);
}

// Returns false when the node is not a direct child. Otherwise the child's listeners run last,
// after this node's list no longer has it.
bool Node::removeChild(Node* child)
{
    auto it = std::find_if(children_.begin(), children_.end(), [&](const NodePtr& c) { return c.get() == child; });
    if (it == children_.end())
        return false;
    NodePtr keep = *it;
    // Comes before the parent link is cut, since the child's place on the stage follows from its
    // parents.
    if (stage_)
        stage_->noteChanged(*keep);
    children_.erase(it);
    keep->parent_ = nullptr;
    childrenChanged(*keep);
    if (keep->stage_)
        keep->detachStage();
    return true;
}

NodePtr Node::removeChildAt(int index)
{
    NodePtr c = childAt(index);
    if (c)
        removeChild(c.get());
    return c;
}

void Node::removeChildren()
{
    // The list is read afresh on each round because removal listeners may change it; taking from
    // the end shifts no other child.
    while (!children_.empty())
        removeChild(children_.back().get());
}

void Node::removeFromParent()
{
    if (parent_)
        parent_->removeChild(this);
}

// The index is the place in the finished list: moving A to 2 in A, B, C, D gives B, C, A, D. The
// child keeps its stage throughout, so no added or removed events are sent.
bool Node::setChildIndex(const NodePtr& child, int index)
{
    const int from = childIndex(child.get());
    if (from < 0)
        return false;
    const int to = std::clamp(index, 0, numChildren() - 1);
    if (from == to)
        return true;
    NodePtr keep = children_[from];
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + to, keep);
    // The cached bounds stay, as the union of the children's boxes does not depend on their order.
    bumpRevision();
    requestRedraw();
    return true;
}

int Node::childIndex(const Node* child) const
{
    for (int i = 0; i < numChildren(); ++i)
        if (children_[i].get() == child)
            return i;
    return -1;
}

NodePtr Node::childAt(int index) const
{
    if (index < 0 || index >= numChildren())
        return nullptr;
    return children_[index];
}

NodePtr Node::child(const QString& name) const
{
    for (const auto& c : children_)
        if (c->name_ == name)
            return c;
    return nullptr;
}

// Each part between dots names a direct child of the node found before it, and the first child of
// that name is taken. "a.b" is b inside a; a name that itself holds a dot cannot be reached.
NodePtr Node::find(const QString& path) const
{
    const QStringList parts = path.split(QLatin1Char('.'));
    NodePtr cur;
    const Node* at = this;
    for (const QString& part : parts) {
        cur = at->child(part);
        if (!cur)
            return nullptr;
        at = cur.get();
    }
    return cur;
}

// Goes from the parent down: a node has its stage and has run its hook and listeners before its
// children get theirs.
void Node::attachStage(Stage* stage)
{
    if (stage_ == stage)
        return;
    stage_ = stage;
    // Listeners may drop the last other reference to this node. The result is null for a node that
    // no shared pointer owns.
    NodePtr keep = weak_from_this().lock();
    if (!shownDone_)
        stage->queueFirstShown(this);
    onAddedToStage();
    dispatch(NodeEvents::AddedToStage);
    if (stage_ != stage)
        return; // a listener took it off again
    // Walks a copy, as listeners may change the list. A child that has left meanwhile is passed
    // over, and one that a listener added is already attached and returns at once.
    const auto kids = children_;
    for (const auto& c : kids)
        if (c->parent_ == this)
            c->attachStage(stage);
}

// The hook and the listeners run while stage_ is still set, so they can reach the stage they are
// leaving. The children follow once it is cleared.
void Node::detachStage()
{
    if (!stage_)
        return;
    NodePtr keep = weak_from_this().lock();
    renderCache_.reset();
    graphics_.releaseCaches();
    releaseOwnCaches();
    onRemovedFromStage();
    dispatch(NodeEvents::RemovedFromStage);
    stage_ = nullptr;
    const auto kids = children_;
    for (const auto& c : kids)
        if (c->parent_ == this)
            c->detachStage();
}

// ---------------------------------------------------------------- change tracking

void Node::requestRedraw()
{
    // A mask that is not on the stage itself shows only through the node it masks, so the request
    // goes on to that node.
    if (stage_)
        stage_->noteChanged(*this);
    else if (maskedBy_)
        maskedBy_->requestRedraw();
}

void Node::noteBeforeChange()
{
    // Where the node stands before it moves or changes size: the frame mends both places.
    if (stage_)
        stage_->noteChanged(*this);
}

void Node::bumpRevision(int depth)
{
    // A mask's shape is part of the look of the node it masks, and so of that node's
    // ancestors. Masks may sit anywhere in the tree; the depth stops a loop of them.
    for (Node* n = this; n; n = n->parent_) {
        ++n->revision_;
        // Tested at each step up, so a change deep inside a mask's subtree reaches the masked node
        // too.
        if (n->maskedBy_ && depth < 8)
            n->maskedBy_->bumpRevision(depth + 1);
    }
}

// Stops at the first stale node. Working out a box works out the children's boxes first, so the
// parents above a stale node are stale too, up to one whose scroll rectangle fixes its box
// whatever its children do.
void Node::invalidateBoundsUp()
{
    for (Node* n = this; n && n->boundsValid_; n = n->parent_)
        n->boundsValid_ = false;
}

// Starts at the parent, because this node's own box and content are in local coordinates and do
// not change when it moves, turns or scales.
void Node::transformChanged()
{
    if (parent_) {
        parent_->invalidateBoundsUp();
        parent_->bumpRevision();
    } else if (maskedBy_) {
        maskedBy_->bumpRevision();
    }
    requestRedraw();
}

// Leaves this node's own revision alone: its callers change how the node shows in its parent, not
// its content or box.
void Node::visualChanged()
{
    if (parent_)
        parent_->bumpRevision();
    requestRedraw();
}

void Node::boundsChanged()
{
    // Comes first, while the cached box can still be the one from before the change.
    noteBeforeChange();
    invalidateBoundsUp();
    bumpRevision();
    requestRedraw();
}

void Node::contentChanged()
{
    boundsChanged();
}

void Node::childrenChanged(const Node& child)
{
    // What this node draws itself stays: only the child's area shows the change.
    invalidateBoundsUp();
    bumpRevision();
    // An added child already has this node as its parent and is reported here. A removed one was
    // reported by removeChild while still in place, so only a frame is asked for.
    if (stage_) {
        if (child.parent_ == this)
            stage_->noteChanged(child);
        else
            stage_->redrawDue();
    }
}

// ---------------------------------------------------------------- transform

namespace {
// A NaN let into a field would spread into the transforms and boxes made from it, and as it never
// equals itself, the setters could not see it as unchanged.
bool usable(double v)
{
    if (std::isfinite(v))
        return true;
    qWarning() << "Node: ignored a value that is not a finite number";
    return false;
}
} // namespace

// The node is reported twice, before the store at its old place and through transformChanged at
// its new one, so that both areas are drawn again.
void Node::setTransformValue(double& field, double v)
{
    if (v == field || !usable(v))
        return;
    noteBeforeChange();
    field = v;
    transformChanged();
}

void Node::setX(double v)
{
    setTransformValue(x_, v);
}

void Node::setY(double v)
{
    setTransformValue(y_, v);
}

void Node::setPosition(double x, double y)
{
    // Both values are checked before either is stored, so a bad y does not leave the node half
    // moved.
    if ((x == x_ && y == y_) || !usable(x) || !usable(y))
        return;
    noteBeforeChange();
    x_ = x;
    y_ = y;
    transformChanged();
}

void Node::setScaleX(double v)
{
    setTransformValue(sx_, v);
}

void Node::setScaleY(double v)
{
    setTransformValue(sy_, v);
}

void Node::setScale(double v)
{
    if ((v == sx_ && v == sy_) || !usable(v))
        return;
    noteBeforeChange();
    sx_ = sy_ = v;
    transformChanged();
}

void Node::setRotation(double degrees)
{
    setTransformValue(rot_, degrees);
}

// Points are scaled first, then turned, then moved. With scale 2, rotation 90 and position (10,
// 0), the point (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
QTransform Node::transform() const
{
    if (rot_ == 0)
        return QTransform(sx_, 0, 0, sy_, x_, y_);
    QTransform m;
    m.translate(x_, y_);
    m.rotate(rot_);
    m.scale(sx_, sy_);
    return m;
}

// Splits the matrix into position, scales and rotation, the only parts a node keeps. For axes (0,
// 2) and (-3, 0) that is scaleX 2, rotation 90 and scaleY (0 * 0 - 2 * -3) / 2 = 3. A value that
// is not finite leaves the node as it was.
void Node::setTransform(const QTransform& m)
{
    const double a = m.m11(), b = m.m12(), c = m.m21(), d = m.m22();
    for (double v : {a, b, c, d, m.dx(), m.dy(), m.m13(), m.m23(), m.m33()})
        if (!usable(v))
            return;
    // The x axis goes to (a, b) = scaleX * (cos, sin), the y axis to (c, d) =
    // scaleY * (-sin, cos).
    double sx = a, sy = d, rot = 0;
    // Without b and c the signs of a and d stay as scales, so a plain mirror (-1, 1) needs no
    // rotation. Otherwise scaleX is not negative, and the determinant puts any mirroring into
    // scaleY.
    if (b != 0 || c != 0) {
        sx = std::hypot(a, b);
        if (sx > 0) {
            rot = std::atan2(b, a);
            sy = (a * d - b * c) / sx;
        } else {
            // The x axis has shrunk to nothing and has no direction, so the angle comes from the y
            // axis.
            rot = std::atan2(-c, d);
            sy = std::hypot(c, d);
        }
        // Rebuilds the y axis from the scale and angle found; what differs from (c, d) cannot be
        // kept. The limit grows with the scales, so rounding noise gives no warning.
        const double skew = std::abs(c + sy * std::sin(rot)) + std::abs(d - sy * std::cos(rot));
        if (skew > 1e-9 * std::max({1.0, std::abs(sx), std::abs(sy)}))
            qWarning() << "Node: dropped the skew of a transform set on" << name_;
        rot = rot * 180.0 / M_PI;
    }
    if (m.m13() != 0 || m.m23() != 0 || m.m33() != 1)
        qWarning() << "Node: dropped the perspective of a transform set on" << name_;
    if (x_ == m.dx() && y_ == m.dy() && sx_ == sx && sy_ == sy && rot_ == rot)
        return;
    noteBeforeChange();
    x_ = m.dx();
    y_ = m.dy();
    sx_ = sx;
    sy_ = sy;
    rot_ = rot;
    transformChanged();
}

// The scroll rectangle's corner lands on the node's position. With x 10, scale 2 and a rectangle
// starting at 5, local 5 maps to 10 and local 8 to 16. Drawing and hit code needs this transform
// and not transform(), which leaves the scrolling out.
QTransform Node::localToParent() const
{
    const double sx = scrollRect_ ? scrollRect_->x() : 0;
    const double sy = scrollRect_ ? scrollRect_->y() : 0;
    if (rot_ == 0)
        return QTransform(sx_, 0, 0, sy_, x_ - sx_ * sx, y_ - sy_ * sy);
    QTransform m;
    m.translate(x_, y_);
    m.rotate(rot_);
    m.scale(sx_, sy_);
    m.translate(-sx, -sy);
    return m;
}

QTransform Node::localToGlobalTransform() const
{
    QTransform m = localToParent();
    // In QTransform products the left factor is applied first, so each parent is multiplied on the
    // right.
    for (const Node* p = parent_; p; p = p->parent_)
        m = m * p->localToParent();
    return m;
}

QPointF Node::globalToLocal(const QPointF& p) const
{
    bool ok = false;
    const QTransform inv = localToGlobalTransform().inverted(&ok);
    // A node scaled to zero has no inverse and gives (0, 0), which looks like a real point. Hit
    // tests therefore invert for themselves and check the result.
    return ok ? inv.map(p) : QPointF();
}

// The upright box around this node in the coordinates of `space`. Null means the space outside the
// root, and a node without a box gives an empty rectangle.
QRectF Node::boundsIn(const Node* space) const
{
    const auto& lb = localBounds();
    if (!lb)
        return {};
    if (space == this)
        return *lb;
    // Walk up to `space` when it is an ancestor; otherwise go through the root.
    QTransform m;
    const Node* n = this;
    for (; n && n != space; n = n->parent_)
        m = m * n->localToParent();
    // The walk ended above the root without meeting `space`, so `m` now leads to global
    // coordinates and has to come back down.
    if (n != space && space) {
        bool ok = false;
        const QTransform inv = space->localToGlobalTransform().inverted(&ok);
        if (ok)
            m = m * inv;
    }
    return m.mapRect(*lb);
}

// ---------------------------------------------------------------- size

std::optional<QRectF> Node::ownBounds() const
{
    std::optional<QRectF> b = graphics_.bounds();
    if (auto c = contentBounds())
        b = b ? b->united(*c) : *c;
    return b;
}

// Hidden children and masks count too, so hiding a child does not change its parent's size. No
// value means there is nothing to measure, which is not the same as a box of zero size.
std::optional<QRectF> Node::unclippedBounds() const
{
    std::optional<QRectF> b = ownBounds();
    for (const auto& c : children_) {
        const auto& cb = c->localBounds();
        if (!cb)
            continue;
        const QRectF r = c->localToParent().mapRect(*cb);
        b = b ? b->united(r) : r;
    }
    return b;
}

// A scroll rectangle is the box by itself, even when the content is smaller or absent. The
// reference is to the cached member, so its value changes when the box is worked out again.
const std::optional<QRectF>& Node::localBounds() const
{
    if (boundsValid_)
        return bounds_;
    bounds_ = scrollRect_ ? std::optional<QRectF>(*scrollRect_) : unclippedBounds();
    boundsValid_ = true;
    return bounds_;
}

QRectF Node::bounds() const
{
    const auto& b = localBounds();
    return b ? *b : QRectF();
}

// The size of the content behind the scroll rectangle. This union is not cached and is made again
// on each call, though from the children's cached boxes.
QRectF Node::fullExtent() const
{
    if (!scrollRect_)
        return bounds();
    const auto b = unclippedBounds();
    return b ? *b : QRectF();
}

double Node::tidySize(double v)
{
    // A size read back from a scale that was solved for it carries an ulp or two of
    // noise (400 / 300 * 300 is 399.99999999999994), which truncation would turn into
    // one unit less. Within a few ulps of a value at a billionth, the value is meant.
    const double r = std::round(v * 1e9) / 1e9;
    // 100.0 / 3 is about 3e-10 away from its rounded form, far over the limit of about 6e-14, so
    // it is returned as it is.
    return std::abs(r - v) <= 8 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::abs(v)) ? r : v;
}

// Measured in the parent's space, so scale and rotation count: a 100 by 50 box turned by 90
// degrees is 50 wide.
double Node::width() const
{
    const auto& b = localBounds();
    return b ? tidySize(localToParent().mapRect(*b).width()) : 0;
}

double Node::height() const
{
    const auto& b = localBounds();
    return b ? tidySize(localToParent().mapRect(*b).height()) : 0;
}

// Parent-space width of a rotated box is |cos|*sx*w + |sin|*sy*h (height: |sin|*sx*w +
// |cos|*sy*h); the scale along the axis that contributes most is solved for the value.
void Node::setExtent(double v, bool horizontal)
{
    if (!usable(v))
        return;
    // No scale can give an extent to a box that has none.
    const auto& b = localBounds();
    if (!b || (b->width() == 0 && b->height() == 0))
        return;
    const double r = rot_ * M_PI / 180.0;
    const double c = rot_ == 0 ? 1 : std::abs(std::cos(r)), s = rot_ == 0 ? 0 : std::abs(std::sin(r));
    // "Along" is the box side that lies on the measured axis unrotated, "across" the other one.
    const double along = horizontal ? b->width() : b->height();
    const double across = horizontal ? b->height() : b->width();
    const double alongScale = horizontal ? sx_ : sy_;
    const double acrossScale = horizontal ? sy_ : sx_;
    const auto setAlong = [&](double k) { horizontal ? setScaleX(k) : setScaleY(k); };
    const auto setAcross = [&](double k) { horizontal ? setScaleY(k) : setScaleX(k); };
    // Keeps a mirrored node mirrored, since copysign takes the sign of the present scale. A zero
    // scale, minus zero included, counts as positive.
    const auto sign = [](double k) { return k == 0 ? 1.0 : k; };
    // The larger of the two shares is at least about 0.7, which keeps the divisor away from zero.
    // Turned by 90 degrees, a 100 by 50 box set to width 200 gets scaleY 200 / 50 = 4.
    if (c >= s && along > 0)
        setAlong(std::copysign((v - s * std::abs(acrossScale) * across) / (c * along), sign(alongScale)));
    else if (s > c && across > 0)
        setAcross(std::copysign((v - c * std::abs(alongScale) * along) / (s * across), sign(acrossScale)));
}

void Node::setWidth(double w)
{
    setExtent(w, true);
}

void Node::setHeight(double h)
{
    setExtent(h, false);
}

// ---------------------------------------------------------------- visual state

void Node::setVisible(bool v)
{
    if (v == visible_)
        return;
    visible_ = v;
    // Nothing hidden keeps pictures for drawing (a left screen kept for a second visit).
    if (!v)
        releaseDrawingCaches();
    visualChanged();
    if (v && stage_)
        stage_->visibilityChanged();
}

void Node::setAlpha(double a)
{
    if (!usable(a))
        return;
    // Clamped before the comparison, so setting 1.5 on an opaque node changes nothing.
    a = std::clamp(a, 0.0, 1.0);
    if (a == alpha_)
        return;
    alpha_ = a;
    visualChanged();
}

// Follows the parents to the root, which must be the stage itself. stage_ alone is not enough:
// during removal it is still set while the parent link is already gone. Alpha is not looked at.
bool Node::shownOnStage() const
{
    if (!stage_)
        return false;
    const Node* n = this;
    for (; n->parent_; n = n->parent_)
        if (!n->visible_)
            return false;
    return n->visible_ && n == static_cast<const Node*>(stage_);
}

void Node::setTint(const QColor& color, double amount)
{
    if (!usable(amount))
        return;
    amount = std::clamp(amount, 0.0, 1.0);
    if (color == tintColor_ && amount == tintAmount_)
        return;
    // The colour is kept even at amount 0, so the amount can be tweened up later by itself.
    tintColor_ = color;
    tintAmount_ = amount;
    visualChanged();
}

void Node::setTintAmount(double amount)
{
    setTint(tintColor_, amount);
}

void Node::setBrightness(double b)
{
    if (!usable(b))
        return;
    b = std::clamp(b, -1.0, 1.0);
    if (b == brightness_)
        return;
    brightness_ = b;
    visualChanged();
}

void Node::clearColorTransform()
{
    if (tintAmount_ == 0 && brightness_ == 0)
        return;
    tintAmount_ = 0;
    brightness_ = 0;
    visualChanged();
}

// The tint comes first and brightness works on the tinted colour.
ColorTransform Node::colorTransform() const
{
    ColorTransform t;
    if (tintAmount_ > 0)
        t = ColorTransform::tint(tintColor_, tintAmount_);
    if (brightness_ != 0)
        t = t.then(ColorTransform::brightness(brightness_));
    return t;
}

void Node::setScrollRect(const std::optional<QRectF>& r)
{
    if (r == scrollRect_)
        return;
    if (r && !(usable(r->x()) && usable(r->y()) && usable(r->width()) && usable(r->height())))
        return;
    // The stage is told before the new rectangle is stored, while the node still stands as it did.
    // A change of size takes the ordinary path for changed bounds.
    if (stage_ && r && scrollRect_ && r->size() == scrollRect_->size()) {
        // Only the window moved: the frame before may be moved with it.
        stage_->noteScrolled(*this, *scrollRect_);
        scrollRect_ = r;
        invalidateBoundsUp();
        bumpRevision();
    } else {
        scrollRect_ = r;
        boundsChanged();
    }
    if (parent_) {
        parent_->invalidateBoundsUp();
        parent_->bumpRevision();
    }
}

// Null takes the mask off. A node cannot be masked by itself or its ancestor, and a mask cannot
// have a mask of its own, so masks do not form chains. Returns false, with nothing changed, when
// refused.
bool Node::setMask(const NodePtr& mask)
{
    if (mask == mask_)
        return true;
    if (mask && (mask.get() == this || mask->isAncestorOf(this) || mask->mask_ || maskedBy_)) {
        qWarning() << "Node: refused a mask for" << name_;
        return false;
    }
    if (mask_) {
        // Cleared before the redraw request, which for a mask off the stage would otherwise go on
        // to the node it masked.
        mask_->maskedBy_ = nullptr;
        mask_->requestRedraw(); // drawn again where it stands
    }
    if (mask && mask->stage_ && !mask->maskedBy_)
        mask->stage_->noteChanged(*mask); // no longer drawn where it stands
    // The former owner loses its mask and must be drawn again without it; otherwise two nodes
    // would hold a mask that points back to only one.
    if (mask && mask->maskedBy_) { // a mask masks one node at a time
        Node* other = mask->maskedBy_;
        other->mask_.reset();
        other->bumpRevision();
        other->requestRedraw();
    }
    mask_ = mask;
    if (mask_) {
        mask_->maskedBy_ = this;
        mask_->visualChanged(); // it is no longer drawn where it stands
    }
    bumpRevision();
    requestRedraw();
    return true;
}

// ---------------------------------------------------------------- drawing hooks

void Node::setFilters(std::vector<std::shared_ptr<NodeFilter>> filters)
{
    // Null entries are dropped here and refused in addFilter, so filters_ holds only real filters.
    filters.erase(std::remove(filters.begin(), filters.end(), nullptr), filters.end());
    filters_ = std::move(filters);
    filtersChanged();
}

void Node::addFilter(std::shared_ptr<NodeFilter> filter)
{
    if (!filter)
        return;
    filters_.push_back(std::move(filter));
    filtersChanged();
}

// The cached bounds stay, because the node's box is worked out without looking at its filters.
void Node::filtersChanged()
{
    bumpRevision();
    requestRedraw();
}

void Node::setCacheAsBitmap(bool on)
{
    if (on == cacheAsBitmap_)
        return;
    cacheAsBitmap_ = on;
    if (!on)
        renderCache_.reset();
    requestRedraw();
}

// Clears the whole subtree, while a mask that stands elsewhere in the tree keeps its caches.
void Node::releaseDrawingCaches()
{
    renderCache_.reset();
    graphics_.releaseCaches();
    releaseOwnCaches();
    for (const auto& c : children_)
        c->releaseDrawingCaches();
}

void Node::paintContent(QPainter&, const PaintContext&) const {}

// The whole content box counts as hit; without content nothing does.
bool Node::contentHit(const QPointF& local) const
{
    const auto b = contentBounds();
    return b && b->contains(local);
}

void Node::onFirstShown()
{
    dispatch(NodeEvents::FirstShown);
}

// ---------------------------------------------------------------- input

bool Node::ownHit(const QPointF& p) const
{
    return graphics_.hitTest(p) || contentHit(p);
}

// Maps the mask's coordinates to this node's. For a mask outside the tree at x 20 and a node at x
// 100, the mask's origin lands at local x -80. When this node's transform has no inverse the
// result is the identity.
QTransform Node::maskToLocal() const
{
    if (!mask_)
        return {};
    // A mask in the same tree is placed where it stands; one outside it sits in our parent's space.
    const Node* rootA = this;
    while (rootA->parent_)
        rootA = rootA->parent_;
    const Node* rootB = mask_.get();
    while (rootB->parent_)
        rootB = rootB->parent_;
    const QTransform toOurs = rootA == rootB ? localToGlobalTransform() : localToParent();
    bool ok = false;
    const QTransform inv = toOurs.inverted(&ok);
    return ok ? mask_->localToGlobalTransform() * inv : QTransform();
}

bool Node::maskAllows(const QPointF& local) const
{
    if (!mask_)
        return true;
    bool ok = false;
    const QTransform toMask = maskToLocal().inverted(&ok);
    if (!ok)
        return false;
    const QPointF p = toMask.map(local);
    // A mask counts by its shapes whatever its alpha or visibility.
    if (mask_->ownHit(p))
        return true;
    // The mask's own subtreeHit cannot be used, as it refuses any node that is a mask. Its shapes
    // are tried above and its children here, one by one.
    for (const auto& c : mask_->children_) {
        bool cok = false;
        const QTransform inv = c->localToParent().inverted(&cok);
        if (cok && c->subtreeHit(inv.map(p)))
            return true;
    }
    return false;
}

// Takes a point in this node's coordinates and tells whether anything in the subtree is there,
// whatever the mouse switches say. Masks are not hit, and content outside the scroll rectangle
// does not count.
bool Node::subtreeHit(const QPointF& p) const
{
    if (!visible_ || maskedBy_)
        return false;
    if (scrollRect_ && !scrollRect_->contains(p))
        return false;
    if (mask_ && !maskAllows(p))
        return false;
    if (ownHit(p))
        return true;
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        bool ok = false;
        const QTransform inv = (*it)->localToParent().inverted(&ok);
        if (ok && (*it)->subtreeHit(inv.map(p)))
            return true;
    }
    return false;
}

// Takes a point in the parent's coordinates and returns the topmost node that accepts the pointer,
// or null so that the caller tries what lies beneath.
Node* Node::hitTest(const QPointF& pointInParent)
{
    if (!visible_ || maskedBy_)
        return nullptr;
    bool ok = false;
    const QTransform inv = localToParent().inverted(&ok);
    if (!ok)
        return nullptr;
    const QPointF p = inv.map(pointInParent);
    const auto& lb = localBounds();
    // Only a quick way out, with one unit to spare on each side; the exact tests follow.
    if (!lb || !lb->adjusted(-1, -1, 1, 1).contains(p))
        return nullptr;
    if (scrollRect_ && !scrollRect_->contains(p))
        return nullptr;
    if (mask_ && !maskAllows(p))
        return nullptr;
    // The subtree acts as one target: a hit on any part of it gives this node, or null when its
    // own mouse switch is off.
    if (!mouseChildren_)
        return mouseEnabled_ && subtreeHit(p) ? this : nullptr;
    // From the last child to the first, and before this node's own shapes, so that what lies on
    // top wins.
    for (int i = numChildren() - 1; i >= 0; --i) {
        if (i >= numChildren())
            continue;
        if (Node* t = children_[i]->hitTest(p))
            return t;
    }
    // Turning mouseEnabled_ off affects only this node's own shapes; its children were already
    // tried above.
    return mouseEnabled_ && ownHit(p) ? this : nullptr;
}

// Looks only downwards: hidden ancestors, their masks and their scroll rectangles do not prevent a
// hit.
bool Node::hitTestGlobal(const QPointF& stagePoint) const
{
    bool ok = false;
    const QTransform inv = localToGlobalTransform().inverted(&ok);
    return ok && subtreeHit(inv.map(stagePoint));
}

// The path is fixed before the first listener runs and its nodes are held, so listeners may move
// or drop nodes without changing who hears the event. Returns whether any notify call reported
// true.
bool Node::dispatchBubbling(Event& event)
{
    std::vector<NodePtr> keep;
    std::vector<Node*> path;
    for (Node* n = this; n; n = n->parent_) {
        path.push_back(n);
        keep.push_back(n->weak_from_this().lock());
    }
    setTarget(event, this);
    bool called = false;
    for (Node* n : path) {
        // notify stands on the left so that it runs for each node; the other way round, the first
        // true would skip the ancestors.
        called = n->notify(event) || called;
        if (event.propagationStopped())
            break;
    }
    return called;
}

// ---------------------------------------------------------------- tweening

namespace {
// A property that can be tweened by name. `get` gives no value when the node does not have the
// property at the moment.
struct TweenProperty {
    const char* name;
    std::optional<double> (*get)(const Node&);
    void (*set)(Node&, double);
};

void setChannel(Node& n, int channel, double v)
{
    QColor c = n.tintColor();
    // Channels are whole numbers: 127.6 becomes 128, and a tween that overshoots to 260 stops at
    // 255.
    const int value = std::clamp(int(std::lround(v)), 0, 255);
    if (channel == 0)
        c.setRed(value);
    else if (channel == 1)
        c.setGreen(value);
    else
        c.setBlue(value);
    n.setTint(c, n.tintAmount());
}

// The scroll rectangle's position tweens only while the node has one.
const TweenProperty kTweenProperties[] = {
    {"x", [](const Node& n) -> std::optional<double> { return n.x(); }, [](Node& n, double v) { n.setX(v); }},
    {"y", [](const Node& n) -> std::optional<double> { return n.y(); }, [](Node& n, double v) { n.setY(v); }},
    {"alpha", [](const Node& n) -> std::optional<double> { return n.alpha(); },
     [](Node& n, double v) { n.setAlpha(v); }},
    {"scaleX", [](const Node& n) -> std::optional<double> { return n.scaleX(); },
     [](Node& n, double v) { n.setScaleX(v); }},
    {"scaleY", [](const Node& n) -> std::optional<double> { return n.scaleY(); },
     [](Node& n, double v) { n.setScaleY(v); }},
    {"rotation", [](const Node& n) -> std::optional<double> { return n.rotation(); },
     [](Node& n, double v) { n.setRotation(v); }},
    {"width", [](const Node& n) -> std::optional<double> { return n.width(); },
     [](Node& n, double v) { n.setWidth(v); }},
    {"height", [](const Node& n) -> std::optional<double> { return n.height(); },
     [](Node& n, double v) { n.setHeight(v); }},
    {"brightness", [](const Node& n) -> std::optional<double> { return n.brightness(); },
     [](Node& n, double v) { n.setBrightness(v); }},
    {"tintAmount", [](const Node& n) -> std::optional<double> { return n.tintAmount(); },
     [](Node& n, double v) { n.setTintAmount(v); }},
    // The tint's colour, a channel at a time (0..255): tweened with tintAmount they mix
    // a view from the colour it shows into another.
    {"tintRed", [](const Node& n) -> std::optional<double> { return n.tintColor().red(); },
     [](Node& n, double v) { setChannel(n, 0, v); }},
    {"tintGreen", [](const Node& n) -> std::optional<double> { return n.tintColor().green(); },
     [](Node& n, double v) { setChannel(n, 1, v); }},
    {"tintBlue", [](const Node& n) -> std::optional<double> { return n.tintColor().blue(); },
     [](Node& n, double v) { setChannel(n, 2, v); }},
    {"scrollRectX",
     [](const Node& n) -> std::optional<double> {
         return n.scrollRect() ? std::optional<double>(n.scrollRect()->x()) : std::nullopt;
     },
     [](Node& n, double v) {
         // Only the position changes, so on the stage setScrollRect takes its path for a moved
         // window.
         if (const auto r = n.scrollRect())
             n.setScrollRect(QRectF(v, r->y(), r->width(), r->height()));
     }},
    {"scrollRectY",
     [](const Node& n) -> std::optional<double> {
         return n.scrollRect() ? std::optional<double>(n.scrollRect()->y()) : std::nullopt;
     },
     [](Node& n, double v) {
         if (const auto r = n.scrollRect())
             n.setScrollRect(QRectF(r->x(), v, r->width(), r->height()));
     }},
};

// Names must match exactly, case included; an unknown one gives null.
const TweenProperty* tweenProperty(const QString& name)
{
    for (const TweenProperty& p : kTweenProperties)
        if (name == QLatin1String(p.name))
            return &p;
    return nullptr;
}
} // namespace

// No value comes back both for an unknown name and for a scroll position without a scroll
// rectangle.
std::optional<double> Node::tweenGet(const QString& p) const
{
    const TweenProperty* prop = tweenProperty(p);
    return prop ? prop->get(*this) : std::nullopt;
}

// An unknown name is ignored without a warning.
void Node::tweenSet(const QString& p, double v)
{
    if (const TweenProperty* prop = tweenProperty(p))
        prop->set(*this, v);
}

// ---------------------------------------------------------------- dump

namespace {
QString num(double v)
{
    // Rounding noise such as -1e-12, and minus zero, are written as plain 0 to keep dumps steady.
    if (std::abs(v) < 1e-9)
        v = 0;
    return QString::number(v, 'g', 7);
}

// Writes a node before its children, indented two spaces a level, and adds states such as alpha or
// tint only when they differ from the default. A child at half alpha gives "  name [kind] x=10 y=0
// w=50 h=20 alpha=0.5".
void dumpInto(const Node& n, int depth, int maxDepth, QStringList& out)
{
    QString line = QString(depth * 2, QLatin1Char(' '));
    line += n.name().isEmpty() ? QStringLiteral("-") : n.name();
    line += QStringLiteral(" [") + n.kind() + QStringLiteral("]");
    line += QStringLiteral(" x=") + num(n.x()) + QStringLiteral(" y=") + num(n.y());
    line += QStringLiteral(" w=") + num(n.width()) + QStringLiteral(" h=") + num(n.height());
    if (n.alpha() != 1)
        line += QStringLiteral(" alpha=") + num(n.alpha());
    if (!n.visible())
        line += QStringLiteral(" hidden");
    if (n.tintAmount() > 0)
        line += QStringLiteral(" tint=") + n.tintColor().name() + QLatin1Char('@') + num(n.tintAmount());
    if (n.brightness() != 0)
        line += QStringLiteral(" brightness=") + num(n.brightness());
    if (n.scrollRect())
        line += QStringLiteral(" scrollRect=%1,%2,%3,%4")
                    .arg(num(n.scrollRect()->x()), num(n.scrollRect()->y()), num(n.scrollRect()->width()),
                         num(n.scrollRect()->height()));
    for (const QString& f : n.dumpFields())
        line += QLatin1Char(' ') + f;
    out << line;
    // A maxDepth of 0 stops after the root, 1 adds its children, and a negative one sets no limit.
    if (maxDepth >= 0 && depth >= maxDepth)
        return;
    for (const auto& c : n.children())
        dumpInto(*c, depth + 1, maxDepth, out);
}
} // namespace

// One line for each node, with a line break after the last one too.
QString dumpTree(const Node& root, int maxDepth)
{
    QStringList out;
    dumpInto(root, 0, maxDepth, out);
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
