#pragma once

#include "Startup/Geo.h"
#include "Startup/Permissions.h"
#include "app/AppFixture.h"

#include <memory>

// An app with the configuration loaded, the main screen in, debug texts shown as
// toasts, and the permission and location services created.
struct LocationFixture {
    explicit LocationFixture(const FakePlatformOptions& options = {}) : fx(std::make_unique<AppFixture>(nullptr, options))
    {
        fx->navigation().isMainLoaded = true;
        fx->conf->Params.set("app_debug", "all");
        fx->conf->Params.set("geo_update_interval", "60");
        fx->conf->Language.set("MESSAGE_TITLE_PERMISSION_PROBLEM", "Permesso necessario");
        fx->conf->Language.set("MESSAGE_GEO_PERMISSION_DENIED_CONTENT", "<p>Attiva la posizione</p>");
        fx->conf->Language.set("UNDERSTOOD", "Ho capito");
        permissions = &fx->app.create<Permissions>();
        geo = &fx->app.create<Geo>();
        fx->stage->addListener(Geo::PermissionsChecked, [this](Event&) { ++checked; });
    }

    StandInLocationAuthorisation& auth() { return *fx->fake.locationAuthorisation; }
    FakePositionSource& source() { return *fx->fake.location; }
    // The alert screens asked for, by action.
    QStringList alerts() const
    {
        QStringList out;
        for (const auto& call : fx->navigation().screens)
            if (call.args.screen.str("targetView") == "alert")
                out << call.args.screen.record("staticContents").str("action");
        return out;
    }

    std::unique_ptr<AppFixture> fx;
    Permissions* permissions = nullptr;
    Geo* geo = nullptr;
    int checked = 0; // "permissionsCheched" on the stage
};
