#include "platform/desktop/DesktopModules.h"
#include "platform/desktop/DesktopSounds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The web view module takes the app's own code from the executable that loads it
// (the app exports it): the end-to-end web view run loads it in the app.
TEST(DesktopModules, TheBuildsMediaModuleIsFoundWithItsEntryPoints)
{
    for (const char* symbol : {"selvor_sounds_open", "selvor_sounds_play", "selvor_sounds_set_volume",
                               "selvor_sounds_close", "selvor_camera_create"})
        EXPECT_TRUE(DesktopModules::resolve("selvor_media", symbol)) << symbol;
    EXPECT_FALSE(DesktopModules::resolve("selvor_nothing", "anything"));

    // The camera it makes, asked only when a scanner is.
    LazyCameraFrames camera;
    (void)camera.available(); // with or without a camera: no crash
    camera.stop();
    camera.release();
}

TEST(DesktopSounds, PlayOrStaySilentWithoutAnAudioOutput)
{
    QTemporaryDir dir;
    DesktopSounds sounds(dir.path());
    sounds.setVolume(0.5);
    sounds.play(SoundKind::Tap); // with or without an audio output: no crash
    sounds.play(SoundKind::Notification);
    EXPECT_EQ(sounds.volume(), 0.5);
    if (sounds.audible()) {
        EXPECT_TRUE(QFile::exists(dir.filePath("tap.wav")));
    }
}

} // namespace
