/*
 * Passes the notification and camera checks to the services that ask the system, and reports on
 * the stage that each check has run.
 */
#include "Startup/Permissions.h"

#include "Initialize.h"
#include "Startup/AppNotifications.h"
#include "Startup/AppStage.h"
#include "Startup/Scan.h"

Permissions::Permissions(Initialize& app) : app_(app)
{
    if (!app_.platform().device)
        NotificationsAuthorized = GeolocationAuthorized = CameraAuthorized = true;
}

void Permissions::checkAppNotificationsPermission()
{
    Stage* stage = appStage(app_);
    if (!stage)
        return;
    // Listening starts before the push service is asked, so an answer raised during
    // checkAuthorisation() itself is still heard.
    stage->once(
        NotificationsResponseSend,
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
    // "cameraChecked" follows even without a scanner or with the camera already allowed.
    Scan* scan = app_.get<Scan>();
    if (scan && scan->hasScanner() && !CameraAuthorized)
        scan->checkAuthorisation();
    if (Stage* stage = appStage(app_))
        stage->dispatch(CameraChecked);
}
