#pragma once

#include "platform/Feedback.h"

#include <QString>

#include <array>
#include <memory>

// The three short sounds through QtMultimedia where an audio output exists, silent
// otherwise. The sounds are drawn by the app itself (short tones written as WAV
// files into `folder` on first use). QtMultimedia lives in the media module, loaded on
// the first sound (DesktopModules): the start doesn't load the audio libraries.
class DesktopSounds final : public Sounds {
public:
    explicit DesktopSounds(QString folder);
    ~DesktopSounds() override;

    void play(SoundKind kind) override;
    void setVolume(double volume) override;
    double volume() const override { return volume_; }
    bool audible() const { return audible_; }

    // The WAV file of a sound: 16-bit mono PCM.
    static QByteArray wav(SoundKind kind);

private:
    void ensure();

    QString folder_;
    double volume_ = 1;
    bool made_ = false;
    bool audible_ = false;
    void* player_ = nullptr;
    void (*play_)(void*, int) = nullptr;
    void (*setVolume_)(void*, double) = nullptr;
    void (*close_)(void*) = nullptr;
};
