/*
 * Keeps the root of a display tree in step with its frames and turns injected touches, pinches and
 * keys into events. Change notes pile up as damage and set the dirty flag; with a redraw hook they
 * also start the frame callback, which runs the first-shown pass, calls the hook and stops again
 * once nothing is due. The damage stays until markDrawn() empties it. Input is hit-tested and then
 * dispatched from state stored beforehand, because listeners may re-enter the stage, move the
 * focus or release nodes; hence the weak members, the strong locals and the checks repeated after
 * a dispatch.
 */
#include "display/Stage.h"

#include "display/InputEvents.h"
#include "display/TextField.h"

#include <QDebug>

#include <cmath>

Stage::Stage(Scheduler& scheduler, QSize sizePx) : scheduler_(scheduler), size_(sizePx.expandedTo(QSize(1, 1)))
{
    stage_ = this;
    // The stage itself never takes part in the first-shown pass: queueFirstShown() returns at once
    // for a node with this flag.
    shownDone_ = true;
    scheduler_.setFrameRate(frameRateFor(quality_));
}

Stage::~Stage()
{
    // The frame callback captures a bare `this`, so it must not outlive the stage.
    frame_.cancel();
    pinch_.end.cancel();
    // Children may outlive the stage (held elsewhere): they must not point at it.
    std::function<void(Node&)> clear = [&](Node& n) {
        // A node that is detached or on another stage keeps its pointer, and its subtree is left
        // alone.
        if (n.stage_ != this)
            return;
        n.stage_ = nullptr;
        for (const auto& c : n.children_)
            clear(*c);
    };
    for (const auto& c : children())
        clear(*c);
}

std::shared_ptr<Stage> Stage::create(Scheduler& scheduler, QSize sizePx)
{
    return std::make_shared<Stage>(scheduler, sizePx);
}

void Stage::setSize(QSize sizePx)
{
    // Clamped before the comparison, so asking twice for 0x0 compares 1x1 with 1x1 and costs no
    // redraw.
    sizePx = sizePx.expandedTo(QSize(1, 1));
    if (sizePx == size_)
        return;
    size_ = sizePx;
    invalidate();
}

void Stage::setBackground(const QColor& c)
{
    background_ = c;
    invalidate();
}

void Stage::setQuality(StageQuality q)
{
    quality_ = q;
    scheduler_.setFrameRate(frameRateFor(q));
}

// ---------------------------------------------------------------- frames

void Stage::invalidate()
{
    // With `all` set the lists carry nothing more, and later notes return early until markDrawn().
    damage_.all = true;
    damage_.nodes.clear();
    damage_.scrolled.reset();
    redrawDue();
}

void Stage::redrawDue()
{
    // Without a hook only the flag is kept; setRedrawHook() starts the ticking later if it is
    // still set.
    dirty_ = true;
    if (redrawHook_)
        ensureTicking();
}

void Stage::markDrawn()
{
    dirty_ = false;
    // `all` is cleared explicitly, since a default Damage starts with it true.
    damage_ = Damage{false, {}, {}, {}};
    ++drawCount_;
    cachedShown_ = 0;
}

namespace {
// Beyond this many changed nodes a frame is drawn whole: locating them costs more.
constexpr size_t kMaxDamagedNodes = 12;
} // namespace

// Walks up from the node for filters, masks and cached ancestors, then down through its subtree
// for filters and masks that reach outside it. One such find makes the change impossible to bound.
const Node* Stage::damagedArea(const Node& node)
{
    const Node* area = &node;
    for (const Node* n = &node; n; n = n->parent()) {
        if (!n->filters().empty() || (n != &node && n->isMask()))
            return nullptr;
        // Overwritten on the way up, so the outermost cached node wins: for a label in a cached
        // row of a cached list, the area is the list.
        if (n->cacheAsBitmap())
            area = n;
    }
    std::vector<const Node*> todo{&node};
    while (!todo.empty()) {
        const Node* n = todo.back();
        todo.pop_back();
        // A mask moved with it changes a node elsewhere.
        if (!n->filters().empty() || (n->isMask() && !node.contains(n->maskedBy_)))
            return nullptr;
        for (const auto& c : n->children())
            todo.push_back(c.get());
    }
    return area;
}

