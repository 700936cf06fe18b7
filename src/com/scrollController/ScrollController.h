#pragma once

#include "com/scrollController/ScrollBarStyle.h"
#include "com/scrollController/TouchVelocity.h"
#include "display/Node.h"
#include "runtime/Events.h"
#include "runtime/Scheduler.h"

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Stage;

// Makes a content view scrollable by dragging a touch-receiving container: the
// finger moves the content, a release lets it glide on with friction, content pulled
// past its ends springs back, and in paging mode a release snaps to whole pages, one
// page per fling. Thin scroll bars fade out after the content has stopped.
//
// It knows nothing of screens: any content node inside any container node.
//
// Coordinates: positions, the content rectangle, page sizes, speeds (units per ms)
// and the motion constants are in content units (the content's own coordinates). The
// viewport is in container units. The scale ratio is the content's scale over the
// container's: content units times the ratio give container units. The content shows
// only its window (a scroll rectangle) whose top-left is the scroll position and whose
// size is the viewport in content units.
//
// Time: frame steps use the scheduler's clock; the speed of a drag comes from the
// timestamps of the touch points, so a slow frame changes neither the release speed
// nor the glide that follows it.
//
// Lifetime: hold it by shared_ptr (create()); the owner keeps it as long as its
// content. Listeners on the container and the stage hold it weakly. The content and
// container are not owned either.
class ScrollController : public EventDispatcher, public std::enable_shared_from_this<ScrollController> {
public:
    // Events, dispatched on the scroller.
    static inline const QString START_SCROLLING = QStringLiteral("startDrag");
    static inline const QString SCROLL_POSITION_CHANGE = QStringLiteral("ScrollPositionChange");
    static inline const QString PAGE_CHANGE = QStringLiteral("PageChange");
    static inline const QString SCROLL_RELEASE_OUTSIDE_TOP = QStringLiteral("ScrollReleaseOutsideTop");
    static inline const QString STOP_SCROLLING = QStringLiteral("stopDrag");

    // Motion constants (content units, milliseconds).
    static constexpr double SCROLLING_MIN_AMPLITUDE = 1;
    static constexpr double SCROLLING_MIN_SPEED = 0.01;
    static constexpr double SCROLLING_MAX_SPEED = 4;
    static constexpr double FREE_SCROLLING_FRICTION_COEF = 0.0015;
    static constexpr double BOUNCING_FRICTION_COEF = 3;
    static constexpr double BOUNCING_SPRING_RATE = 0.03;
    static constexpr double SPRING_TARGET_OFFSET = 10;
    static constexpr double BOUNCING_FINGER_SLOW_DOWN_COEF = 0.5;
    static constexpr double SPEED_SMOOTHING = 0.5;
    static constexpr double FORCED_ANIMATED_SCROLLING_MIN_DURATION = 150;
    static constexpr double FORCED_ANIMATED_SCROLLING_MAX_SPEED = 8;
    static constexpr double SCROLLBAR_MIN_LENGTH_WHEN_FREE = 100;
    static constexpr double SCROLLBAR_MIN_LENGTH_WHEN_BOUNCING = 40;
    static constexpr qint64 SCROLLBAR_FADEOUT_DELAY = 250;
    static constexpr double SCROLLBAR_FADE_STEP = 0.2;
    static constexpr double SCROLL_RELEASE_OUTSIDE_TOP_LIMIT = 50;

    // Names of the two bars on the container.
    static inline const QString VERTICAL_BAR = QStringLiteral("verticalScrollbar");
    static inline const QString HORIZONTAL_BAR = QStringLiteral("horizontalScrollbar");

    using DebugSink = std::function<void(const QString&)>;

    // `style` is shared with the app's other scrollers (none: a style of its own with
    // the defaults); `debug` hears about unusable values (none: the log).
    static std::shared_ptr<ScrollController> create(Scheduler& scheduler, std::shared_ptr<ScrollBarStyle> style = {},
                                                    DebugSink debug = {});
    ScrollController(Scheduler& scheduler, std::shared_ptr<ScrollBarStyle> style, DebugSink debug);
    ~ScrollController() override;
    ScrollController(const ScrollController&) = delete;
    ScrollController& operator=(const ScrollController&) = delete;

