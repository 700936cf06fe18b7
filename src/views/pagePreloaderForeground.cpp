/*
 * Loads the configured foreground picture into its holder when first shown, and turns each state
 * number into an opacity, so one pass over the states is one pulse.
 */
#include "views/pagePreloaderForeground.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Loaders.h"

#include <cmath>
#include <numbers>

pagePreloaderForeground::pagePreloaderForeground(Initialize& app)
    : LoopingStates(QStringLiteral("pagePreloaderForeground"), First, Last, StepMs), app_(app)
{
}

void pagePreloaderForeground::onFirstShown()
{
    const NodePtr holder = child(QStringLiteral("imgCont"));
    const Conf* conf = app_.get<Conf>();
    Loaders* loaders = app_.get<Loaders>();
    if (holder && conf && loaders) {
        const QString path = conf->Params.str(QStringLiteral("page_preloader_foreground"));
        loaders->loadImage(app_.config().DOMAIN_ROOT + path, 0, holder, holder->width(), holder->height(),
                           QStringLiteral("pagePreloaderFgn"), QStringLiteral("proportionalInside"));
    }
    showState(state());
    LoopingStates::onFirstShown();
}

void pagePreloaderForeground::showState(int state)
{
    if (const NodePtr holder = child(QStringLiteral("imgCont"))) {
        // Dividing by the 24 states rather than the 23 steps between them keeps the last state one
        // step short of a full turn, so the loop doesn't show the same opacity twice. State 2
        // gives 1.0, state 14 gives 0.4.
        const double phase = 2 * std::numbers::pi * (state - First) / (Last - First + 1);
        holder->setAlpha(0.7 + 0.3 * std::cos(phase));
    }
}
