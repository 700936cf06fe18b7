#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

// A video played from its address over the network as it downloads (no media server),
// with sound and without controls, once to its end. Its pictures come as images for the
// display tree to draw, so a video is drawn, clipped and screenshotted like any view.
// Only http and https addresses (with a host) are played; anything else is refused.
// Callbacks run on the app's thread, between frames; none comes after release().
class VideoPlayer {
public:
    enum class State { Idle, Playing, Paused, Ended, Released };
    using FrameFn = std::function<void(const QImage& picture)>;
    using ErrorFn = std::function<void(const QString& why)>;

    virtual ~VideoPlayer() = default;

    static bool allowed(const QUrl& url);

    // Starts playing an allowed address; false (and nothing played) otherwise.
    bool play(const QUrl& url);
    void pause();
    // Goes on from where it paused (not after its end).
    void resume();
    // Stops, frees what it holds; nothing plays or calls back any more.
    void release();

    State state() const { return state_; }
    QUrl source() const { return source_; }

    void setFrameHandler(FrameFn fn) { onFrame_ = std::move(fn); }
    void setErrorHandler(ErrorFn fn) { onError_ = std::move(fn); }

protected:
    virtual void start(const QUrl& url) = 0;
    virtual void doPause() = 0;
    virtual void doResume() = 0;
    virtual void doRelease() = 0;

    // For the player's side: a new picture, an error, the end of the stream.
    void framed(const QImage& picture);
    void failed(const QString& why);
    void ended();

private:
    State state_ = State::Idle;
    QUrl source_;
    FrameFn onFrame_;
    ErrorFn onError_;
};

// Makes the players.
class VideoService {
public:
    virtual ~VideoService() = default;
    virtual std::unique_ptr<VideoPlayer> createPlayer() = 0;
};

// For tests: players that play nothing, told what to do by the test.
class FakeVideoPlayer final : public VideoPlayer {
public:
    FakeVideoPlayer();
    ~FakeVideoPlayer() override;
    // What the player was asked, in order: "play URL", "pause", "resume", "release".
    const QStringList& calls() const { return *calls_; }
    void frame(const QImage& picture) { framed(picture); }
    void error(const QString& why) { failed(why); }
    void finish() { ended(); }

protected:
    void start(const QUrl& url) override { *calls_ << QStringLiteral("play ") + url.toString(); }
    void doPause() override { *calls_ << QStringLiteral("pause"); }
    void doResume() override { *calls_ << QStringLiteral("resume"); }
    void doRelease() override { *calls_ << QStringLiteral("release"); }

private:
    friend class FakeVideoService;
    std::shared_ptr<QStringList> calls_ = std::make_shared<QStringList>();
    std::shared_ptr<FakeVideoPlayer*> self_ = std::make_shared<FakeVideoPlayer*>(this);
};

class FakeVideoService final : public VideoService {
public:
    std::unique_ptr<VideoPlayer> createPlayer() override;
    int created() const { return static_cast<int>(players_.size()); }
    // A player by the order it was made (-1: the last); null once its owner dropped it.
    FakeVideoPlayer* player(int index = -1) const;
    // What that player was asked, also after it is gone.
    QStringList calls(int index = -1) const;

private:
    struct Made {
        std::shared_ptr<FakeVideoPlayer*> player;
        std::shared_ptr<QStringList> calls;
    };
    const Made* made(int index) const;
    std::vector<Made> players_;
};