void Stage::noteChanged(const Node& node)
{
    redrawDue();
    if (damage_.all)
        return;
    // A mask's change shows as the masked node's.
    const Node* target = &node;
    // A mask may itself be masked, so the chain is followed; the cap of 8 steps ends the walk even
    // if masks mask each other.
    for (int i = 0; target->isMask() && i < 8; ++i)
        target = target->maskedBy_;
    // A node already listed keeps its first area. That is where the last drawn frame shows it;
    // after a second move its current bounds would be a place never drawn.
    for (const auto& [n, r] : damage_.nodes)
        if (n.lock().get() == target)
            return;
    const Node* area = damagedArea(*target);
    // The thirteenth distinct node turns the damage into a full redraw, as does one no shared_ptr
    // owns, which can't be remembered weakly.
    if (!area || damage_.nodes.size() >= kMaxDamagedNodes || target->weak_from_this().expired()) {
        invalidate();
        return;
    }
    damage_.nodes.emplace_back(target->weak_from_this(), area->boundsIn(this));
}

void Stage::noteScrolled(const Node& node, const QRectF& from)
{
    redrawDue();
    if (damage_.all)
        return;
    if (const auto s = damage_.scrolled.lock(); s && s.get() != &node) {
        noteChanged(node); // one scrolled area a frame is moved; another is drawn
        return;
    }
    // Only the first scroll since the last draw is recorded: moving from 0 to 10 and then to 25
    // keeps 0, the position in the kept frame.
    if (damage_.scrolled.expired()) {
        if (node.weak_from_this().expired()) {
            invalidate();
            return;
        }
        damage_.scrolled = node.weak_from_this();
        damage_.scrolledFrom = from;
    }
}

void Stage::setRedrawHook(std::function<void()> hook)
{
    redrawHook_ = std::move(hook);
    if (redrawHook_ && dirty_)
        ensureTicking();
}

void Stage::ensureTicking()
{
    if (frame_.active())
        return;
    frame_ = scheduler_.onFrame([this](qint64) { tick(); });
}

void Stage::tick()
{
    // Runs before the dirty check, so changes made by first-shown handlers are drawn in this same
    // tick.
    prepareFrame();
    if (dirty_ && redrawHook_) {
        // Cleared before the call, so a change made inside the hook sets it again and keeps the
        // ticking alive.
        dirty_ = false;
        redrawHook_();
    }
    // Idle until the next change asks for a frame again.
    if (!pendingChanged_ && (!dirty_ || !redrawHook_))
        frame_.cancel();
}

void Stage::queueFirstShown(Node* node)
{
    if (node->shownQueued_ || node->shownDone_)
        return;
    NodeWeak w = node->weak_from_this();
    if (w.expired())
        return; // not owned by a shared_ptr: nothing can hold it across frames
    node->shownQueued_ = true;
    pending_.push_back(std::move(w));
    pendingChanged_ = true;
    ensureTicking();
}

// Nodes that were on stage but hidden wait in `pending_` without keeping the tick running; this
// asks for another look at them.
void Stage::visibilityChanged()
{
    if (pending_.empty())
        return;
    pendingChanged_ = true;
    ensureTicking();
}

void Stage::prepareFrame()
{
    // A first-shown handler may call prepareFrame() itself; the nested call must not start a
    // second pass.
    if (inFirstShown_)
        return;
    inFirstShown_ = true;
    // A layout run at first show may add nodes that are shown in this same frame.
    for (int pass = 0; pendingChanged_ && pass < 64; ++pass)
        runFirstShown();
    inFirstShown_ = false;
}

