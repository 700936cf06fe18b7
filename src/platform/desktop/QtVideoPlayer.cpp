/*
 * Plays a video by wiring a QMediaPlayer to a frame sink and, when the machine has one, an audio
 * output. start() builds the three and turns their signals into framed(), failed() and ended();
 * doRelease() silences the signals and takes the parts down. Pause and resume do nothing before
 * start() or after a release.
 */
#include "platform/desktop/QtVideoPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

QtVideoPlayer::QtVideoPlayer() = default;

QtVideoPlayer::~QtVideoPlayer()
{
    // The class is final, so this virtual call reaches the doRelease() below even during
    // destruction.
    doRelease();
}

void QtVideoPlayer::start(const QUrl& url)
{
    player_ = std::make_unique<QMediaPlayer>();
    sink_ = std::make_unique<QVideoSink>();
    player_->setVideoSink(sink_.get());
    if (!QMediaDevices::defaultAudioOutput().isNull()) {
        audio_ = std::make_unique<QAudioOutput>();
        player_->setAudioOutput(audio_.get());
    }
    // Frames come on the media thread; the context object brings them to ours.
    connect(sink_.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (!frame.isValid())
            return;
        const QImage picture = frame.toImage();
        if (!picture.isNull())
            framed(picture);
    });
    connect(player_.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) {
                // A message without text still names its code: ResourceError, which is 1, gives
                // "error 1".
                if (error != QMediaPlayer::NoError)
                    failed(text.isEmpty() ? QStringLiteral("error %1").arg(int(error)) : text);
            });
    connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            ended();
        else if (status == QMediaPlayer::InvalidMedia)
            failed(QStringLiteral("the address holds no video that can be played"));
    });
    // The source is set after the handlers are connected, so a failure raised while loading starts
    // is reported too.
    player_->setSource(url);
    player_->play();
}

void QtVideoPlayer::doPause()
{
    if (player_)
        player_->pause();
}

void QtVideoPlayer::doResume()
{
    if (player_)
        player_->play();
}

void QtVideoPlayer::doRelease()
{
    if (!player_)
        return;
    // Signals are cut first, so that stop() and the detaching below can't call back into a player
    // being released.
    disconnect(sink_.get(), nullptr, this, nullptr);
    disconnect(player_.get(), nullptr, this, nullptr);
    player_->stop();
    player_->setVideoSink(nullptr);
    player_->setAudioOutput(nullptr);
    player_.reset();
    sink_.reset();
    audio_.reset();
}
