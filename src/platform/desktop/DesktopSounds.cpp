#include "platform/desktop/DesktopSounds.h"

#include "platform/desktop/DesktopModules.h"
#include "runtime/Log.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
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

DesktopSounds::~DesktopSounds()
{
    if (player_ && close_)
        close_(player_);
}

void DesktopSounds::ensure()
{
    if (made_)
        return;
    made_ = true;
    using Open = void* (*)(const char* const*, int, double);
    const auto open = reinterpret_cast<Open>(DesktopModules::resolve("selvor_media", "selvor_sounds_open"));
    play_ = reinterpret_cast<void (*)(void*, int)>(DesktopModules::resolve("selvor_media", "selvor_sounds_play"));
    setVolume_ =
        reinterpret_cast<void (*)(void*, double)>(DesktopModules::resolve("selvor_media", "selvor_sounds_set_volume"));
    close_ = reinterpret_cast<void (*)(void*)>(DesktopModules::resolve("selvor_media", "selvor_sounds_close"));
    if (!open || !play_ || !setVolume_ || !close_) {
        qCInfo(lcPlatform) << "sounds: no media module; sounds stay silent";
        return;
    }
    QDir().mkpath(folder_);
    const SoundKind kinds[] = {SoundKind::Scanner, SoundKind::Tap, SoundKind::Notification};
    QList<QByteArray> paths;
    for (int i = 0; i < 3; ++i) {
        const QString path = QDir(folder_).filePath(QLatin1String(fileName(i)));
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(wav(kinds[i])) < 0 || !f.commit())
            return;
        paths << QFile::encodeName(path);
    }
    const char* files[3] = {paths[0].constData(), paths[1].constData(), paths[2].constData()};
    player_ = open(files, 3, volume_);
    if (!player_) {
        qCInfo(lcPlatform) << "sounds: no audio output; sounds stay silent";
        return;
    }
    audible_ = true;
}

void DesktopSounds::play(SoundKind kind)
{
    ensure();
    if (!audible_ || volume_ <= 0)
        return;
    play_(player_, int(kind));
}

void DesktopSounds::setVolume(double volume)
{
    volume_ = std::clamp(volume, 0.0, 1.0);
    if (player_)
        setVolume_(player_, volume_);
}
