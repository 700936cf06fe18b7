#include "views/items/ItemVideo.h"

#include "Initialize.h"
#include "Startup/Screens.h"

#include <QColor>
#include <QUrl>

namespace {

const QString kApplication = QStringLiteral("application");
const QColor kDark(17, 17, 17);

} // namespace

ItemVideo::ItemVideo(Initialize& app, double w, double h) : Node(QStringLiteral("video")), app_(app), w_(w), h_(h)
{
    graphics().beginFill(kDark, 1);
    graphics().drawRect(0, 0, w_, h_);
    graphics().endFill();
    setMouseEnabled(false); // no controls, no touches
}

ItemVideo::~ItemVideo()
{
    release();
}

void ItemVideo::play(const ScreenPtr& screen, const QString& address)
{
    screen_ = screen;
    VideoService* service = app_.platform().video.get();
    if (!service) {
        app_.debug(kApplication, QStringLiteral("no video player on this device: the item's video is not shown"));
        return;
    }
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!VideoPlayer::allowed(url)) {
        app_.debug(kApplication, QStringLiteral("the item's video is not played: only http and https addresses are "
                                                "(\"%1\")")
                                     .arg(address.left(80)));
        return;
    }
    player_ = service->createPlayer();
    const std::weak_ptr<int> alive = alive_;
    player_->setFrameHandler([this, alive](const QImage& picture) {
        if (!alive.expired())
            show(picture);
    });
    player_->setErrorHandler([this, alive](const QString& why) {
        // The strip stays as it is.
        if (!alive.expired())
            app_.debug(kApplication, QStringLiteral("the item's video can't be played: ") + why);
    });
    if (Screens* screens = app_.get<Screens>()) {
        screens->addListener(
            Screens::ScreenEntered, [this, alive](Event& e) { if (!alive.expired()) onScreenChange(e, true); }, alive_);
        screens->addListener(
            Screens::ScreenLeft, [this, alive](Event& e) { if (!alive.expired()) onScreenChange(e, false); }, alive_);
    }
    player_->play(url);
}

void ItemVideo::show(const QImage& picture)
{
    picture_ = picture;
    graphics().clear();
    graphics().beginFill(kDark, 1);
    graphics().drawRect(0, 0, w_, h_);
    graphics().endFill();
    // Stretched to the strip, whatever the video's own proportions.
    graphics().drawBitmap(picture, QRectF(0, 0, w_, h_));
}

void ItemVideo::onScreenChange(const Event& e, bool entered)
{
    const ScreenPtr mine = screen_.lock();
    Screens* screens = app_.get<Screens>();
    if (!player_ || !mine || !screens)
        return;
    const bool isMine = e.field(QStringLiteral("name")).toString() == mine->name();
    // Entered: this screen again (from the cache), or another over it. Left: this one,
    // or one above it, which may bring this one back on top.
    const bool onTop = entered ? isMine : !isMine && screens->current() == mine;
    if (onTop)
        player_->resume();
    else if (entered || isMine)
        player_->pause();
}

void ItemVideo::onRemovedFromStage()
{
    // A move within the tree comes back at once: only a strip still off the stage after
    // this turn has gone for good.
    const std::weak_ptr<Node> self = weak_from_this();
    app_.scheduler().callLater(0, [self] {
        auto me = std::static_pointer_cast<ItemVideo>(self.lock());
        if (me && !me->onStage())
            me->release();
    });
    Node::onRemovedFromStage();
}

void ItemVideo::release()
{
    if (!player_)
        return;
    player_->release();
    player_.reset();
}
