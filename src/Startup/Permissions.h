#pragma once

#include <QString>

#include <memory>

class Initialize;

// What the user has allowed (notifications, location, camera), and the checks that
// go to the services which ask for them. Created in step 7 of the start-up.
class Permissions {
public:
    // Raised on the stage when a check has been asked for (nothing waits for them).
    static inline const QString NotificationsChecked = QStringLiteral("notificationsChecked");
    static inline const QString CameraChecked = QStringLiteral("cameraChecked");

    // Without the device-information service (a development run) everything is allowed.
    explicit Permissions(Initialize& app);
    ~Permissions();
    Permissions(const Permissions&) = delete;
    Permissions& operator=(const Permissions&) = delete;

    bool NotificationsAuthorized = false; // written by the push set-up
    bool GeolocationAuthorized = false;
    bool CameraAuthorized = false; // written by the scanner's authorisation check

    // Asks the push service for its authorisation (AppNotifications::checkAuthorisation);
    // once it answers ("notificationsResponseSend"), raises "notificationsChecked".
    void checkAppNotificationsPermission();
    // With a scanner and no camera permission yet, runs the scanner's check
    // (Scan::checkAuthorisation); then raises "cameraChecked" at once.
    void checkCameraPermission();

private:
    Initialize& app_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