void Stage::runFirstShown()
{
    // Cleared before the handlers run, so a node they queue sets it again and gets another pass.
    // After 64 passes the flag stays set and the next tick goes on.
    pendingChanged_ = false;
    std::vector<NodeWeak> batch;
    // Swapped out because handlers may append to `pending_` during the loop.
    batch.swap(pending_);
    std::vector<NodeWeak> keep;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        NodePtr n = batch[i].lock();
        if (!n)
            continue;
        // A node that left the stage is unmarked, so it can be queued again when it returns.
        if (n->shownDone_ || !n->onStage()) {
            n->shownQueued_ = false;
            continue;
        }
        // On stage but hidden: it stays marked as queued and waits for visibilityChanged().
        if (!n->shownOnStage()) {
            keep.push_back(batch[i]);
            continue;
        }
        n->shownQueued_ = false;
        // Set before the handler, so a node that is removed and added again inside it isn't queued
        // twice.
        n->shownDone_ = true;
        n->shownAt_ = drawCount_;
        n->onFirstShown();
        if (n->cacheAsBitmap_)
            ++cachedShown_;
    }
    // Nodes queued while the batch ran go after those still waiting.
    keep.insert(keep.end(), pending_.begin(), pending_.end());
    pending_.swap(keep);
}

// ---------------------------------------------------------------- input

Node* Stage::hitNode(QPointF pos)
{
    Node* hit = hitTest(pos);
    return hit ? hit : this;
}

NodePtr Stage::targetAt(QPointF pos)
{
    Node* hit = hitNode(pos);
    NodePtr p = hit->weak_from_this().lock();
    return p;
}

void Stage::dispatchPointer(const QString& type, const NodePtr& target, QPointF pos, qint64 t, int id, bool primary,
                            bool touch)
{
    if (!target)
        return;
    if (touch) {
        TouchEvent e(type, pos, t, id, primary);
        target->dispatchBubbling(e);
    } else {
        PointerEvent e(type, pos, t, id, primary);
        target->dispatchBubbling(e);
    }
}

void Stage::hover(const NodePtr& target, QPointF pos, qint64 t, int id)
{
    NodePtr old = hovered_.lock();
    if (old == target)
        return;
    // Stored before the events, so a listener that causes another hover compares with the new
    // node. The old node hears "out" before the new one hears "over".
    hovered_ = target;
    if (old && old->onStage())
        dispatchPointer(PointerEvents::Out, old, pos, t, id, true, false);
    if (target)
        dispatchPointer(PointerEvents::Over, target, pos, t, id, true, false);
}

void Stage::touchBegin(int id, QPointF pos, qint64 t)
{
    // A second begin for an id still down first ends the old touch at its last position.
    if (points_.count(id))
        touchEnd(id, points_[id].pos, t);
    // Holds the stage through the dispatches, as a listener may release the last other reference
    // to it.
    NodePtr keepStage = weak_from_this().lock();
    // Read before the point is added. With finger 1 down, finger 2 isn't primary; if 1 lifts and 3
    // comes down while 2 stays, 3 isn't primary either.
    const bool primary = points_.empty();
    NodePtr target = targetAt(pos);
    Point& pt = points_[id];
    pt.pos = pos;
    pt.beganAt = t;
    pt.primary = primary;
    pt.downTarget = target;
    if (primary)
        focusOnPress(target, pos);
    if (touchEnabled_)
        dispatchPointer(TouchEvents::Begin, target, pos, t, id, primary, true);
    if (primary) {
        hover(target, pos, t, id);
        dispatchPointer(PointerEvents::Down, target, pos, t, id, true, false);
    }
}

void Stage::touchMove(int id, QPointF pos, qint64 t)
{
    auto it = points_.find(id);
    if (it == points_.end())
        return;
    it->second.pos = pos;
    // Copied now, since a listener may end this point and leave the iterator invalid.
    const bool primary = it->second.primary;
    NodePtr keepStage = weak_from_this().lock();
    // Moves go to the node under the point now, not to the one that took the down.
    NodePtr target = targetAt(pos);
    if (touchEnabled_)
        dispatchPointer(TouchEvents::Move, target, pos, t, id, primary, true);
    if (primary) {
        hover(target, pos, t, id);
        dispatchPointer(PointerEvents::Move, target, pos, t, id, true, false);
    }
}

