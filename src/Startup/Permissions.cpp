#include "Startup/Permissions.h"

#include "Startup/AppNotifications.h"
#include "Startup/AppStage.h"
#include "Startup/Scan.h"

Permissions::Permissions(Initialize& app) : app_(app)
{
    if (!app_.platform().device)
        NotificationsAuthorized = GeolocationAuthorized = CameraAuthorized = true;
}

Permissions::~Permissions() = default;

void Permissions::checkAppNotificationsPermission()
{
    if (Stage* stage = appStage(app_))
        stage->once(
            AppNotifications::ResponseSend,
            [this](Event&) {
                if (Stage* s = appStage(app_))
                    s->dispatch(NotificationsChecked);
            },
            alive_);
    if (AppNotifications* notifications = app_.get<AppNotifications>())
        notifications->checkAuthorisation();
}

void Permissions::checkCameraPermission()
{
    if (app_.platform().scanner && !CameraAuthorized)
        if (Scan* scan = app_.get<Scan>())
            scan->checkAuthorisation();
    if (Stage* stage = appStage(app_))
        stage->dispatch(CameraChecked);
}
