#pragma once

#include "Initialize.h"
#include "Startup/Defaults.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"

#include <memory>

// A fresh app on a manual clock with the fake platform and restored settings.
struct ServicesApp {
    explicit ServicesApp(const FakePlatformOptions& options = {})
        : fake(makeFakePlatform(scheduler, options)), app(std::move(fake.platform), scheduler)
    {
        auto& p = app.platform();
        defaults = &app.adopt(std::make_shared<Defaults>(*p.store, *p.secrets, app.helper()));
        defaults->restore();
    }

    ManualClock clock;
    Scheduler scheduler{clock};
    FakePlatform fake;
    Initialize app;
    Defaults* defaults = nullptr;
};