void Stage::touchEnd(int id, QPointF pos, qint64 t)
{
    endPoint(id, pos, t, true);
}

void Stage::endPoint(int id, QPointF pos, qint64 t, bool mayClick)
{
    auto it = points_.find(id);
    if (it == points_.end())
        return;
    const Point pt = it->second;
    // Removed before any event, so nested input no longer finds this point and the loop in
    // cancelTouches() gets shorter with each call.
    points_.erase(it);
    NodePtr keepStage = weak_from_this().lock();
    NodePtr target = targetAt(pos);
    if (touchEnabled_)
        dispatchPointer(TouchEvents::End, target, pos, t, id, pt.primary, true);
    if (!pt.primary)
        return;
    hover(target, pos, t, id);
    dispatchPointer(PointerEvents::Up, target, pos, t, id, true, false);
    NodePtr down = pt.downTarget.lock();
    // Checked after "mouseUp", whose listeners may have taken the node off the stage.
    if (mayClick && down && down == target && target->onStage())
        dispatchPointer(PointerEvents::Click, target, pos, t, id, true, false);
    // The finger is lifted: nothing is under the pointer any more.
    hover(nullptr, pos, t, id);
}

void Stage::pinchBy(QPointF pos, double scale, qint64 t)
{
    // The scale is multiplied into a running total, which one zero or non-finite step would spoil
    // for good.
    if (!touchEnabled_ || !std::isfinite(scale) || scale <= 0)
        return;
    NodePtr keepStage = weak_from_this().lock();
    NodePtr target = pinch_.target.lock();
    // A running pinch stays with the node it began on, even when `pos` has moved over another.
    if (!target || !target->onStage()) {
        target = targetAt(pos);
        pinch_.target = target;
        pinch_.total = 1;
        GestureEvent begin(GestureEvents::InputPinch, GestureEvent::Phase::Begin, pos, t, 1, 1);
        target->dispatchBubbling(begin);
    }
    pinch_.pos = pos;
    // Two steps of 1.1 report a scale of 1.1 each, and totals of 1.1 and 1.21.
    pinch_.total *= scale;
    GestureEvent step(GestureEvents::InputPinch, GestureEvent::Phase::Update, pos, t, scale, pinch_.total);
    target->dispatchBubbling(step);
    // Each step restarts the pause: steps at 0 and 200 ms end the pinch at about 450 ms.
    pinch_.end.cancel();
    std::weak_ptr<Node> weak = weak_from_this();
    pinch_.end = scheduler_.callLater(InputPinchPauseMs, [weak] {
        if (auto self = std::static_pointer_cast<Stage>(weak.lock()))
            self->endInputPinch();
    });
}

void Stage::endInputPinch()
{
    NodePtr target = pinch_.target.lock();
    // Reset before the End event, so a pinch step made by its listener begins a new gesture.
    pinch_.target.reset();
    if (!target)
        return;
    NodePtr keepStage = weak_from_this().lock();
    GestureEvent end(GestureEvents::InputPinch, GestureEvent::Phase::End, pinch_.pos, scheduler_.now(), 1, pinch_.total);
    target->dispatchBubbling(end);
}

void Stage::cancelTouches(qint64 t)
{
    // Starts again from the first point each time, because listeners may change the map.
    while (!points_.empty()) {
        const auto it = points_.begin();
        endPoint(it->first, it->second.pos, t, false);
    }
}

// ---------------------------------------------------------------- focus and keys

TextField* Stage::focus() const
{
    const auto f = focus_.lock();
    return f && f->stage() == this ? f.get() : nullptr;
}

