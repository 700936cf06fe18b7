#pragma once

#include "display/Node.h"

#include <QtGlobal>

#include <functional>
#include <memory>

class Initialize;

// The tap test of every view with a tap area (element views, list rows, item-page
// parts, buttons): a touch end on the area counts as a tap when it comes less than
// Conf.Params.tap_time ms after the touch begin on the same area. Only time counts,
// not how far the finger moved. A tap plays the "Tap" feedback, then the action.
//
// A touch that ends elsewhere is not seen by the area: the end handler stays armed
// and the next end on the area is measured against the latest begin. The filter
// holds the area and the action's owner weakly; it lives as long as the view that
// keeps it (usually the view itself, in a member).
class TapFilter {
public:
    using Action = std::function<void()>;

    // Used when tap_time is missing, not a number or not above 0 (a debug message says so).
    static constexpr double DEFAULT_TAP_TIME_MS = 300;

    TapFilter(Initialize& app, const NodePtr& area, Action action);
    ~TapFilter();
    TapFilter(const TapFilter&) = delete;
    TapFilter& operator=(const TapFilter&) = delete;

    // The filter of `area` for `view`'s life: begins arm it, ends test it. Views call
    // this at the end of their layout, so touches before then do nothing.
    static std::shared_ptr<TapFilter> arm(Initialize& app, const NodePtr& area, Action action);

    // Stops listening (a view whose target became "none", say).
    void disarm();
    bool armed() const { return beginId_ != 0; }

    qint64 startTimeStamp() const { return start_; }
    qint64 endTimeStamp() const { return end_; }

    // Switches the app's touch input to touch points, which the test reads; while
    // screens move it stays off (the screen that stops switches it on).
    static void useTouchPoints(const Initialize& app);

    // The tap time the app is configured with, in ms (the default when unreadable).
    static double tapTime(const Initialize& app);

private:
    void onBegin(const Event& e);
    void onEnd(const Event& e);

    Initialize& app_;
    NodeWeak area_;
    Action action_;
    ListenerId beginId_ = 0;
    ListenerId endId_ = 0;
    qint64 start_ = 0;
    qint64 end_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
