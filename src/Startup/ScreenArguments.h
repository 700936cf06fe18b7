#pragma once

#include "runtime/Json.h"

#include <QJsonValue>

// The argument of every navigation. `screen` is the target (a ScreenGroup record:
// name, screenTitle, targetView, targetViewId, systemCall, preset, task,
// staticContents, ...); it becomes the screen's `datas` as the same record, so it
// is a shared Record, not a copy.
struct ScreenArguments {
    Record screen;
    Record preset_override;
    QJsonValue elements = QJsonValue(false);
    // The body: the one the target view names, or the registration form, which no
    // navigation asks for (the steps runner opens it; the server can't name it).
    enum class Body { Target, Register };
    Body body = Body::Target;
};