void Stage::setFocus(const std::shared_ptr<TextField>& field)
{
    if (field && (field->stage() != this || !field->isInput()))
        return;
    const std::shared_ptr<TextField> old = focus_.lock();
    if (old == field)
        return;
    NodePtr keepStage = weak_from_this().lock();
    // Stored before any event, so listeners see the new focus, and a nested setFocus() made by one
    // of them wins. If the new field needs the keyboard too, it stays with its old owner until
    // requestSoftKeyboard() hands it over.
    focus_ = field;
    // Only a field that needs it keeps the keyboard; it goes down before the focus moves.
    if (const auto owner = keyboardFor_.lock(); owner && owner != field)
        if (!field || !field->isInput() || !field->needsSoftKeyboard())
            lowerSoftKeyboard();
    if (old) {
        old->focusChanged(false);
        if (old->stage() == this)
            old->dispatch(FocusEvents::FocusOut);
    }
    // A focus-out listener may have moved the focus on already.
    if (field && focus_.lock() == field) {
        field->focusChanged(true);
        field->dispatch(FocusEvents::FocusIn);
    }
}

// No "focusOut" is raised. The keyboard's deactivation is raised on the stage itself, not bubbled
// from the field that is leaving.
void Stage::dropFocus(TextField& field)
{
    if (focus_.lock().get() == &field) {
        focus_.reset();
        field.focusChanged(false);
    }
    if (keyboardFor_.lock().get() == &field) {
        keyboardFor_.reset();
        NodePtr keepStage = weak_from_this().lock();
        dispatch(TextEvents::SoftKeyboardDeactivate);
    }
}

void Stage::focusOnPress(const NodePtr& target, QPointF pos)
{
    const auto field = std::dynamic_pointer_cast<TextField>(target);
    if (!field || !field->isInput()) {
        setFocus(nullptr);
        return;
    }
    setFocus(field);
    // A focus listener may have moved the focus on; then neither caret nor keyboard belongs to
    // this field.
    if (focus() != field.get())
        return;
    field->placeCaretAt(field->globalToLocal(pos));
    if (field->needsSoftKeyboard())
        requestSoftKeyboard(*field);
}

bool Stage::requestSoftKeyboard(TextField& field)
{
    if (focus() != &field)
        return false;
    const auto owner = keyboardFor_.lock();
    if (owner.get() == &field)
        return true;
    NodePtr keepStage = weak_from_this().lock();
    if (owner) {
        // Emptied in between, so the keyboard counts as down while the old owner hears of it,
        // before the new one hears "activate".
        keyboardFor_.reset();
        Event down(TextEvents::SoftKeyboardDeactivate);
        owner->dispatchBubbling(down);
    }
    keyboardFor_ = std::static_pointer_cast<TextField>(field.shared_from_this());
    Event up(TextEvents::SoftKeyboardActivate);
    field.dispatchBubbling(up);
    return true;
}

void Stage::lowerSoftKeyboard()
{
    const auto owner = keyboardFor_.lock();
    if (!owner)
        return;
    // Cleared first, so a nested call from the listener finds no owner and returns.
    keyboardFor_.reset();
    NodePtr keepStage = weak_from_this().lock();
    Event down(TextEvents::SoftKeyboardDeactivate);
    if (owner->stage() == this)
        owner->dispatchBubbling(down);
    else
        dispatch(down);
}

void Stage::keyPress(int key, const QString& text, int modifiers, qint64 t)
{
    NodePtr keepStage = weak_from_this().lock();
    const std::shared_ptr<TextField> field = focus_.lock();
    KeyboardEvent e(key, text, modifiers, t);
    if (field && field->stage() == this) {
        field->dispatchBubbling(e);
        // Editing comes after the listeners, and is skipped if one prevented it or moved the focus
        // elsewhere.
        if (!e.defaultPrevented() && focus() == field.get())
            field->keyPressed(e);
    } else {
        dispatch(e);
    }
}
