/*
 * Tells whether the network can be reached and drives what depends on it: the overlay, the stage
 * events and the callbacks of those who wait. checkConn() is the hub, since waitForNetwork() calls
 * it at once and the retry timer calls it again, and its two branches are the places where waiters
 * are released or the next try is scheduled. The waiter list, the retry timer and the slide target
 * are shared by these paths, so each path leaves them consistent. init() has to run first: until
 * then noConnMc is null and the overlay methods do nothing.
 */
#include "Startup/Conn.h"

#include "Initialize.h"
#include "Startup/AppStage.h"
#include "Startup/Dev.h"
#include "Startup/Messages.h"
#include "Startup/Stg.h"
#include "Startup/Conf.h"
#include "Startup/Loaders.h"
#include "display/Node.h"
#include "display/TextField.h"
#include "display/ViewFactory.h"

#include <QColor>

Conn::Conn(Initialize& app) : app_(app) {}

Conn::~Conn()
{
    retry_.cancel();
    if (noConnMc)
        noConnMc->removeFromParent(); // nothing of a gone app stays on the stage
}

// The overlay exists before the event goes out, so a listener can already use noConnMc or call
// checkConn().
void Conn::init()
{
    buildOverlay();
    app_.dispatch(INIT_COMPLETED);
}

namespace {

// Null when the parent is missing, has no such child, or has one that is no text field. A template
// may therefore lack either text, and callers test each field by itself.
std::shared_ptr<TextField> textField(const NodePtr& parent, const QString& name)
{
    return parent ? std::dynamic_pointer_cast<TextField>(parent->child(name)) : nullptr;
}

} // namespace

StyleSheetPtr Conn::messageStyleSheet()
{
    auto sheet = std::make_shared<StyleSheet>();
    const quint32 white = 0xFFFFFF;
    TextStyle body;
    body.font = QStringLiteral("standard-light");
    body.size = 18;
    body.color = white;
    body.align = TextAlign::Justify;
    body.leading = 0;
    body.letterSpacing = 0;
    sheet->setStyle(QStringLiteral("body"), body);
    const double headings[] = {36, 32, 29, 25, 22, 20}; // 18 x 2, 1.8, 1.6, 1.4, 1.2, 1.1, rounded
    // The index is one behind the heading's number: i = 0 gives h1 at 36, i = 5 gives h6 at 20.
    for (int i = 0; i < 6; ++i) {
        TextStyle h;
        h.font = QStringLiteral("standard-bold");
        h.letterSpacing = 0;
        h.align = TextAlign::Justify;
        h.color = white;
        h.size = headings[i];
        sheet->setStyle(QStringLiteral("h%1").arg(i + 1), h);
    }
    TextStyle a;
    a.color = white;
    sheet->setStyle(QStringLiteral("a"), a);
    TextStyle strong;
    strong.font = QStringLiteral("standard-light");
    strong.color = white;
    strong.display = TextDisplay::Inline;
    sheet->setStyle(QStringLiteral("strong"), strong);
    TextStyle ul;
    ul.size = 18;
    ul.color = white;
    ul.align = TextAlign::Left;
    sheet->setStyle(QStringLiteral("ul"), ul);
    return sheet;
}

TextFormat Conn::titleFormat()
{
    TextFormat f;
    f.font = QStringLiteral("standard-bold");
    f.size = 30;
    f.color = 0xFFFFFF;
    f.leading = 0;
    f.letterSpacing = 0;
    f.align = TextAlign::Center;
    return f;
}

void Conn::buildOverlay()
{
    const Stg* stg = app_.get<Stg>();
    const double w = stg ? stg->stageW : 0;
    const double h = stg ? stg->stageH : 0;
    ViewFactory* factory = app_.get<ViewFactory>();
    // Without a factory or a template a bare node takes its place, so the steps below and the
    // sliding work the same either way.
    noConnMc = factory ? factory->create(QStringLiteral("NoConnBox")) : nullptr;
    if (!noConnMc) {
        app_.debug(QStringLiteral("application"), QStringLiteral("No overlay template: the overlay is the dark layer"));
        noConnMc = Node::create();
    }
    noConnMc->setName(QStringLiteral("NoConnBox"));
    // The dark layer is the overlay's own shape, so it takes every touch it covers.
    if (NodePtr authored = noConnMc->child(QStringLiteral("background")))
        authored->removeFromParent();
    noConnMc->graphics().beginFill(QColor(Qt::black), 0.7);
    // Drawn from the overlay's own origin at stage size, so it covers the stage exactly when the
    // overlay stands at x = 0.
    noConnMc->graphics().drawRect(0, 0, w, h);
    noConnMc->graphics().endFill();
    // One full stage width to the right is the hidden position, the same x that hideOverlay()
    // slides back to.
    noConnMc->setPosition(w, 0);
    if (Stage* stage = appStage(app_))
        stage->addChild(noConnMc);
}

