#include "views/SplashPreloader.h"

SplashPreloader::SplashPreloader() : LoopingStates(QStringLiteral("SplashPreloader"), 1, States, StateMs)
{
    play(); // its timer starts once it is on the stage
}

void SplashPreloader::onFirstShown()
{
    showState(state());
    LoopingStates::onFirstShown();
}

void SplashPreloader::showState(int state)
{
    // The head dot is opaque; each one behind it is lighter, down to a quarter.
    for (int k = 1; k <= States; ++k) {
        const NodePtr dot = child(QStringLiteral("dot%1").arg(k));
        if (!dot)
            continue;
        const int behind = (state - k + States) % States;
        dot->setAlpha(behind < 6 ? 1.0 - behind * 0.125 : 0.25);
    }
}
