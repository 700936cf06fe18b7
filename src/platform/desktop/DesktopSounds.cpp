#include "platform/desktop/DesktopSounds.h"

#include "runtime/Log.h"

#include <QAudioDevice>
#include <QDir>
#include <QMediaDevices>
#include <QSaveFile>
#include <QSoundEffect>
#include <QUrl>
#include <QtEndian>

#include <cmath>

namespace {
constexpr int kRate = 22050;

struct Tone {
    double hz;
    int ms;
};

void appendTone(QByteArray& pcm, Tone t, double decay)
{
    const int n = kRate * t.ms / 1000;
    for (int i = 0; i < n; ++i) {
        const double time = double(i) / kRate;
        const double envelope = std::exp(-decay * time) * std::min(1.0, i / 40.0);
        const auto sample = qint16(std::lround(0.5 * 32767 * envelope * std::sin(2 * M_PI * t.hz * time)));
        char le[2];
        qToLittleEndian(sample, le);
        pcm.append(le, 2);
    }
}

void put32(QByteArray& b, quint32 v)
{
    char le[4];
    qToLittleEndian(v, le);
    b.append(le, 4);
}
void put16(QByteArray& b, quint16 v)
{
    char le[2];
    qToLittleEndian(v, le);
    b.append(le, 2);
}

const char* fileName(int i)
{
    static const char* names[] = {"scanner.wav", "tap.wav", "notification.wav"};
    return names[i];
}
} // namespace

QByteArray DesktopSounds::wav(SoundKind kind)
{
    QByteArray pcm;
    switch (kind) {
    case SoundKind::Scanner:
        appendTone(pcm, {1800, 120}, 8);
        break;
    case SoundKind::Tap:
        appendTone(pcm, {1200, 30}, 120);
        break;
    case SoundKind::Notification:
        appendTone(pcm, {880, 140}, 6);
        appendTone(pcm, {1320, 200}, 6);
        break;
    }
    QByteArray out("RIFF");
    put32(out, quint32(36 + pcm.size()));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, quint32(pcm.size()));
    return out + pcm;
}

DesktopSounds::DesktopSounds(QString folder) : folder_(std::move(folder)) {}

DesktopSounds::~DesktopSounds() = default;

void DesktopSounds::ensure()
{
    if (made_)
        return;
    made_ = true;
    if (QMediaDevices::audioOutputs().isEmpty()) {
        qCInfo(lcPlatform) << "sounds: no audio output; sounds stay silent";
        return;
    }
    QDir().mkpath(folder_);
    const SoundKind kinds[] = {SoundKind::Scanner, SoundKind::Tap, SoundKind::Notification};
    for (int i = 0; i < 3; ++i) {
        const QString path = QDir(folder_).filePath(QLatin1String(fileName(i)));
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(wav(kinds[i])) < 0 || !f.commit())
            return;
        auto effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(path));
        effect->setVolume(float(volume_));
        effects_[i] = std::move(effect);
    }
    audible_ = true;
}

void DesktopSounds::play(SoundKind kind)
{
    ensure();
    if (!audible_ || volume_ <= 0)
        return;
    if (auto& e = effects_[int(kind)])
        e->play();
}

void DesktopSounds::setVolume(double volume)
{
    volume_ = std::clamp(volume, 0.0, 1.0);
    for (auto& e : effects_)
        if (e)
            e->setVolume(float(volume_));
}