// The texts are laid out when the overlay first shows or takes the configuration's
// texts: on a start with the network there, never before the main screen.
NodePtr Conn::content()
{
    if (!noConnMc)
        return nullptr;
    // The child's name marks the content as made, so repeated calls return the same node and lay
    // nothing out twice. The setName() below has to keep this name.
    if (NodePtr made = noConnMc->child(QStringLiteral("noConnContent")))
        return made;
    const Stg* stg = app_.get<Stg>();
    const double w = stg ? stg->stageW : 0;
    const double h = stg ? stg->stageH : 0;
    ViewFactory* factory = app_.get<ViewFactory>();
    NodePtr content = factory ? factory->create(QStringLiteral("NoConnectionBox")) : nullptr;
    if (!content) {
        content = Node::create();
        content->addChild(Node::create(QStringLiteral("imgCont")));
    }
    content->setName(QStringLiteral("noConnContent"));
    noConnMc->addChild(content);
    auto title = textField(content, QStringLiteral("titleTF"));
    auto subtitle = textField(content, QStringLiteral("subtitleTF"));
    if (title) {
        title->setTextFormat(titleFormat());
        title->setAutoSize(TextAutoSize::Center);
        title->setText(TITLE);
    }
    if (subtitle) {
        TextFormat body = titleFormat();
        body.font = QStringLiteral("standard-light");
        body.size = 18;
        body.align = TextAlign::Justify;
        subtitle->setDefaultTextFormat(body);
        subtitle->setStyleSheet(messageStyleSheet());
        subtitle->setAutoSize(TextAutoSize::Left);
        subtitle->setTextColor(0xFFFFFF);
        // The title has its text and auto size by now, so its height is the real one. The subtitle
        // keeps its template offset and moves down by that much: y 10 with a title 40 high becomes
        // 50.
        if (title)
            subtitle->setY(subtitle->y() + title->height());
        subtitle->setHtmlText(MESSAGE);
    }
    placeContent(content, w, h, true);
    return content;
}

// Scales the content to three quarters of the stage width and places it from the stage's centre.
// Content of its own width 600 on a stage 400 wide gets the factor 400 * 0.75 / 600 = 0.5.
void Conn::placeContent(const NodePtr& content, double w, double h, bool scale)
{
    if (!content)
        return;
    // Dividing by the current scale gives the height the content has at scale 1. It is read before
    // setScale() changes the scale, and the lower bound keeps a scale of 0 from dividing by zero.
    const double unscaledH = content->height() / std::max(1e-9, content->scaleY());
    // Content without width can't give a factor, so it keeps its scale and is only positioned.
    if (scale && content->width() > 0) {
        const double factor = w * 0.75 / (content->width() / std::max(1e-9, content->scaleX()));
        content->setScale(factor);
    }
    content->setPosition(w / 2, h / 2 - unscaledH);
}

// Does nothing until both the overlay and the configuration exist. The order matters: image first,
// then title, then subtitle, as each is placed below the one before it.
void Conn::updateNoConnContents()
{
    const Conf* conf = app_.get<Conf>();
    if (!noConnMc || !conf)
        return;
    const NodePtr content = this->content();
    if (!content)
        return;
    const Record& p = conf->Params;
    auto title = textField(content, QStringLiteral("titleTF"));
    auto subtitle = textField(content, QStringLiteral("subtitleTF"));
    const NodePtr image = content->child(QStringLiteral("imgCont"));
    const QString imagePath = p.str(QStringLiteral("noconn_image"));
    if (!imagePath.isEmpty() && image) {
        if (Loaders* loaders = app_.get<Loaders>())
            loaders->loadImage(app_.config().DOMAIN_ROOT + imagePath, 0.5, image, image->width(), image->height(),
                               QStringLiteral("noConnImage"), QStringLiteral("proportionalInside"));
        if (title)
            title->setY(image->y() + image->height());
    } else if (image) {
        // Without a configured image the holder goes for good. A later call finds no holder, so
        // the title then keeps its y.
        image->removeFromParent();
    }
    if (title)
        title->setText(p.str(QStringLiteral("noconn_title")));
    if (subtitle) {
        // Read after the new title is set, since a longer title may be higher. A title at y 100,
        // 40 high, with an indent of 10 puts the subtitle at 150.
        if (title)
            subtitle->setY(title->y() + title->height() + p.num(QStringLiteral("default_indent")));
        subtitle->setHtmlText(Helper::removeDelimiters(p.str(QStringLiteral("noconn_message"))));
    }
    const Stg* stg = app_.get<Stg>();
    const double h = stg ? stg->stageH : 0;
    // Centred vertically in the overlay, at the scale it has.
    content->setY((h - content->height()) / 2);
}

