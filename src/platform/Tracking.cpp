/*
 * Plays a permission prompt: request() queues the preset answer on the scheduler, and change()
 * stores the new status and raises the event listeners wait for.
 */
#include "platform/Tracking.h"

QString TrackingAuthorisation::statusName(Status s)
{
    switch (s) {
    case Status::NotDetermined:
        return QStringLiteral("notDetermined");
    case Status::Restricted:
        return QStringLiteral("restricted");
    case Status::Denied:
        return QStringLiteral("denied");
    case Status::Authorised:
        return QStringLiteral("authorised");
    }
    return {};
}

StandInTracking::StandInTracking(Scheduler& scheduler, bool available, Status initial, Status answer)
    : scheduler_(scheduler), available_(available), status_(initial), answer_(answer)
{
}

void StandInTracking::request()
{
    if (!available_)
        return;
    ++requests_;
    if (status_ != Status::NotDetermined)
        return;
    // The weak pointer turns the callback into nothing once the object is gone. The answer is read
    // when the callback runs, so a setAnswer() made after request() still counts.
    std::weak_ptr<StandInTracking*> weak = alive_;
    scheduler_.callLater(0, [weak] {
        const auto p = weak.lock();
        if (p && *p)
            (*p)->change((*p)->answer_);
    });
}

void StandInTracking::change(Status s)
{
    if (!available_ || s == status_)
        return;
    status_ = s;
    dispatch(Changed, {{QStringLiteral("status"), statusName(s)}});
}
