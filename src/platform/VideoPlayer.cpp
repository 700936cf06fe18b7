/*
 * Keeps the playback state and gates both directions with it: requests reach the do-methods only
 * from a fitting state, and pictures or errors reach the handlers only until release(). The fakes
 * record requests in lists that outlive their players.
 */
#include "platform/VideoPlayer.h"

bool VideoPlayer::allowed(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool VideoPlayer::play(const QUrl& url)
{
    if (state_ == State::Released || !allowed(url))
        return false;
    source_ = url;
    // Set before start(), so that an end reported from inside it finds Playing and isn't
    // overwritten afterwards.
    state_ = State::Playing;
    start(url);
    return true;
}

void VideoPlayer::pause()
{
    if (state_ != State::Playing)
        return;
    state_ = State::Paused;
    doPause();
}

void VideoPlayer::resume()
{
    if (state_ != State::Paused)
        return;
    state_ = State::Playing;
    doResume();
}

void VideoPlayer::release()
{
    if (state_ == State::Released)
        return;
    // State and handlers go first, so whatever doRelease() still reports reaches nobody.
    state_ = State::Released;
    onFrame_ = {};
    onError_ = {};
    doRelease();
}

void VideoPlayer::framed(const QImage& picture)
{
    if (state_ != State::Released && onFrame_)
        onFrame_(picture);
}

void VideoPlayer::failed(const QString& why)
{
    if (state_ != State::Released && onError_)
        onError_(why);
}

void VideoPlayer::ended()
{
    if (state_ == State::Playing || state_ == State::Paused)
        state_ = State::Ended;
}

FakeVideoPlayer::FakeVideoPlayer() = default;

FakeVideoPlayer::~FakeVideoPlayer()
{
    *self_ = nullptr;
}

std::unique_ptr<VideoPlayer> FakeVideoService::createPlayer()
{
    auto p = std::make_unique<FakeVideoPlayer>();
    // Shares the player's slot and list: its destructor nulls the slot, while the calls stay
    // readable.
    players_.push_back({p->self_, p->calls_});
    return p;
}

const FakeVideoService::Made* FakeVideoService::made(int index) const
{
    // With three made, -1 becomes 2 and -3 becomes 0; -4 becomes -1, which gives null.
    if (index < 0)
        index = created() + index;
    return index >= 0 && index < created() ? &players_[static_cast<std::size_t>(index)] : nullptr;
}

FakeVideoPlayer* FakeVideoService::player(int index) const
{
    const Made* m = made(index);
    return m ? *m->player : nullptr;
}

QStringList FakeVideoService::calls(int index) const
{
    const Made* m = made(index);
    return m ? *m->calls : QStringList();
}
