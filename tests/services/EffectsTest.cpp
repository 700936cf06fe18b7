/*
 * Checks which haptic and sound Effects plays for a type name, given the user's settings and the
 * device's vibrator. Each case builds a fresh app on fake devices, plays both kinds of feedback
 * for one type and compares what the fakes recorded.
 */
#include "support/MessagingApp.h"
#include "Startup/Effects.h"

#include <gtest/gtest.h>

TEST(EffectsTest, FeedbackFollowsTheSettingsAndTheVibrator)
{
    struct Case {
        const char* what;
        bool vibrator;
        bool vibration;
        bool audio;
        const char* type;
        QList<HapticKind> haptics;
        QList<SoundKind> sounds;
    };
    // Type names match by exact case, so "tap" plays nothing. A missing vibrator silences the
    // haptic but leaves the sound alone.
    const Case cases[] = {
        {"tap, all on", true, true, true, "Tap", {HapticKind::Selection}, {SoundKind::Tap}},
        {"keyboard is key press; no keyboard sound", true, true, true, "Keyboard", {HapticKind::KeyPress}, {}},
        {"notification", true, true, true, "Notification", {HapticKind::Notification}, {SoundKind::Notification}},
        {"scanner sound; no scanner haptic", true, true, true, "Scanner", {}, {SoundKind::Scanner}},
        {"vibration off", true, false, true, "Tap", {}, {SoundKind::Tap}},
        {"sound off", true, true, false, "Tap", {HapticKind::Selection}, {}},
        {"no vibrator", false, true, true, "Tap", {}, {SoundKind::Tap}},
        {"unknown type", true, true, true, "tap", {}, {}},
        {"empty type", true, true, true, "", {}, {}},
    };
    for (const Case& c : cases) {
        FakePlatformOptions options;
        // The profile goes into the app's constructor, so the vibrator has to be chosen before the
        // app is built.
        options.profile.hasVibrator = c.vibrator;
        MessagingApp t(options);
        t.defaults->vibrationEnabled = c.vibration;
        t.defaults->audioEnabled = c.audio;
        Effects effects(*t.app);
        effects.playVibration(QString::fromLatin1(c.type));
        effects.playSound(QString::fromLatin1(c.type));
        // Whole lists are compared, so an extra or repeated effect fails as surely as a missing
        // one.
        EXPECT_EQ(t.fakes.haptics->played(), c.haptics) << c.what;
        EXPECT_EQ(t.fakes.sounds->played(), c.sounds) << c.what;
    }
}

TEST(EffectsTest, NothingBeforeTheSettingsAreRead)
{
    MessagingApp t;
    // Effects is built and used here with no Defaults registered, so it has to treat absent
    // settings as silence and not rely on finding them.
    t.app->remove<Defaults>();
    Effects effects(*t.app);
    effects.playVibration(QStringLiteral("Tap"));
    effects.playSound(QStringLiteral("Tap"));
    EXPECT_TRUE(t.fakes.haptics->played().isEmpty());
    EXPECT_TRUE(t.fakes.sounds->played().isEmpty());
}
