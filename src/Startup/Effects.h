#pragma once

#include <QString>

class Initialize;

// Feedback: three short sounds and three kinds of haptic feedback, each only while
// the user's settings allow it. Unknown types, a switched-off setting or a device
// without a vibrator give nothing; nothing here ever fails.
class Effects {
public:
    explicit Effects(Initialize& app);

    // "Scanner", "Tap" or "Notification", while Defaults.audioEnabled is on.
    void playSound(const QString& type);
    // "Keyboard" (key press), "Tap" (selection) or "Notification", while
    // Defaults.vibrationEnabled is on and the device can vibrate.
    void playVibration(const QString& type);

private:
    Initialize& app_;
};
