#include "Startup/Conn.h"

#include "Initialize.h"
#include "Startup/AppStage.h"
#include "Startup/Dev.h"
#include "Startup/Messages.h"
#include "Startup/Stg.h"
#include "platform/Node.h"

#include <QColor>

Conn::Conn(Initialize& app) : app_(app) {}

Conn::~Conn()
{
    retry_.cancel();
}

void Conn::init()
{
    buildOverlay();
    app_.dispatch(INIT_COMPLETED);
}

void Conn::buildOverlay()
{
    const Stg* stg = app_.get<Stg>();
    const double w = stg ? stg->stageW : 0;
    const double h = stg ? stg->stageH : 0;
    noConnMc = Node::create(QStringLiteral("NoConnBox"));
    // The dark layer is the overlay's own shape, so it takes every touch it covers.
    noConnMc->graphics().beginFill(QColor(Qt::black), 0.7);
    noConnMc->graphics().drawRect(0, 0, w, h);
    noConnMc->graphics().endFill();
    auto content = Node::create(QStringLiteral("noConnContent"));
    content->addChild(Node::create(QStringLiteral("imgCont")));
    noConnMc->addChild(content);
    noConnMc->setPosition(w, 0);
    if (Stage* stage = appStage(app_))
        stage->addChild(noConnMc);
}

bool Conn::reachableNow() const
{
    if (const Dev* dev = app_.get<Dev>(); dev && dev->localTesting)
        return true;
    Reachability* r = app_.platform().reachability.get();
    return r ? r->reachable() : true;
}

void Conn::slideTo(double x)
{
    if (!noConnMc)
        return;
    TweenVars vars;
    vars.to = {{QStringLiteral("x"), x}};
    app_.tweens().to(noConnMc, SLIDE_SECONDS, std::move(vars));
}

bool Conn::checkConn()
{
    const Stg* stg = app_.get<Stg>();
    const double stageW = stg ? stg->stageW : 0;
    Stage* stage = appStage(app_);
    if (reachableNow()) {
        deviceOnline = true;
        retry_.cancel();
        slideTo(stageW);
        if (Messages* messages = app_.get<Messages>())
            messages->removePreloader();
        if (stage)
            stage->dispatch(AVAILABLE);
        releaseWaiters();
        return true;
    }
    deviceOnline = false;
    if (stage && noConnMc)
        stage->addChild(noConnMc); // on top of everything, again after a home reload took it away
    slideTo(0);
    if (stage)
        stage->dispatch(UNAVAILABLE);
    pruneWaiters();
    if (!waiters_.empty()) {
        retry_.cancel();
        std::weak_ptr<int> alive = alive_;
        retry_ = app_.scheduler().callLater(RETRY_MS, [this, alive] {
            if (!alive.expired())
                checkConn();
        });
    }
    return false;
}

Conn::WaitId Conn::waitForNetwork(std::function<void()> onAvailable, std::weak_ptr<const void> owner)
{
    const WaitId id = nextId_++;
    const std::weak_ptr<const void> none;
    const bool hasOwner = owner.owner_before(none) || none.owner_before(owner);
    waiters_.push_back({id, std::move(onAvailable), std::move(owner), hasOwner});
    checkConn();
    return id;
}

bool Conn::cancelWait(WaitId id)
{
    for (auto it = waiters_.begin(); it != waiters_.end(); ++it)
        if (it->id == id) {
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
        if (w.hasOwner && w.owner.expired())
            continue;
        if (w.fn)
            w.fn();
        if (alive.expired())
            return;
    }
}
