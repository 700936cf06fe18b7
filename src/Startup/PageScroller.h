#pragma once

#include "com/scrollController/ScrollController.h"
#include "display/Node.h"

#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class Scheduler;

// The scroller seam of the screen engine. A body raises "createScroller" on its screen
// when it is laid out; Screens then asks its scroller factory for a scroller when the
// content is larger than its viewport, keeps it as the screen's `scroller` and raises
// "scrollerCreated". Slideshows get theirs from Screens::createHSlideScroller.
//
// The factory gets a ScrollerSetup and returns a ScrollController already attached to
// the content (or nullptr to leave the content as it is). The app's factory is
// kineticScrollerFactory(); tests may put one of their own around it.
//
// A scroller holds the content and the container weakly, and its listeners on them
// hold the scroller weakly: the screen owns the scroller, the content and the
// container, so a strong reference back would keep the screen alive for ever.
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

using ScrollerFactory = std::function<std::shared_ptr<ScrollController>(const ScrollerSetup&)>;

// A ScrollController per setup, configured by its kind. All of them share `bars`; a
// setup that brings bar settings (a vertical screen scroller) writes them into it, so
// they reach every scroller at its next redraw.
ScrollerFactory kineticScrollerFactory(Scheduler& scheduler, std::shared_ptr<ScrollBarStyle> bars,
                                       ScrollController::DebugSink debug = {});
