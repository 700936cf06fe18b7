/*
 * Turns a feedback name into a platform sound or a haptic effect. A request maps its name through
 * a table of its own kind, then looks up the settings and the platform service anew, so a changed
 * setting counts from the next call on.
 */
#include "Startup/Effects.h"

#include "Initialize.h"
#include "Startup/Defaults.h"

#include <optional>

namespace {

std::optional<SoundKind> soundKind(const QString& type)
{
    if (type == QLatin1String("Scanner"))
        return SoundKind::Scanner;
    if (type == QLatin1String("Tap"))
        return SoundKind::Tap;
    if (type == QLatin1String("Notification"))
        return SoundKind::Notification;
    return std::nullopt;
}

// The names differ from those of soundKind(): "Keyboard" gives haptics but no sound, "Scanner" a
// sound but no haptics.
std::optional<HapticKind> hapticKind(const QString& type)
{
    if (type == QLatin1String("Keyboard"))
        return HapticKind::KeyPress;
    if (type == QLatin1String("Tap"))
        return HapticKind::Selection;
    if (type == QLatin1String("Notification"))
        return HapticKind::Notification;
    return std::nullopt;
}

} // namespace

Effects::Effects(Initialize& app) : app_(app) {}

void Effects::playSound(const QString& type)
{
    // Until the settings are read the user's choice is unknown: stay silent.
    const Defaults* defaults = app_.get<Defaults>();
    Sounds* sounds = app_.platform().sounds.get();
    const auto kind = soundKind(type);
    if (!defaults || !defaults->audioEnabled || !sounds || !kind)
        return;
    sounds->play(*kind);
}

void Effects::playVibration(const QString& type)
{
    const Defaults* defaults = app_.get<Defaults>();
    Haptics* haptics = app_.platform().haptics.get();
    const auto kind = hapticKind(type);
    // The null test of haptics has to come before supported() is asked.
    if (!defaults || !defaults->vibrationEnabled || !haptics || !haptics->supported() || !kind)
        return;
    haptics->play(*kind);
}
