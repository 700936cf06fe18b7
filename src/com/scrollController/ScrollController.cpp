/*
 * Scrolls a content node inside a container by moving the content's scroll rectangle, whose
 * top-left corner is the scroll position. Pointer handlers only record where the finger is;
 * frameStep, run by the scheduler while something moves, picks an animated, finger or free step.
 * Each of these normally ends in moveStep, which limits the move, updates the speeds, redraws the
 * bars and dispatches the change event. Releasing the finger hands its speed to the free step or,
 * with paging on, starts an animation to a page. Content and container are held weakly and
 * listeners may detach the scroller, so attachment is checked again after events.
 */
#include "com/scrollController/ScrollController.h"

#include "display/InputEvents.h"
#include "display/Stage.h"

#include <QColor>
#include <QDebug>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcScroll, "selvor.scroll")

namespace {

// Positions are compared with this slack: a step that lands "exactly" on an edge or a
// target lands there within rounding.
constexpr double kEps = 1e-6;

double& along(QPointF& p, bool horizontal)
{
    return horizontal ? p.rx() : p.ry();
}
double along(const QPointF& p, bool horizontal)
{
    return horizontal ? p.x() : p.y();
}

bool finite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Whole units, fractions cut towards 0. A size worked out from the stage (e.g. a
// tablet's 1620 pixels over its scale 1620 / 700) can fall a hair short of its whole
// value, which must not cost it a unit.
double whole(double v)
{
    // The slack is added to the magnitude and the sign put back afterwards, so 699.9999999 gives
    // 700 and -2.7 gives -2.
    return std::copysign(std::trunc(std::abs(v) + kEps), v);
}

QRectF truncated(const QRectF& r)
{
    return QRectF(whole(r.x()), whole(r.y()), whole(r.width()), whole(r.height()));
}

} // namespace

std::shared_ptr<ScrollController> ScrollController::create(Scheduler& scheduler, std::shared_ptr<ScrollBarStyle> style,
                                                           DebugSink debug)
{
    // Ownership by a shared_ptr is required: the listeners and frame callbacks reach the scroller
    // through weak_from_this, which would be empty otherwise, and they would do nothing.
    return std::make_shared<ScrollController>(scheduler, std::move(style), std::move(debug));
}

// A null style gets a default one of its own, so drawBar can dereference style_ without a test.
ScrollController::ScrollController(Scheduler& scheduler, std::shared_ptr<ScrollBarStyle> style, DebugSink debug)
    : scheduler_(scheduler), style_(style ? std::move(style) : std::make_shared<ScrollBarStyle>()),
      debug_(std::move(debug))
{
}

ScrollController::~ScrollController()
{
    // The callbacks hold weak references and could no longer reach this object, but their
    // registrations would remain without these calls.
    frame_.cancel();
    fadeDelay_.cancel();
    fading_.cancel();
    unfollowStage();
    if (NodePtr container = container_.lock()) {
        container->removeListener(downListener_);
        // A move under way may have switched the children's input off; they must get it back, as
        // no later frame will do it.
        container->setMouseChildren(true);
    }
    for (const NodePtr& bar : {vBar_, hBar_})
        if (bar)
            bar->removeFromParent();
}

void ScrollController::debug(const QString& message) const
{
    if (debug_)
        debug_(message);
    else
        qCDebug(lcScroll).noquote() << message;
}

bool ScrollController::dispatchAlive(const QString& type)
{
    // A listener may detach the scroller (or drop the last reference to it).
    std::weak_ptr<ScrollController> self = weak_from_this();
    dispatch(type);
    // The weak reference is tested first, because attached() reads members that are gone if a
    // listener dropped the last reference. On false the caller must stop working with the
    // scroller.
    return !self.expired() && attached();
}

void ScrollController::setForcedAnimatedScrollingMaxSpeed(double unitsPerMs)
{
    // An animation already running keeps the speed that scrollTo worked out for it; the new limit
    // counts from the next one.
    if (std::isfinite(unitsPerMs) && unitsPerMs > 0)
        maxAnimatedSpeed_ = unitsPerMs;
    else
        debug(QStringLiteral("scroller: animated scroll speed %1 refused, %2 kept")
                  .arg(unitsPerMs)
                  .arg(maxAnimatedSpeed_));
}

void ScrollController::setScrollReleaseOutsideTopLimit(double units)
{
    // Compared with the negated limit on release: at 50, the window's top has to be above -50 in
    // the content for the event to be sent.
    if (std::isfinite(units))
        releaseTopLimit_ = units;
    else
        debug(QStringLiteral("scroller: release limit that is not a number refused"));
}

// ---------------------------------------------------------------- geometry

double ScrollController::AxisState::relative() const
{
    // 0 is the start and 1 the end, with values outside that range past an edge. For content 300
    // long in a window of 100, position 50 gives 0.25 and 250 gives 1.25.
    if (!fits())
        return (pos - start) / (content - window);
    // Content that fits has a single resting position. Anywhere else is reported as -1 or 2, so
    // the range tests elsewhere see it as outside and the spring brings it back.
    if (std::abs(pos - start) <= kEps)
        return 0;
    return pos < start ? -1 : 2;
}

ScrollController::AxisState ScrollController::axis(bool horizontal) const
{
    AxisState a;
    const auto rect = contentRect();
    const auto win = window();
    if (!rect || !win)
        return a;
    // For start 0, content 300 and window 100, end becomes 200; for content 80 it stays at 0.
    a.start = horizontal ? rect->left() : rect->top();
    a.content = horizontal ? rect->width() : rect->height();
    a.window = horizontal ? win->width() : win->height();
    a.pos = horizontal ? win->x() : win->y();
    // Content no larger than the window has one position: its start.
    a.end = std::max(a.start, a.start + a.content - a.window);
    return a;
}

bool ScrollController::withinArea() const
{
    for (bool h : {true, false}) {
        const double r = axis(h).relative();
        // Both edges count as inside. The frame loop goes on until this holds for both axes, so
        // content past an edge is not left there.
        if (r < 0 || r > 1)
            return false;
    }
    return true;
}

std::optional<QRectF> ScrollController::window() const
{
    NodePtr content = content_.lock();
    // The position is stored nowhere else, so this is empty when the content is gone or has no
    // scroll rectangle.
    return content ? content->scrollRect() : std::nullopt;
}

QPointF ScrollController::scrollPosition() const
{
    const auto w = window();
    return w ? w->topLeft() : QPointF();
}

bool ScrollController::attached() const
{
    // Turns false by itself when either node is destroyed, without removeScrollControll having
    // been called.
    return !content_.expired() && !container_.expired();
}

void ScrollController::setScrollPosition(QPointF p)
{
    NodePtr content = content_.lock();
    if (!content || !content->scrollRect())
        return;
    QRectF w = *content->scrollRect();
    // The position is not clamped here; bouncing needs positions outside the range.
    w.moveTopLeft(p);
    content->setScrollRect(w);
}

QSizeF ScrollController::windowSizeFor(const QRectF& viewport) const
{
    // Converts container units to content units: a viewport of 300 by 500 at ratio 2 gives a
    // window of 150 by 250.
    return QSizeF(std::max(0.0, whole(viewport.width() / scaleRatio_)),
                  std::max(0.0, whole(viewport.height() / scaleRatio_)));
}

std::optional<QRectF> ScrollController::measure() const
{
    NodePtr content = content_.lock();
    if (!content)
        return std::nullopt;
    // The content's own bounds are its window; its full extent is its drawing and children.
    std::optional<QRectF> extent = content->ownBounds();
    // Each child's bounds are mapped into the content's coordinates before they are joined.
    // Children spanning y 20 to 420 give a height of 420, not 400.
    for (const auto& c : content->children()) {
        const auto& cb = c->localBounds();
        if (!cb)
            continue;
        const QRectF r = c->localToParent().mapRect(*cb);
        extent = extent ? extent->united(r) : r;
    }
    if (!extent)
        return QRectF(0, 0, 0, 0);
    // From the origin to the far edges: a top margin in the content doesn't hide its end.
    return QRectF(0, 0, std::max(0.0, whole(extent->right())), std::max(0.0, whole(extent->bottom())));
}

std::optional<QRectF> ScrollController::contentBounds() const
{
    if (!attached())
        return std::nullopt;
    // Measured once and then remembered. Content that grows is noticed only after measured_ is
    // cleared, as scrollToBottom and setContentRect do.
    if (!measured_)
        measured_ = measure();
    return measured_;
}

std::optional<QRectF> ScrollController::contentRect() const
{
    if (!attached())
        return std::nullopt;
    // A rectangle given by the caller takes precedence over measuring.
    if (givenRect_)
        return givenRect_;
    return contentBounds();
}

std::optional<QRectF> ScrollController::containerViewport() const
{
    // Holds either the viewport given by the caller or an earlier measurement, so a resized
    // container counts only after setContainerViewport clears or replaces it.
    if (viewport_)
        return viewport_;
    NodePtr container = container_.lock();
    if (!container)
        return std::nullopt;
    // The container's own bounds, without the content and the bars it holds.
    NodePtr content = content_.lock();
    std::optional<QRectF> b = container->ownBounds();
    for (const auto& c : container->children()) {
        // Counting these would let the long content, or a bar placed at the rim, enlarge the very
        // viewport that they are fitted to.
        if (c == content || c == vBar_ || c == hBar_)
            continue;
        const auto& cb = c->localBounds();
        if (!cb)
            continue;
        const QRectF r = c->localToParent().mapRect(*cb);
        b = b ? b->united(r) : r;
    }
    viewport_ = truncated(b.value_or(QRectF()));
    return viewport_;
}

std::optional<QRectF> ScrollController::usableContentRect(const std::optional<QRectF>& rect) const
{
    if (!rect)
        return std::nullopt;
    // Returning nothing makes contentRect fall back to the measured bounds.
    if (!finite(*rect)) {
        debug(QStringLiteral("scroller: a content rectangle that is not a number is ignored, the content is measured"));
        return std::nullopt;
    }
    return truncated(*rect);
}

std::optional<QRectF> ScrollController::usableViewport(const std::optional<QRectF>& viewport) const
{
    // An empty rectangle, unlike no rectangle, is kept by containerViewport, so the container is
    // not measured in this case.
    if (viewport && !finite(*viewport)) {
        debug(QStringLiteral("scroller: a viewport that is not a number counts as empty"));
        return QRectF();
    }
    return viewport;
}

void ScrollController::enlargeGivenRect()
{
    if (!givenRect_)
        return;
    const auto vp = containerViewport();
    if (!vp)
        return;
    // The least size that fills the window, in content units: with a viewport of 300 by 500 at
    // ratio 2, a given 100 by 400 becomes 150 by 400. Measured content is left as it is.
    const QSizeF min = QSizeF(vp->width() / scaleRatio_, vp->height() / scaleRatio_);
    givenRect_->setWidth(std::max(givenRect_->width(), min.width()));
    givenRect_->setHeight(std::max(givenRect_->height(), min.height()));
}

void ScrollController::setContainerViewport(std::optional<QRectF> viewport)
{
    if (!attached())
        return;
    // Taken before the change, since containerViewport() below may fill viewport_ anew.
    const auto before = viewport_;
    viewport_ = usableViewport(viewport);
    const auto now = containerViewport(); // the given one, or the container's bounds
    enlargeGivenRect();
    // newWindow puts the content back to its start, so an unchanged viewport must not reach it or
    // the user would lose the place.
    if (!window() || now != before)
        newWindow();
}

void ScrollController::newWindow()
{
    NodePtr content = content_.lock();
    const auto vp = containerViewport();
    if (!content || !vp)
        return;
    const auto rect = contentRect();
    const QPointF topLeft = rect ? rect->topLeft() : QPointF();
    // Size and position are set together; the window starts at the content rectangle's corner,
    // which need not be 0,0 for a given rectangle.
    content->setScrollRect(QRectF(topLeft, windowSizeFor(*vp)));
}

// ---------------------------------------------------------------- attaching

void ScrollController::addScrollControll(const NodePtr& content, const NodePtr& container,
                                         std::optional<QRectF> containerViewport, std::optional<QRectF> contentRect,
                                         double scaleRatio)
{
    // Taken before the attachment test, so a call on an attached scroller still changes the ratio,
    // though nothing else.
    if (std::isfinite(scaleRatio) && scaleRatio > 0)
        scaleRatio_ = scaleRatio;
    else
        debug(QStringLiteral("scroller: scale ratio %1 refused, %2 kept").arg(scaleRatio).arg(scaleRatio_));
    if (attached() || !content || !container)
        return;
    content_ = content;
    container_ = container;
    measured_.reset();
    // The order matters from here: enlarging needs the viewport, the window needs the final
    // rectangle, and the bars are drawn from the window.
    givenRect_ = usableContentRect(contentRect);
    viewport_ = usableViewport(containerViewport);
    enlargeGivenRect();
    newWindow();
    createBars();
    redrawBars();
    // Only the press is listened for on the container; moves and the release are followed on the
    // stage for the length of one touch.
    downListener_ = listen(*container, PointerEvents::Down, &ScrollController::onDown);
}

void ScrollController::removeScrollControll()
{
    NodePtr content = content_.lock();
    NodePtr container = container_.lock();
    // Without its scroll rectangle the content shows in full again.
    if (content)
        content->setScrollRect(std::nullopt);
    if (container) {
        container->removeListener(downListener_);
        container->setMouseChildren(true);
    }
    // Ends a touch in progress too, because no release will arrive once the stage is no longer
    // followed.
    unfollowStage();
    downListener_ = 0;
    stopLoop();
    fadeDelay_.cancel();
    fading_.cancel();
    for (NodePtr* bar : {&vBar_, &hBar_}) {
        if (*bar)
            (*bar)->removeFromParent();
        bar->reset();
    }
    content_.reset();
    container_.reset();
    viewport_.reset();
    givenRect_.reset();
    measured_.reset();
    // These flags would otherwise act on the next attachment: a leftover pagingLock_ or touching_
    // makes onDown ignore the first press.
    animated_ = false;
    pagingLock_ = false;
    touching_ = false;
    fingerMovePending_ = false;
}

// ---------------------------------------------------------------- by program

void ScrollController::scrollTo(QPointF position, bool animated)
{
    if (!attached() || !window() || !std::isfinite(position.x()) || !std::isfinite(position.y()))
        return;
    if (animated) {
        // The target is stored unclamped; animatedStep and moveStep work out each frame's share of
        // the way.
        animatedTarget_ = position;
        const QPointF d = position - scrollPosition();
        const double per = FORCED_ANIMATED_SCROLLING_MIN_DURATION;
        // Distance over the minimum duration, capped per axis. A short way therefore takes about
        // that duration, while a long one runs at the maximum speed and takes longer.
        animatedSpeed_ = QPointF(std::min(maxAnimatedSpeed_, std::abs(d.x()) / per),
                                 std::min(maxAnimatedSpeed_, std::abs(d.y()) / per));
        animated_ = true;
        // The first step is timed from now; otherwise the time spent idle would count as one long
        // frame.
        lastFrame_ = scheduler_.now();
        startLoop();
        return;
    }
    // A direct jump sends no SCROLL_POSITION_CHANGE; that event comes from moveStep.
    setScrollPosition(position);
    // No glide follows, nor the last move of a finger already lifted.
    velocity_ = {};
    if (!touching_)
        fingerMovePending_ = false;
    redrawBars();
}

void ScrollController::scrollToOrigin(bool animated)
{
    if (const auto r = contentRect())
        scrollTo(r->topLeft(), animated);
}

void ScrollController::scrollToTop(bool animated)
{
    if (const auto r = contentRect())
        scrollTo(QPointF(scrollPosition().x(), r->top()), animated);
}

void ScrollController::scrollToBottom(bool animated)
{
    // Lines may have been added since the last measurement, and the remembered size would stop
    // short of them. With a bottom at 900 and a window of 300 the target is 600.
    measured_.reset();
    const auto r = contentRect();
    const auto w = window();
    if (r && w)
        scrollTo(QPointF(w->x(), r->bottom() - w->height()), animated);
}

void ScrollController::scrollToLeft(bool animated)
{
    if (const auto r = contentRect())
        scrollTo(QPointF(r->left(), scrollPosition().y()), animated);
}

void ScrollController::scrollToRight(bool animated)
{
    const auto r = contentRect();
    const auto w = window();
    if (r && w)
        scrollTo(QPointF(r->right() - w->width(), w->y()), animated);
}

void ScrollController::scrollToPage(int position, bool animated)
{
    // One number names a page only when exactly one axis scrolls; with both or neither enabled the
    // call does nothing. The other axis keeps its current page.
    if (horizontalScrollingEnabled && !verticalScrollingEnabled)
        goToPage(QPoint(position, currentPage_.y()), animated);
    else if (verticalScrollingEnabled && !horizontalScrollingEnabled)
        goToPage(QPoint(currentPage_.x(), position), animated);
}

void ScrollController::setContentRect(std::optional<QRectF> rect, bool animated)
{
    if (!attached())
        return;
    givenRect_ = usableContentRect(rect);
    measured_.reset();
    enlargeGivenRect();
    // No target is set here: the loop runs a free step, whose spring pulls the content back if the
    // new rectangle left it outside its range.
    if (animated) {
        lastFrame_ = scheduler_.now();
        startLoop();
        return;
    }
    const auto w = window();
    const auto r = contentRect();
    if (!w || !r)
        return;
    const QPointF p = w->topLeft();
    // Tests the window's top-left corner only, and a corner lying on the right or bottom edge
    // counts as outside. An empty rectangle thus sends the content to its start.
    const bool inside = p.x() >= r->left() && p.x() < r->right() && p.y() >= r->top() && p.y() < r->bottom();
    if (!inside)
        scrollTo(r->topLeft(), false);
}

// ---------------------------------------------------------------- touches

QPointF ScrollController::toContent(QPointF stagePos) const
{
    NodePtr content = content_.lock();
    // Finger positions come in stage coordinates, while scroll positions and speeds are in content
    // units, so each distance has to pass through here.
    return content ? content->globalToLocal(stagePos) : stagePos;
}

QPointF ScrollController::fingerDelta(QPointF from, QPointF to) const
{
    // A finger moving up moves the window down the content.
    QPointF d = toContent(from) - toContent(to);
    // A disabled axis is zeroed at the source, so neither the steps nor the speed tracker see
    // movement along it.
    if (!horizontalScrollingEnabled)
        d.setX(0);
    if (!verticalScrollingEnabled)
        d.setY(0);
    return d;
}

bool ScrollController::outsideContainer(QPointF stagePos) const
{
    NodePtr container = container_.lock();
    // With the container gone the finger counts as outside, which lets onMove and onOut end the
    // touch.
    if (!container)
        return true;
    return !container->boundsIn(nullptr).contains(stagePos);
}

void ScrollController::followStage(Stage* stage)
{
    // Old listeners go first, so a second call can't leave a set behind whose ids are lost.
    unfollowStage();
    if (!stage)
        return;
    // Moves and the release are followed on the stage: they count wherever the finger
    // is, not only over parts of the container that take hits.
    NodePtr s = stage->weak_from_this().lock();
    followed_ = s;
    moveListener_ = listen(*s, PointerEvents::Move, &ScrollController::onMove);
    upListener_ = listen(*s, PointerEvents::Up, &ScrollController::onUpEvent);
    outListener_ = listen(*s, PointerEvents::Out, &ScrollController::onOut);
}

ListenerId ScrollController::listen(Node& on, const QString& type, void (ScrollController::*handler)(Event&))
{
    // A weak reference keeps the listener from holding the scroller alive. Once locked, it keeps
    // the scroller in existence until the handler returns, even if an event drops the last outside
    // reference.
    std::weak_ptr<ScrollController> self = weak_from_this();
    return on.addListener(
        type,
        [self, handler](Event& e) {
            if (auto c = self.lock())
                (c.get()->*handler)(e);
        },
        self);
}

void ScrollController::unfollowStage()
{
    if (NodePtr s = followed_.lock()) {
        s->removeListener(moveListener_);
        s->removeListener(upListener_);
        s->removeListener(outListener_);
    }
    followed_.reset();
    moveListener_ = upListener_ = outListener_ = 0;
}

void ScrollController::onDown(Event& e)
{
    const auto* pe = PointerEvent::from(e);
    NodePtr container = container_.lock();
    // Refused while paused, while a page glide runs (pagingLock_), and for a second finger during
    // a touch.
    if (!pe || !container || paused_ || pagingLock_ || touching_)
        return;
    touching_ = true;
    // Compared with lastFrame_ in onUp to tell whether a frame has run since the press; lastFrame_
    // is therefore left alone here.
    touchTime_ = scheduler_.now();
    // Three positions are kept apart: prevFinger_ is what the last frame applied, curFinger_ the
    // newest one, and lastSample_ the one last given to the speed tracker.
    prevFinger_ = curFinger_ = lastSample_ = pe->stagePos();
    fingerMovePending_ = false;
    fingerCarry_ = {};
    tracker_.begin(pe->timestamp(), speed_);
    followStage(container->stage());
    startLoop();
    dispatchAlive(START_SCROLLING);
}

void ScrollController::onMove(Event& e)
{
    const auto* pe = PointerEvent::from(e);
    if (!pe || !touching_)
        return;
    const QPointF p = pe->stagePos();
    // Leaving the container counts as letting go there, and later moves are ignored because
    // touching_ is then false.
    if (outsideContainer(p)) {
        onUp(p, pe->timestamp());
        return;
    }
    // The tracker gets each move, whereas the frame step uses only the newest position, however
    // many moves arrived in between.
    tracker_.add(pe->timestamp(), fingerDelta(lastSample_, p));
    lastSample_ = p;
    curFinger_ = p;
    fingerMovePending_ = true;
}

void ScrollController::onUpEvent(Event& e)
{
    if (const auto* pe = PointerEvent::from(e))
        onUp(pe->stagePos(), pe->timestamp());
}

void ScrollController::onOut(Event& e)
{
    const auto* pe = PointerEvent::from(e);
    // An Out whose position is still within the container must not end the touch.
    if (pe && touching_ && outsideContainer(pe->stagePos()))
        onUp(pe->stagePos(), pe->timestamp());
}

QPointF ScrollController::fingerSpeed(qint64 t) const
{
    QPointF s = tracker_.at(t);
    // Treats the measured speed like the finger's steps: none on a disabled axis, slowed past an
    // edge, then clamped. Speeds under the minimum become exactly 0, which the tests for stillness
    // rely on.
    for (bool h : {true, false}) {
        double& v = along(s, h);
        const bool enabled = h ? horizontalScrollingEnabled : verticalScrollingEnabled;
        const double r = axis(h).relative();
        if (!enabled)
            v = 0;
        else if (r < 0 || r > 1)
            v *= BOUNCING_FINGER_SLOW_DOWN_COEF;
        v = std::clamp(v, -SCROLLING_MAX_SPEED, SCROLLING_MAX_SPEED);
        if (std::abs(v) < SCROLLING_MIN_SPEED)
            v = 0;
    }
    return s;
}

void ScrollController::onUp(QPointF stagePos, qint64 timestamp)
{
    if (!touching_)
        return;
    // The frame step and the events below may run listeners that drop the last reference; this
    // holds the object until the method ends.
    std::shared_ptr<ScrollController> keep = shared_from_this();
    touching_ = false;
    unfollowStage();
    // The release may lie beyond the last move. Its sample has to be added before the tracker is
    // closed, or the end of a flick would be missing from the speed.
    if (stagePos != lastSample_) {
        tracker_.add(timestamp, fingerDelta(lastSample_, stagePos));
        lastSample_ = stagePos;
    }
    tracker_.end(timestamp);

    bool stopped = false;
    if (touchTime_ > lastFrame_) {
        // No frame has run since the touch began.
        if (stagePos == curFinger_) {
            stopMovement(); // a tap stops whatever moved
            stopped = true;
        } else {
            curFinger_ = stagePos;
            fingerMovePending_ = true;
            // Runs the missing frame at once, so that a flick shorter than a frame still moves the
            // content before its speed is taken.
            frameStep(scheduler_.now());
            if (!attached())
                return;
        }
    } else if (stagePos != curFinger_) {
        curFinger_ = stagePos;
        fingerMovePending_ = true;
    }
    // Hands the finger's speed to freeStep as the glide's starting velocity. After a tap it stays
    // 0, and a running animation keeps its own speeds.
    if (!stopped && !animated_) {
        speed_ = velocity_ = fingerSpeed(timestamp);
        movementStopped_ = speed_.y() == 0;
    }
    if (pagingEnabled) {
        // The page glide starts from where the content is now; a pending finger move must not be
        // applied on top of it.
        fingerMovePending_ = false;
        pagingDecision();
        if (!attached())
            return;
    }
    if (scrollPosition().y() < -releaseTopLimit_)
        dispatchAlive(SCROLL_RELEASE_OUTSIDE_TOP);
}

// ---------------------------------------------------------------- frame loop

void ScrollController::startLoop()
{
    // One subscription is enough. A second would replace the handle while the loop is already
    // running.
    if (frame_.active())
        return;
    std::weak_ptr<ScrollController> self = weak_from_this();
    frame_ = scheduler_.onFrame([self](qint64 now) {
        if (auto s = self.lock())
            s->frameStep(now);
    });
}

void ScrollController::stopLoop()
{
    frame_.cancel();
}

void ScrollController::frameStep(qint64 now)
{
    if (!attached() || !window()) {
        stopLoop(); // the content or container went away under it
        return;
    }
    const qint64 dt = now - lastFrame_;
    // Also keeps moveStep from dividing by a time of 0.
    if (dt <= 0)
        return; // two frames within one millisecond
    lastFrame_ = now;
    // Listeners called from the step may release the scroller, while the rest of this method still
    // reads members.
    std::shared_ptr<ScrollController> keep = shared_from_this();
    // An animation goes before the finger; the finger keeps being recorded meanwhile. A pending
    // move gets its step even after the release.
    if (animated_)
        animatedStep(dt);
    else if (touching_ || fingerMovePending_)
        fingerStep(dt, now);
    else
        freeStep(dt);
    // Locked only after the step, because a listener may have detached the scroller or destroyed
    // the container.
    NodePtr container = container_.lock();
    if (!container || !window())
        return;
    const bool still = speed_.x() == 0 && speed_.y() == 0;
    // Standing still is not enough: past an edge the loop must run on for the spring, and during a
    // touch for the next move.
    if (!animated_ && !touching_ && still && withinArea()) {
        // The page glide is over, so presses are accepted again.
        pagingLock_ = false;
        stopLoop();
        startFadeDelay();
    }
    // A moving list takes no taps.
    container->setMouseChildren(still);
}

void ScrollController::fingerStep(qint64 dt, qint64 now)
{
    QPointF delta = fingerDelta(prevFinger_, curFinger_);
    for (bool h : {true, false}) {
        const double r = axis(h).relative();
        if (r < 0 || r > 1)
            along(delta, h) *= BOUNCING_FINGER_SLOW_DOWN_COEF;
    }
    // Added after the slowing, since the carried part was already slowed in its own frame.
    delta += fingerCarry_;
    prevFinger_ = curFinger_;
    fingerMovePending_ = false;
    // The finger's tracked speed is passed along, so that moveStep doesn't derive one from this
    // single frame.
    const QPointF applied =
        moveStep(delta, dt, QPointF(SCROLLING_MAX_SPEED, SCROLLING_MAX_SPEED), false, fingerSpeed(now));
    // A slow finger's steps below the minimum add up until they count, rather than
    // being lost frame after frame.
    for (bool h : {true, false}) {
        const double d = along(delta, h);
        // With a minimum of 1, for example, steps of 0.4 are carried as 0.4 and 0.8, and the third
        // applies 1.2 and clears the carry. Distance cut off by the speed limit is not carried.
        along(fingerCarry_, h) = along(applied, h) == 0 && std::abs(d) < SCROLLING_MIN_AMPLITUDE ? d : 0;
    }
}

void ScrollController::freeStep(qint64 dt)
{
    const double t = static_cast<double>(dt);
    QPointF delta;
    bool stopAfter = false;
    for (bool h : {true, false}) {
        const AxisState a = axis(h);
        const double r = a.relative();
        // Inside the range only friction acts: the spring rate stays 0 and x0 has no effect.
        double f = FREE_SCROLLING_FRICTION_COEF, k = 0, x0 = 0;
        if (r < 0 || r > 1) {
            f = BOUNCING_FRICTION_COEF;
            k = BOUNCING_SPRING_RATE;
            // The spring aims a little inside the edge, so it still pulls when the content gets
            // there and carries it across, where the test below stops it.
            x0 = r < 0 ? a.start + SPRING_TARGET_OFFSET : a.end - SPRING_TARGET_OFFSET;
        }
        // A damped spring stepped implicitly, carrying the velocity itself rather than
        // the last step's length, so a frame of another length keeps the glide's pace.
        const double x1 = a.pos;
        // Inside the range this is v / (1 + f * t): with v = 1, f = 0.005 and t = 20 it gives
        // 0.909, a move of about 18.2. As the new velocity appears in both friction and spring, a
        // long frame damps more instead of overshooting.
        const double v = (along(velocity_, h) + k * t * (x0 - x1)) / (1 + f * t + k * t * t);
        double x = x1 + v * t;
        // Coming back into the range stops at the edge.
        if (x1 < a.start && x > a.start) {
            x = a.start;
            stopAfter = true;
        } else if (x1 > a.end && x < a.end) {
            x = a.end;
            stopAfter = true;
        }
        along(delta, h) = x - x1;
    }
    moveStep(delta, dt, QPointF(SCROLLING_MAX_SPEED, SCROLLING_MAX_SPEED), stopAfter);
}

void ScrollController::animatedStep(qint64 dt)
{
    // The whole remaining way, not one frame's share; moveStep cuts it down to animatedSpeed_
    // times dt.
    QPointF delta = animatedTarget_ - scrollPosition();
    if (std::abs(delta.x()) <= kEps && std::abs(delta.y()) <= kEps) {
        setScrollPosition(animatedTarget_);
        stopMovement();
        // Arrival is noticed in the frame after the landing; from then on frameStep can bring the
        // loop to rest.
        animated_ = false;
        return;
    }
    bool stopAfter = false;
    for (bool h : {true, false}) {
        const AxisState a = axis(h);
        double& d = along(delta, h);
        const double x1 = a.pos;
        // A remaining way leading from inside past an edge is cut to end on it: at position 190
        // with end 200 and 30 to go, d becomes 10.
        if (x1 > a.start && x1 + d < a.start) {
            d = a.start - x1;
            stopAfter = true;
        } else if (x1 < a.end && x1 + d > a.end) {
            d = a.end - x1;
            stopAfter = true;
        }
    }
    moveStep(delta, dt, animatedSpeed_, stopAfter);
    // The last step lands on the target itself, not next to it by rounding.
    const QPointF p = scrollPosition();
    if (std::abs(p.x() - animatedTarget_.x()) <= kEps && std::abs(p.y() - animatedTarget_.y()) <= kEps)
        setScrollPosition(animatedTarget_);
}

QPointF ScrollController::moveStep(QPointF delta, qint64 dt, QPointF maxSpeed, bool stopAfter,
                                   std::optional<QPointF> fingerSpeed)
{
    const double t = static_cast<double>(dt);
    QPointF target = scrollPosition();
    for (bool h : {true, false}) {
        const AxisState a = axis(h);
        double& d = along(delta, h);
        const double lands = a.pos + d;
        // Judged from the wanted step, before any limit. A step that ends on an edge is exempt
        // from the minimum below, or the content could stop a hair short of it.
        const bool onEdge = std::abs(lands - a.start) <= kEps || std::abs(lands - a.end) <= kEps;
        // Animated steps are exempt as well, because their last one may be tiny and must still
        // reach the target.
        if (!animated_ && std::abs(d) < SCROLLING_MIN_AMPLITUDE && !onEdge)
            d = 0;
        const double max = along(maxSpeed, h);
        // The limit is a speed, so it grows with the frame: at most 2 units per ms over 16 ms cuts
        // a step of 50 to 32.
        if (std::abs(d) / t > max)
            d = std::copysign(max * t, d);
        // Snap onto the edge it meant to reach.
        along(target, h) = (onEdge && d == lands - a.pos) ? (std::abs(lands - a.start) <= kEps ? a.start : a.end)
                                                           : a.pos + d;
    }
    const bool moved = delta.x() != 0 || delta.y() != 0;
    // Only a finger brings the bars up. The glide after it finds them still shown, because fading
    // begins only after the loop has come to rest.
    if (moved && touching_)
        showBars();
    if (moved)
        setScrollPosition(target);
    // Stopping clears the speeds of both axes, even if only one of them reached its edge.
    if (stopAfter) {
        stopMovement();
    } else {
        for (bool h : {true, false}) {
            double& s = along(speed_, h);
            // Without a tracked finger speed, the frame's speed is blended with the previous
            // value, so one uneven frame doesn't make the content look still.
            s = fingerSpeed ? along(*fingerSpeed, h)
                            : SPEED_SMOOTHING * (along(delta, h) / t) + (1 - SPEED_SMOOTHING) * s;
            if (std::abs(s) < SCROLLING_MIN_SPEED)
                s = 0;
            // Unlike speed_, velocity_ takes the frame's speed unsmoothed in a free step, as the
            // spring formula needs the pace actually run.
            along(velocity_, h) = fingerSpeed ? s : along(delta, h) / t;
        }
        movementStopped_ = speed_.y() == 0;
    }
    redrawBars();
    // Dispatched last, with position, speeds and bars already up to date for the listener.
    // fingerStep still writes a member afterwards, which frameStep's own reference makes possible.
    if (moved)
        dispatchAlive(SCROLL_POSITION_CHANGE);
    return delta;
}

void ScrollController::stopMovement()
{
    // Clears only the speeds; animated_ is left for the caller to end.
    movementStopped_ = true;
    speed_ = {};
    velocity_ = {};
}

// ---------------------------------------------------------------- pages

int ScrollController::lastPage(const AxisState& a) const
{
    // A window under one unit has no pages, and a size of 0 would be divided by below.
    if (a.window < 1)
        return 0;
    // Content 900 in a window of 300 ends at 600, so the last page is 2. The slack keeps a
    // quotient of 1.9999999 from losing a page.
    return std::max(0, static_cast<int>(std::floor((a.end - a.start) / a.window + kEps)));
}

void ScrollController::pagingDecision()
{
    // A page glide is already under way and decides where the content ends.
    if (pagingLock_)
        return;
    if (!withinArea()) {
        // Released past an end: the spring takes the content back to the edge page,
        // and the current page follows it there.
        QPoint page = currentPage_;
        for (bool h : {true, false}) {
            const AxisState a = axis(h);
            const double r = a.relative();
            // Only an axis that is past its end changes page: before the start it becomes 0,
            // beyond the end the last page.
            if (r < 0 || r > 1)
                (h ? page.rx() : page.ry()) = r < 0 ? 0 : lastPage(a);
        }
        if (page != currentPage_) {
            currentPage_ = page;
            dispatchAlive(PAGE_CHANGE);
        }
        return;
    }
    // Blocks new presses until frameStep finds the content at rest.
    pagingLock_ = true;
    QPoint page;
    for (bool h : {true, false}) {
        const AxisState a = axis(h);
        const int current = h ? currentPage_.x() : currentPage_.y();
        int p = 0;
        if (a.window < 1) {
            if (!warnedPageSize_ && (h ? horizontalScrollingEnabled : verticalScrollingEnabled)) {
                // Said once per scroller, not on each release.
                warnedPageSize_ = true;
                debug(QStringLiteral("scroller: the page size is 0, the content stays on its first page"));
            }
        } else {
            // The page nearest to the position: at 400 with a window of 300, (400 + 150) / 300
            // rounds down to 1.
            p = static_cast<int>(std::floor((a.pos - a.start + a.window / 2) / a.window));
            const double s = along(speed_, h);
            // A flick that didn't get halfway still turns the page. Once past the middle, p
            // already differs from the current page, so a flick never skips one.
            if (s > 0 && p == current)
                p = current + 1;
            else if (s < 0 && p == current)
                p = current - 1;
            p = std::clamp(p, 0, lastPage(a));
        }
        (h ? page.rx() : page.ry()) = p;
    }
    goToPage(page, true);
}

void ScrollController::goToPage(QPoint page, bool animated)
{
    if (!attached() || !contentRect() || !window())
        return;
    const AxisState ax = axis(true), ay = axis(false);
    // The page is limited before it is compared, so asking for a page past the end while on the
    // last one sends no PAGE_CHANGE.
    const QPoint clamped(std::clamp(page.x(), 0, lastPage(ax)), std::clamp(page.y(), 0, lastPage(ay)));
    if (clamped != page)
        debug(QStringLiteral("scroller: page %1,%2 doesn't exist, going to %3,%4")
                  .arg(page.x())
                  .arg(page.y())
                  .arg(clamped.x())
                  .arg(clamped.y()));
    if (clamped != currentPage_) {
        currentPage_ = clamped;
        // Sent before the content moves. The listener may detach the scroller, and then there is
        // nothing left to scroll.
        if (!dispatchAlive(PAGE_CHANGE))
            return;
    }
    // Measured again, because the listener may have changed the content or the viewport.
    // currentPage_ is likewise read afresh, in case it went to another page; page 2 in a window of
    // 300 lies at 600.
    const AxisState bx = axis(true), by = axis(false);
    scrollTo(QPointF(bx.start + currentPage_.x() * bx.window, by.start + currentPage_.y() * by.window), animated);
}

// ---------------------------------------------------------------- bars

void ScrollController::createBars()
{
    // Both bars start out transparent, until a finger moves the content, and take no pointer
    // input, so they can't catch touches meant for the content.
    for (auto [bar, name] : {std::pair{&vBar_, VERTICAL_BAR}, std::pair{&hBar_, HORIZONTAL_BAR}}) {
        *bar = Node::create(name);
        // Forgets the shapes drawn on earlier nodes; otherwise drawBar would find its shape
        // unchanged and leave the new nodes empty.
        vShape_ = hShape_ = {};
        (*bar)->setAlpha(0);
        (*bar)->setCacheAsBitmap(true);
        (*bar)->setMouseEnabled(false);
        (*bar)->setMouseChildren(false);
    }
}

void ScrollController::redrawBars()
{
    NodePtr container = container_.lock();
    const auto vp = containerViewport();
    if (!container || !vBar_ || !hBar_ || !vp)
        return;
    // Puts the bars back if the container's children were cleared or the bars were moved
    // elsewhere.
    for (const NodePtr& bar : {vBar_, hBar_})
        if (bar->parent() != container.get())
            container->addChild(bar);
    const AxisState ax = axis(true), ay = axis(false);
    // A bar needs an enabled axis, content longer than the window, and a window of at least one
    // unit. This also keeps drawBar from dividing by an empty content length.
    const bool showV = verticalScrollingEnabled && displayVerticalScrollbar && !ay.fits() && ay.window >= 1;
    const bool showH = horizontalScrollingEnabled && displayHorizontalScrollbar && !ax.fits() && ax.window >= 1;
    vBar_->setVisible(showV);
    hBar_->setVisible(showH);
    if (showV)
        drawBar(vBar_, true, ay, scaleRatio_, *vp);
    if (showH)
        drawBar(hBar_, false, ax, scaleRatio_, *vp);
}

void ScrollController::drawBar(const NodePtr& bar, bool vertical, const AxisState& a, double scale, const QRectF& vp)
{
    const ScrollBarStyle& st = *style_;
    const double r = a.relative();
    // The bar takes the same share of the window as the window does of the content: window 200 and
    // content 800 give 50.
    double length = std::max(SCROLLBAR_MIN_LENGTH_WHEN_FREE, a.window * a.window / a.content);
    // Past an edge the bar shrinks with the overshoot, down to the bouncing minimum: at r = -0.1
    // and window 200, a length of 50 becomes 30.
    if (r < 0)
        length = std::max(SCROLLBAR_MIN_LENGTH_WHEN_BOUNCING, length - a.window * -r);
    else if (r > 1)
        length = std::max(SCROLLBAR_MIN_LENGTH_WHEN_BOUNCING, length - a.window * (r - 1));
    const double w = vertical ? st.thickness : length;
    const double h = vertical ? length : st.thickness;
    // Only a new shape redraws the bar's bitmap; moving it doesn't.
    BarShape& shape = vertical ? vShape_ : hShape_;
    // The style is part of the comparison, so a change to the shared style redraws the bar even at
    // an unchanged size.
    const BarShape wanted{w, h, st};
    if (!(shape == wanted)) {
        shape = wanted;
        bar->graphics().clear();
        bar->graphics().beginFill(QColor::fromRgb(st.color), st.alpha);
        bar->graphics().drawRoundRect(0, 0, w, h, st.cornerRadius, st.cornerRadius);
    }
    bar->setScale(scale);
    // On whole container units: the bar stays crisp and its cached bitmap only moves.
    const double rc = std::clamp(r, 0.0, 1.0);
    // The clamped ratio keeps the bar within its track while the content bounces. With a height of
    // 400 and a scaled length of 100, halfway gives an offset of 150.
    if (vertical)
        bar->setPosition(std::round(vp.right() - w * scale - st.sideMargin),
                         std::round(vp.top() + (vp.height() - length * scale) * rc));
    else
        bar->setPosition(std::round(vp.left() + (vp.width() - length * scale) * rc),
                         std::round(vp.bottom() - h * scale - st.sideMargin));
}

void ScrollController::showBars()
{
    // A waiting or running fade would dim the bars again in the middle of a drag.
    fadeDelay_.cancel();
    fading_.cancel();
    for (const NodePtr& bar : {vBar_, hBar_})
        if (bar)
            bar->setAlpha(1);
}

void ScrollController::startFadeDelay()
{
    // Restarts the wait, so that the last standstill counts.
    fadeDelay_.cancel();
    std::weak_ptr<ScrollController> self = weak_from_this();
    fadeDelay_ = scheduler_.callLater(SCROLLBAR_FADEOUT_DELAY, [self] {
        auto s = self.lock();
        if (!s || !s->attached())
            return;
        s->fading_.cancel();
        s->fading_ = s->scheduler_.onFrame([self](qint64) {
            if (auto c = self.lock())
                c->fadeStep();
        });
        // STOP_SCROLLING thus goes out when the fade begins, not when the movement ends. It comes
        // last because a listener may detach the scroller, which cancels the fade set up above.
        s->dispatchAlive(STOP_SCROLLING);
    });
}

void ScrollController::fadeStep()
{
    bool visible = false;
    for (const NodePtr& bar : {vBar_, hBar_}) {
        if (!bar)
            continue;
        const double a = bar->alpha() - SCROLLBAR_FADE_STEP;
        // A rounding remainder is set to exactly 0; it would otherwise count as visible and cost
        // another frame.
        bar->setAlpha(a < kEps ? 0 : a);
        visible = visible || bar->alpha() > 0;
    }
    // The fade ends its own subscription once both bars are at 0.
    if (!visible)
        fading_.cancel();
}