// Local testing counts as online whatever the device reports, and so does a platform without a
// reachability service: nobody is held up by a check that can't be made.
bool Conn::reachableNow() const
{
    if (const Dev* dev = app_.get<Dev>(); dev && dev->localTesting)
        return true;
    Reachability* r = app_.platform().reachability.get();
    return r ? r->reachable() : true;
}

// Moves the overlay to x, where 0 is shown and the stage width is hidden. slideTarget_ remembers
// where the running tween leads, which the overlay's current x can't tell.
void Conn::slideTo(double x)
{
    if (!noConnMc)
        return;
    // Already there, or on its way: a second call must not restart the 0.2 s.
    if (slideTarget_ == x && app_.tweens().isTweening(noConnMc.get()))
        return;
    slideTarget_ = x;
    // The overlay can stand at x while a tween is about to take it elsewhere, as when it is shown
    // and hidden again before the first step. That tween has to stop, or it would carry the
    // overlay off.
    if (noConnMc->x() == x) {
        app_.tweens().killTweensOf(noConnMc.get()); // one on its way elsewhere stops
        return;
    }
    TweenVars vars;
    vars.to = {{QStringLiteral("x"), x}};
    app_.tweens().to(noConnMc, SLIDE_SECONDS, std::move(vars));
}

void Conn::showOverlay()
{
    content();
    if (Stage* stage = appStage(app_); stage && noConnMc)
        stage->addChild(noConnMc); // on top of everything, again after a home reload took it away
    slideTo(0);
}

void Conn::hideOverlay()
{
    const Stg* stg = app_.get<Stg>();
    slideTo(stg ? stg->stageW : 0);
}

bool Conn::checkConn()
{
    Stage* stage = appStage(app_);
    // State, timer and overlay are settled before the event and the callbacks run. Waiters come
    // last because their code may call back into this object or even destroy it; nothing here
    // touches a member after them.
    if (reachableNow()) {
        deviceOnline = true;
        retry_.cancel();
        hideOverlay();
        if (Messages* messages = app_.get<Messages>())
            messages->removePreloader();
        if (stage)
            stage->dispatch(AVAILABLE);
        releaseWaiters();
        return true;
    }
    deviceOnline = false;
    showOverlay();
    if (stage)
        stage->dispatch(UNAVAILABLE);
    // Waiters whose owner has gone are dropped first, so they alone don't keep the checks going.
    pruneWaiters();
    if (!waiters_.empty()) {
        // The pending check is replaced, not joined by another. If a second caller fails 1 second
        // after the first, the next check comes 3 seconds after the second failure.
        retry_.cancel();
        std::weak_ptr<int> alive = alive_;
        retry_ = app_.scheduler().callLater(RETRY_MS, [this, alive] {
            if (!alive.expired())
                checkConn();
        });
    }
    return false;
}

// The waiter is listed before the check, so with the network there its callback runs before this
// returns. The id then no longer names a waiter, and cancelWait() gives false for it.
Conn::WaitId Conn::waitForNetwork(std::function<void()> onAvailable, std::weak_ptr<const void> owner)
{
    const WaitId id = nextId_++;
    const std::weak_ptr<const void> none;
    // An expired owner and no owner both look expired, but only an empty pointer is equivalent to
    // a default one in owner order. A waiter given an owner that is already gone thus counts as
    // owned and is dropped, while one without an owner stays.
    const bool hasOwner = owner.owner_before(none) || none.owner_before(owner);
    waiters_.push_back({id, std::move(onAvailable), std::move(owner), hasOwner});
    checkConn();
    return id;
}

bool Conn::cancelWait(WaitId id)
{
    for (auto it = waiters_.begin(); it != waiters_.end(); ++it)
        if (it->id == id) {
            // The erase invalidates the iterator, so the loop is left from here. With the last
            // waiter gone the timer is stopped too, as nobody needs its check.
            waiters_.erase(it);
            pruneWaiters();
            if (waiters_.empty())
                retry_.cancel();
            return true;
        }
    return false;
}

int Conn::waiterCount() const
{
    int n = 0;
    // Waiters that are dead but not yet pruned are left out, so the count is right between checks.
    for (const auto& w : waiters_)
        if (!w.hasOwner || !w.owner.expired())
            ++n;
    return n;
}

void Conn::pruneWaiters()
{
    std::erase_if(waiters_, [](const Waiter& w) { return w.hasOwner && w.owner.expired(); });
}

void Conn::releaseWaiters()
{
    // A released waiter may wait again (or start something that does): it joins the
    // next round, not this one.
    std::vector<Waiter> due;
    due.swap(waiters_);
    std::weak_ptr<int> alive = alive_;
    for (auto& w : due) {
        // Tested just before each call, since an earlier callback in the same round may have
        // destroyed this owner.
        if (w.hasOwner && w.owner.expired())
            continue;
        if (w.fn)
            w.fn();
        // The callback may have destroyed this object. The list being walked is local, and the
        // weak pointer tells that no further waiter should be called.
        if (alive.expired())
            return;
    }
}
