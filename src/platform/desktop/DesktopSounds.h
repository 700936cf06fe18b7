#pragma once

#include "platform/Feedback.h"

#include <QString>

#include <array>
#include <memory>

class QSoundEffect;

// The three short sounds through QtMultimedia where an audio output exists, silent
// otherwise. The sounds are drawn by the app itself (short tones written as WAV
// files into `folder` on first use).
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
    std::array<std::unique_ptr<QSoundEffect>, 3> effects_;
};
