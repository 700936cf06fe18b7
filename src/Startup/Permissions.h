#pragma once

#include <QString>

#include <memory>

class Initialize;

// What the user has allowed (notifications, location, camera), as the app last
// found out, and the routes of the notification and camera checks to the services
// that ask the system. Created in step 8 of the start-up; without the device
// service (a development run) every flag is true.
class Permissions {
public:
    // On the stage: the push service knows its authorisation (AppNotifications raises
    // it), then this service reports the notification and the camera checks.
    static inline const QString NotificationsResponseSend = QStringLiteral("notificationsResponseSend");
    static inline const QString NotificationsChecked = QStringLiteral("notificationsChecked");
    static inline const QString CameraChecked = QStringLiteral("cameraChecked");

    explicit Permissions(Initialize& app);

    bool NotificationsAuthorized = false; // written by the push set-up
    bool GeolocationAuthorized = false;   // written by Geo::checkPermissions
    bool CameraAuthorized = false;        // written by the scanner's check

    // Asks the push service for its authorisation; "notificationsChecked" follows
    // on the stage once it has answered ("notificationsResponseSend").
    void checkAppNotificationsPermission();
    // Runs the scanner's authorisation check when there is a scanner and the camera
    // isn't allowed yet; then "cameraChecked" on the stage, at once.
    void checkCameraPermission();

private:
    Initialize& app_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