    // --- configuration (set before or after attaching)
    bool verticalScrollingEnabled = true;
    bool horizontalScrollingEnabled = true;
    bool displayVerticalScrollbar = true;   // when vertical scrolling is on and the content is taller
    bool displayHorizontalScrollbar = true; // likewise
    bool pagingEnabled = false;             // snap to pages on release

    // The fastest programmatic animated scroll (units/ms); a value of 0 or less, or not
    // a number, is refused with a debug message.
    void setForcedAnimatedScrollingMaxSpeed(double unitsPerMs);
    double forcedAnimatedScrollingMaxSpeed() const { return maxAnimatedSpeed_; }
    // A release with the scroll position's y below minus this raises "ScrollReleaseOutsideTop".
    void setScrollReleaseOutsideTopLimit(double units);
    double scrollReleaseOutsideTopLimit() const { return releaseTopLimit_; }

    const std::shared_ptr<ScrollBarStyle>& barStyle() const { return style_; }

    // --- attaching
    // Attaches to `content` inside `container`. The viewport (container units)
    // defaults to the container's own bounds without the content; without a content
    // rectangle the content is measured. A second call on an attached scroller only
    // takes the scale ratio. A scale ratio of 0 or less is refused (debug message).
    void addScrollControll(const NodePtr& content, const NodePtr& container,
                           std::optional<QRectF> containerViewport = std::nullopt,
                           std::optional<QRectF> contentRect = std::nullopt, double scaleRatio = 1);
    // Detaches: the whole content shows again, the bars go, the container's children
    // take input again; content, container, viewport and given rectangle are forgotten.
    void removeScrollControll();
    bool attached() const;

    // --- scrolling by program
    // Moves the window's top-left to `position`: at once (no event, no glide after),
    // or animated at a constant speed for max(150 ms, distance / max speed).
    void scrollTo(QPointF position, bool animated = false);
    void scrollToOrigin(bool animated = false);
    void scrollToTop(bool animated = false);
    // Measures the content again first.
    void scrollToBottom(bool animated = false);
    void scrollToLeft(bool animated = false);
    void scrollToRight(bool animated = false);
    // To page `position` on the one scrolling axis (horizontal only or vertical only;
    // otherwise nothing). Paging mode is not needed. Pages beyond the ends are clamped.
    void scrollToPage(int position, bool animated = true);

    // Sets the scrollable area (whole units; at least the viewport's size) or, with
    // nullopt, measures the content from now on. Either way the content is measured
    // again: this is how a body that added rows has the scroller follow. Animated, the
    // glide and spring bring an out-of-range position back; otherwise a position
    // outside the area jumps to its top-left.
    void setContentRect(std::optional<QRectF> rect, bool animated = false);

    // New touches on the container are ignored until resumed (a drag under way goes on).
    void pauseScrolling() { paused_ = true; }
    void resumeScrolling() { paused_ = false; }
    bool scrollingPaused() const { return paused_; }

    // --- state
    QPointF scrollPosition() const;
    bool touchingScreen() const { return touching_; }
    // Smoothed speed of the scroll position, units per ms.
    QPointF speed() const { return speed_; }
    // The measured content bounds (a copy); nullopt while detached or not yet measured.
    std::optional<QRectF> contentBounds() const;
    // The rectangle in force: the given one, else the measured bounds.
    std::optional<QRectF> contentRect() const;
    bool movementStopped() const { return movementStopped_; }
    QPoint currentPage() const { return currentPage_; }
    // Whether the frame loop runs (something moves or a finger is down).
    bool running() const { return frame_.active(); }

    // The given viewport, else the container's own bounds truncated (remembered).
    std::optional<QRectF> containerViewport() const;
    void setContainerViewport(std::optional<QRectF> viewport);

