#pragma once

#include "runtime/Events.h"
#include "runtime/Scheduler.h"

#include <memory>

// The tracking authorisation some systems ask the user for (iOS). Absent on Android:
// available() is false there and nothing else does anything.
class TrackingAuthorisation : public EventDispatcher {
public:
    // Raised on every change, with the field "status": statusName().
    static inline const QString Changed = QStringLiteral("trackingAuthorisationChanged");
    enum class Status { NotDetermined, Restricted, Denied, Authorised };
    static QString statusName(Status s); // "notDetermined", "restricted", "denied", "authorised"

    virtual bool available() const = 0;
    virtual Status status() const = 0;
    // Asks the user when not determined; the answer comes later, with the change event.
    virtual void request() = 0;
};

// Stand-in for the desktop and the tests: available or not, with the answer the
// "user" gives to a request, delivered through the scheduler.
class StandInTracking final : public TrackingAuthorisation {
public:
    StandInTracking(Scheduler& scheduler, bool available, Status initial = Status::NotDetermined,
                    Status answer = Status::Authorised);
    bool available() const override { return available_; }
    Status status() const override { return status_; }
    void request() override;

    void setAnswer(Status s) { answer_ = s; }
    // Changes the status as if the user did it in the system settings.
    void change(Status s);
    int requests() const { return requests_; }

private:
    Scheduler& scheduler_;
    bool available_;
    Status status_;
    Status answer_;
    int requests_ = 0;
    std::shared_ptr<StandInTracking*> alive_ = std::make_shared<StandInTracking*>(this);

public:
    ~StandInTracking() override { *alive_ = nullptr; }
};
