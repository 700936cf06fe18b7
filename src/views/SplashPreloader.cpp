#include "views/SplashPreloader.h"

#include "platform/Stage.h"

SplashPreloader::~SplashPreloader() { timer_.cancel(); }

void SplashPreloader::play()
{
    playing_ = true;
    startTimer();
}

void SplashPreloader::stop()
{
    playing_ = false;
    timer_.cancel();
}

void SplashPreloader::gotoState(int state)
{
    if (state < 1 || state > States)
        return;
    state_ = state;
    applyState();
}

void SplashPreloader::onAddedToStage() { startTimer(); }

void SplashPreloader::onRemovedFromStage() { timer_.cancel(); }

void SplashPreloader::onFirstShown()
{
    applyState();
    Node::onFirstShown();
}

void SplashPreloader::startTimer()
{
    if (!playing_ || !stage() || timer_.active())
        return;
    std::weak_ptr<Node> self = weak_from_this();
    timer_ = stage()->scheduler().every(StateMs, [self] {
        if (auto s = std::static_pointer_cast<SplashPreloader>(self.lock()))
            s->nextFrame();
    });
}

void SplashPreloader::applyState()
{
    // The head dot is opaque; each one behind it is lighter, down to a quarter.
    for (int k = 1; k <= States; ++k) {
        const NodePtr dot = child(QStringLiteral("dot%1").arg(k));
        if (!dot)
            continue;
        const int behind = (state_ - k + States) % States;
        dot->setAlpha(behind < 6 ? 1.0 - behind * 0.125 : 0.25);
    }
}
