/*
 * Turns a ScrollerSetup into a configured ScrollController attached to its content, or nullptr
 * when content or container is missing.
 */
#include "Startup/PageScroller.h"

ScrollerFactory kineticScrollerFactory(Scheduler& scheduler, std::shared_ptr<ScrollBarStyle> bars,
                                       ScrollController::DebugSink debug)
{
    // Made outside the lambda, so the scrollers of one factory share a style object even when the
    // caller gives none.
    if (!bars)
        bars = std::make_shared<ScrollBarStyle>();
    // The scheduler is captured by reference and must outlive the returned function.
    return [&scheduler, bars, debug](const ScrollerSetup& setup) -> std::shared_ptr<ScrollController> {
        if (!setup.content || !setup.container)
            return nullptr;
        // Written into the shared object, so scrollers made earlier see it too.
        if (setup.bars)
            *bars = *setup.bars;
        auto scroller = ScrollController::create(scheduler, bars, debug);
        scroller->verticalScrollingEnabled = setup.verticalScrolling();
        scroller->horizontalScrollingEnabled = setup.horizontalScrolling();
        scroller->displayVerticalScrollbar = setup.verticalBar();
        scroller->displayHorizontalScrollbar = setup.horizontalBar();
        scroller->pagingEnabled = setup.paging();
        // The content is measured: no content rectangle is given.
        scroller->addScrollControll(setup.content, setup.container, setup.viewport, std::nullopt, setup.scaleRatio);
        return scroller;
    };
}
