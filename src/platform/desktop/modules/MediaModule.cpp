/*
 * Offers sounds, the camera and video as C functions. An opened sound set is an opaque pointer to
 * a Player, which goes to the play and volume calls and finally to selvor_sounds_close(), which
 * frees its effects.
 */
#include "MediaModule.h"

#include "platform/desktop/CameraFrames.h"
#include "platform/desktop/QtVideoPlayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

namespace {
struct Player {
    std::vector<std::unique_ptr<QSoundEffect>> effects;
};
} // namespace

extern "C" {

void* selvor_sounds_open(const char* const* wavFiles, int count, double volume)
{
    if (QMediaDevices::audioOutputs().isEmpty())
        return nullptr;
    auto* player = new Player;
    // Effects keep the order of wavFiles, so a file's place in that array is its index for
    // playing.
    for (int i = 0; i < count; ++i) {
        auto effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(QString::fromUtf8(wavFiles[i])));
        effect->setVolume(float(volume));
        player->effects.push_back(std::move(effect));
    }
    return player;
}

void selvor_sounds_play(void* player, int index)
{
    auto* p = static_cast<Player*>(player);
    // Null, which opening returns without an audio output, and an index out of range are ignored,
    // so callers needn't check.
    if (p && index >= 0 && index < int(p->effects.size()))
        p->effects[size_t(index)]->play();
}

void selvor_sounds_set_volume(void* player, double volume)
{
    if (auto* p = static_cast<Player*>(player))
        for (auto& e : p->effects)
            e->setVolume(float(volume));
}

void selvor_sounds_close(void* player)
{
    delete static_cast<Player*>(player);
}

FrameSource* selvor_camera_create()
{
    return new CameraFrames();
}

VideoPlayer* selvor_video_create()
{
    return new QtVideoPlayer();
}

} // extern "C"
