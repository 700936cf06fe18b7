#include "platform/desktop/DesktopModules.h"
#include "platform/desktop/DesktopSounds.h"
#include "runtime/Clock.h"
#include "runtime/Scheduler.h"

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

TEST(DesktopModules, TheScannersReaderComesFromTheCodesModule)
{
    EXPECT_TRUE(DesktopModules::resolve("selvor_codes", "selvor_codes_reader_create"));
    const CodeReaderFactory readers = lazyCodeReaders();
    const std::unique_ptr<CodeReader> reader = readers({Symbology::Ean13});
    ASSERT_TRUE(reader);
    const QImage code(QStringLiteral(SELVOR_SOURCE_DIR "/demo/codes/ean13-item.png"));
    const std::optional<ScannedCode> read = reader->read(StillFrames::cameraPicture(code));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->symbology, Symbology::Ean13);
}

// The location module takes the app's scheduler from the executable: the end-to-end
// item-list run with a recording loads it in the app.
TEST(DesktopModules, ThePositionSourceIsOpenedOnlyWhenPositionsAreAsked)
{
    ManualClock clock;
    Scheduler scheduler{clock};
    const auto system = LazyPositionSource::system(scheduler);
    EXPECT_EQ(system->available(), systemPositionPluginInstalled());
    EXPECT_FALSE(system->made()) << "asking whether there is one opens nothing";
    EXPECT_FALSE(system->active());
    system->stop();
    EXPECT_FALSE(system->made());
    // A recording that could not be read is no source at all.
    EXPECT_FALSE(LazyPositionSource::replay(scheduler, {})->available());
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
