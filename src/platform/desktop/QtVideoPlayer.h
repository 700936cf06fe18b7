#pragma once

#include "platform/VideoPlayer.h"

#include <QObject>

#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

// Videos through QtMultimedia: a QMediaPlayer reads the address as it downloads and
// hands its frames to a QVideoSink, whose pictures go to the display tree (so nothing
// needs a window: headless runs draw and screenshot them too). Sound goes to the
// system's default output when there is one.
class QtVideoPlayer final : public QObject, public VideoPlayer {
public:
    QtVideoPlayer();
    ~QtVideoPlayer() override;

protected:
    void start(const QUrl& url) override;
    void doPause() override;
    void doResume() override;
    void doRelease() override;

private:
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QVideoSink> sink_;
    std::unique_ptr<QAudioOutput> audio_;
};

class QtVideoService final : public VideoService {
public:
    std::unique_ptr<VideoPlayer> createPlayer() override { return std::make_unique<QtVideoPlayer>(); }
};
