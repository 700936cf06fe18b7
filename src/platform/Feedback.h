#pragma once

#include <QList>
#include <QString>

// Haptic feedback generators of three kinds.
enum class HapticKind { KeyPress, Selection, Notification };

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual bool supported() const = 0;
    // Does nothing where unsupported.
    virtual void play(HapticKind kind) = 0;
};

// The three packaged short sounds, with the global volume switch.
enum class SoundKind { Scanner, Tap, Notification };

class Sounds {
public:
    virtual ~Sounds() = default;
    virtual void play(SoundKind kind) = 0;
    // 0 mutes every sound, 1 is full volume.
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
};

// Records what was asked: the test fake and the desktop's haptics (no vibrator).
class RecordingHaptics final : public Haptics {
public:
    explicit RecordingHaptics(bool supported = true) : supported_(supported) {}
    bool supported() const override { return supported_; }
    void play(HapticKind kind) override
    {
        if (supported_)
            played_.append(kind);
    }
    const QList<HapticKind>& played() const { return played_; }
    void clear() { played_.clear(); }

private:
    bool supported_;
    QList<HapticKind> played_;
};

// Records sounds played at a volume above 0 (muted plays are not heard, not recorded).
class RecordingSounds final : public Sounds {
public:
    void play(SoundKind kind) override
    {
        if (volume_ > 0)
            played_.append(kind);
    }
    void setVolume(double volume) override { volume_ = volume; }
    double volume() const override { return volume_; }
    const QList<SoundKind>& played() const { return played_; }
    void clear() { played_.clear(); }

private:
    double volume_ = 1;
    QList<SoundKind> played_;
};
