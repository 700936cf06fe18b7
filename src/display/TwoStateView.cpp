/*
 * Keeps one of two child holders visible and hands each to the loader at most once. A state
 * change, a new loader and the first showing all try loadCurrent(), which does nothing until
 * loader, holder and first showing are all there.
 */
#include "display/TwoStateView.h"

void TwoStateView::setState(int state)
{
    if (state != 1 && state != 2)
        return;
    state_ = state;
    refresh();
    loadCurrent();
}

NodePtr TwoStateView::holder(int state) const { return state == 1 || state == 2 ? childAt(state - 1) : nullptr; }

void TwoStateView::setLoader(Loader loader)
{
    loader_ = std::move(loader);
    loadCurrent();
}

void TwoStateView::refresh()
{
    for (int s = 1; s <= 2; ++s)
        if (auto h = holder(s))
            h->setVisible(s == state_);
}

void TwoStateView::onFirstShown()
{
    loadCurrent();
    Node::onFirstShown();
}

void TwoStateView::loadCurrent()
{
    if (!loader_ || !firstShownDone())
        return;
    bool& done = state_ == 1 ? loaded1_ : loaded2_;
    auto h = holder(state_);
    if (done || !h)
        return;
    // Set before the call, so a loader that calls setState() cannot load this state twice.
    done = true;
    // Copied: the loader may replace itself.
    const Loader loader = loader_;
    loader(state_, h);
}
