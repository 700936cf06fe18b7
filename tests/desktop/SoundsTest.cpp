#include "platform/desktop/DesktopSounds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLibrary>
#include <QTemporaryDir>

namespace {

TEST(DesktopSounds, ThePlayerModuleIsThereAndTheSoundsPlayOrStaySilent)
{
    // The build puts the module where the app looks for it.
    bool found = false;
    for (const QString& folder : DesktopSounds::moduleFolders()) {
        QLibrary lib(QDir(folder).filePath("selvor_sounds"));
        if (lib.load()) {
            found = true;
            for (const char* symbol : {"selvor_sounds_open", "selvor_sounds_play", "selvor_sounds_set_volume",
                                       "selvor_sounds_close"})
                EXPECT_TRUE(lib.resolve(symbol)) << symbol;
        }
    }
    EXPECT_TRUE(found);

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
