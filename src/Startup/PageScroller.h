#pragma once

#include "display/Node.h"
#include "runtime/Events.h"

#include <QPointF>
#include <QRectF>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// The scroller seam of the screen engine. A body raises "createScroller" on its screen
// when it is laid out; Screens then asks its scroller factory for a scroller when the
// content is larger than its viewport, keeps it as the screen's `scroller` and raises
// "scrollerCreated". Slideshows get theirs from Screens::createHSlideScroller.
//
// The factory gets a ScrollerSetup and returns a PageScroller already attached to the
// content (or nullptr to leave the content as it is). Until the kinetic scroller is
// plugged in, Screens uses clippedScrollerFactory(): the content is clipped to the
// viewport and does not move. To plug a scroller in:
//
//     screens.setScrollerFactory([](const ScrollerSetup& s) -> std::shared_ptr<PageScroller> {
//         auto scroller = std::make_shared<MyScroller>(...);   // a PageScroller
//         scroller->attach(s.content, s.container, s.viewport, s.scaleRatio, ...);
//         return scroller;
//     });
//
// A scroller must hold the content and the container weakly, and its listeners on
// them must hold the scroller weakly: the screen owns the scroller, the content and
// the container, so a strong reference back would keep the screen alive for ever.

// The scroll bars of a vertical screen scroller, from the configuration.
struct ScrollBarStyle {
    quint32 color = 0;
    double alpha = 0.5;
    double thickness = 10;    // content units
    double cornerRadius = 10; // content units
    double sideMargin = 2;    // container units
};

struct ScrollerSetup {
    enum class Kind {
        Vertical,   // a screen's page: vertical only, vertical bar, no paging
        Horizontal, // a screen's pages side by side: horizontal only, no bar, one page per fling
        Slideshow,  // a slideshow's slides: as Horizontal, on the slideshow's own viewport
    };
    Kind kind = Kind::Vertical;
    NodePtr content;   // the view that moves (a screen's contentContainer)
    NodePtr container; // the view that takes the touches (a screen's gestureContainer)
    QRectF viewport;   // the visible window, in the container's coordinates
    double scaleRatio = 1; // content scale / container scale
    std::optional<ScrollBarStyle> bars; // vertical screen scrollers only: the bars' settings

    bool verticalScrolling() const { return kind == Kind::Vertical; }
    bool horizontalScrolling() const { return kind != Kind::Vertical; }
    bool paging() const { return kind != Kind::Vertical; }
    bool verticalBar() const { return kind == Kind::Vertical; }
    bool horizontalBar() const { return false; }
};

// A scroller attached to a content view. Its named events ("startDrag",
// "ScrollPositionChange", "PageChange", "ScrollReleaseOutsideTop", "stopDrag") are
// dispatched on the scroller itself.
class PageScroller : public EventDispatcher {
public:
    // Moves the window to the content's top (keeping x), at once or animated.
    virtual void scrollToTop(bool animated = false) = 0;
    // Sets the scrollable area, or without one measures the content again (bodies that
    // added rows call it so).
    virtual void setContentRect(std::optional<QRectF> rect = std::nullopt, bool animated = false) = 0;
    // The window's top-left in content units.
    virtual QPointF scrollPosition() const = 0;
};

using ScrollerFactory = std::function<std::shared_ptr<PageScroller>(const ScrollerSetup&)>;

// The stand-in: clips the content to the viewport (a scroll rectangle on the
// container) and keeps it at its top; it never moves.
ScrollerFactory clippedScrollerFactory();
