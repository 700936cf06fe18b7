/*
 * Steps a state number round a fixed range on a repeating timer, which runs only while the view is
 * both playing and on the stage. play() and onAddedToStage() each try to start it, so their order
 * does not matter. Leaving the stage keeps playing_ and the state, so coming back resumes there.
 */
#include "views/LoopingStates.h"

#include "display/Stage.h"

LoopingStates::LoopingStates(QString name, int first, int last, qint64 stepMs)
    : Node(std::move(name)), first_(first), last_(std::max(first, last)), stepMs_(std::max<qint64>(1, stepMs)),
      state_(first)
{
}

LoopingStates::~LoopingStates()
{
    timer_.cancel();
}

void LoopingStates::play()
{
    playing_ = true;
    startTimer();
}

void LoopingStates::stop()
{
    playing_ = false;
    timer_.cancel();
}

void LoopingStates::nextFrame()
{
    gotoState(state_ >= last_ ? first_ : state_ + 1);
}

void LoopingStates::gotoState(int state)
{
    if (state < first_ || state > last_)
        return;
    state_ = state;
    showState(state_);
}

void LoopingStates::onAddedToStage()
{
    startTimer();
}

void LoopingStates::onRemovedFromStage()
{
    timer_.cancel();
}

void LoopingStates::startTimer()
{
    // The active() test keeps a repeated play() from starting a second timer.
    if (!playing_ || !stage() || timer_.active())
        return;
    std::weak_ptr<Node> self = weak_from_this();
    timer_ = stage()->scheduler().every(stepMs_, [self] {
        if (auto view = std::static_pointer_cast<LoopingStates>(self.lock()))
            view->nextFrame();
    });
}
