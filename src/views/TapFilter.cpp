/*
 * Turns a touch begin and end on one area into an action when they are close enough in time.
 * onBegin() stores the time and adds the end listener if there is none; onEnd() removes it,
 * compares the times, plays the feedback and runs the action. The listeners capture this, so the
 * destructor disarms.
 */
#include "views/TapFilter.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Effects.h"
#include "Startup/Screens.h"
#include "display/Stage.h"
#include "display/InputEvents.h"
#include "runtime/Json.h"

#include <cmath>

TapFilter::TapFilter(Initialize& app, const NodePtr& area, Action action)
    : app_(app), area_(area), action_(std::move(action))
{
    if (!area)
        return;
    beginId_ = area->addListener(
        TouchEvents::Begin, [this](const Event& e) { onBegin(e); }, alive_);
}

TapFilter::~TapFilter() { disarm(); }

std::shared_ptr<TapFilter> TapFilter::arm(Initialize& app, const NodePtr& area, Action action)
{
    return std::make_shared<TapFilter>(app, area, std::move(action));
}

void TapFilter::disarm()
{
    if (auto area = area_.lock()) {
        if (beginId_)
            area->removeListener(beginId_);
        if (endId_)
            area->removeListener(endId_);
    }
    // Zeroed ids make a repeated disarm() do nothing and armed() report false.
    beginId_ = endId_ = 0;
}

void TapFilter::useTouchPoints(const Initialize& app)
{
    Stage* stage = app.get<Stage>();
    const Screens* screens = app.get<Screens>();
    // A missing Screens object counts as no transition running.
    if (stage && (!screens || screens->transitionsRunning() == 0))
        stage->setTouchEnabled(true);
}

double TapFilter::tapTime(const Initialize& app)
{
    const Conf* conf = app.get<Conf>();
    const double t = conf ? Loose::number(conf->Params.value(QStringLiteral("tap_time"))) : NAN;
    // Missing, empty or 0 would make every touch too long to be a tap.
    if (std::isfinite(t) && t > 0)
        return t;
    app.debug(QStringLiteral("application"),
              QStringLiteral("tap_time is missing or not a positive number: taps use %1 ms").arg(DEFAULT_TAP_TIME_MS));
    return DEFAULT_TAP_TIME_MS;
}

void TapFilter::onBegin(const Event& e)
{
    const auto* touch = TouchEvent::from(e);
    auto area = area_.lock();
    if (!touch || !area)
        return;
    start_ = touch->timestamp();
    // One end handler however many begins come before it.
    if (!endId_)
        endId_ = area->addListener(
            TouchEvents::End, [this](const Event& ev) { onEnd(ev); }, alive_);
}

void TapFilter::onEnd(const Event& e)
{
    const auto* touch = TouchEvent::from(e);
    // The end listener serves a single end and goes before the checks below, so the next begin
    // adds a fresh one.
    if (auto area = area_.lock(); area && endId_)
        area->removeListener(endId_);
    endId_ = 0;
    if (!touch)
        return;
    end_ = touch->timestamp();
    // The limit is exclusive: after a begin at 1000 with a tap time of 300, an end at 1299 is a
    // tap and one at 1300 is not.
    if (double(end_) >= double(start_) + tapTime(app_))
        return;
    // The action may remove the view and with it this filter.
    std::weak_ptr<int> alive = alive_;
    if (auto* effects = app_.get<Effects>())
        effects->playVibration(QStringLiteral("Tap"));
    // If the feedback call destroyed this filter, action_ is gone too; the local weak token tells
    // so without touching a member.
    if (!alive.expired() && action_)
        action_();
}
