#include "Startup/Geo.h"

#include "Initialize.h"
#include "Startup/AppStage.h"

void Geo::checkPermissions(const QString&)
{
    Initialize& app = app_;
    app.scheduler().callLater(0, [stage = std::weak_ptr<Node>(appStage(app) ? appStage(app)->shared_from_this() : nullptr)] {
        if (const auto s = stage.lock())
            s->dispatch(PermissionsChecked);
    });
}
