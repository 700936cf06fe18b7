#pragma once

#include "Initialize.h"
#include "display/Stage.h"

// The top of the display tree of an app instance ("the stage" that stage events go
// on). It is registered with the app like a service; nullptr before it exists.
inline Stage* appStage(const Initialize& app)
{
    return app.get<Stage>();
}
