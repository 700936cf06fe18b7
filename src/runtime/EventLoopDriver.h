#pragma once

#include "runtime/Scheduler.h"

#include <QObject>
#include <QTimer>

// Runs a Scheduler on the real clock from the Qt event loop: one single-shot timer
// armed for the earliest due task, re-armed whenever that moves.
class EventLoopDriver : public QObject {
    Q_OBJECT
public:
    explicit EventLoopDriver(Scheduler& scheduler, QObject* parent = nullptr);
    ~EventLoopDriver() override;

private:
    void arm();
    void fire();

    Scheduler& scheduler_;
    QTimer timer_;
};