    NodePtr verticalScrollbar() const { return vBar_; }
    NodePtr horizontalScrollbar() const { return hBar_; }

private:
    struct AxisState {
        double start = 0;   // content rectangle's left (top)
        double end = 0;     // last position that shows the content's end, never before start
        double content = 0; // content rectangle's size
        double window = 0;  // window's size
        double pos = 0;     // scroll position
        bool fits() const { return content <= window; }
        // 0..1 inside the range; below 0 before it, above 1 after it.
        double relative() const;
    };
    AxisState axis(bool horizontal) const;
    bool withinArea() const;
    std::optional<QRectF> window() const;
    QSizeF windowSizeFor(const QRectF& viewport) const;
    std::optional<QRectF> measure() const;
    std::optional<QRectF> usableContentRect(const std::optional<QRectF>& rect) const;
    std::optional<QRectF> usableViewport(const std::optional<QRectF>& viewport) const;
    void enlargeGivenRect();
    void newWindow();
    void setScrollPosition(QPointF p);

    // touches
    void onDown(Event& e);
    void onMove(Event& e);
    void onOut(Event& e);
    void onUpEvent(Event& e);
    void onUp(QPointF stagePos, qint64 timestamp);
    ListenerId listen(Node& on, const QString& type, void (ScrollController::*handler)(Event&));
    // Stage points to the window's movement in content units, on the enabled axes.
    QPointF fingerDelta(QPointF from, QPointF to) const;
    bool outsideContainer(QPointF stagePos) const;
    void followStage(Stage* stage);
    void unfollowStage();
    QPointF toContent(QPointF stagePos) const;
    // The drag's speed at `t` from the timed touches, as the content follows it.
    QPointF fingerSpeed(qint64 t) const;

    // motion
    void startLoop();
    void stopLoop();
    void frameStep(qint64 now);
    void fingerStep(qint64 dt, qint64 now);
    void freeStep(qint64 dt);
    void animatedStep(qint64 dt);
    // Returns the delta it applied.
    QPointF moveStep(QPointF delta, qint64 dt, QPointF maxSpeed, bool stopAfter,
                     std::optional<QPointF> fingerSpeed = std::nullopt);
    void stopMovement();
    void pagingDecision();
    void goToPage(QPoint page, bool animated);
    int lastPage(const AxisState& a) const;

    // bars
    void createBars();
    void redrawBars();
    void drawBar(const NodePtr& bar, bool vertical, const AxisState& a, double scale, const QRectF& vp);
    void showBars();
    void startFadeDelay();
    void fadeStep();

    void debug(const QString& message) const;
    bool dispatchAlive(const QString& type);

    Scheduler& scheduler_;
    std::shared_ptr<ScrollBarStyle> style_;
    DebugSink debug_;

    NodeWeak content_, container_;
    double scaleRatio_ = 1;
    std::optional<QRectF> givenRect_;
    mutable std::optional<QRectF> measured_;
    mutable std::optional<QRectF> viewport_;
    NodePtr vBar_, hBar_;
    struct BarShape {
        double w = -1, h = -1;
        ScrollBarStyle style;
        bool operator==(const BarShape&) const = default;
    };
    BarShape vShape_, hShape_;

    ListenerId downListener_ = 0;
    std::weak_ptr<Node> followed_; // the stage whose moves and ups a drag follows
    ListenerId moveListener_ = 0, upListener_ = 0, outListener_ = 0;

    TimerHandle frame_, fadeDelay_, fading_;
    bool touching_ = false;
    bool fingerMovePending_ = false;
    qint64 lastFrame_ = 0;
    qint64 touchTime_ = 0;
    bool animated_ = false;
    bool pagingLock_ = false;
    bool movementStopped_ = false;
    bool paused_ = false;
    QPointF prevFinger_, curFinger_; // stage points
    QPointF lastSample_;             // stage point of the last timed touch
    QPointF fingerCarry_;            // finger movement too small to apply yet
    TouchVelocity tracker_;
    QPointF speed_;    // smoothed, what callers read
    QPointF velocity_; // what the glide and spring carry on with
    QPointF animatedSpeed_, animatedTarget_;
    QPoint currentPage_;
    double maxAnimatedSpeed_ = FORCED_ANIMATED_SCROLLING_MAX_SPEED;
    double releaseTopLimit_ = SCROLL_RELEASE_OUTSIDE_TOP_LIMIT;
    mutable bool warnedPageSize_ = false;
};
