/*
 * Requests an icon into a nested holder on first showing and rotates the whole view by one step
 * per timer state; without Loaders or the holder it still turns, but requests no icon.
 */
#include "views/PagePreloader.h"

#include "Initialize.h"
#include "Startup/Loaders.h"

PagePreloader::PagePreloader(Initialize& app)
    : LoopingStates(QStringLiteral("PagePreloader"), First, Last, StepMs), app_(app)
{
}

void PagePreloader::onFirstShown()
{
    const NodePtr holder = find(QStringLiteral("iconCont.imgCont"));
    if (Loaders* loaders = app_.get<Loaders>(); loaders && holder) {
        // "" is the icon pack's default folder.
        loaders->iconpack(QStringLiteral("page_preloader"), holder, QString(), QStringLiteral("proportionalInside"),
                          QStringLiteral("center"), QStringLiteral("center"), QStringLiteral("nextFrame"),
                          shared_from_this());
    }
    play();
    LoopingStates::onFirstShown();
}

// State 2 gives 0 degrees, 52 gives 180 and 101 gives 356.4, so the wrap back to 2 continues
// evenly.
void PagePreloader::showState(int state)
{
    // One turn over the hundred states, round the view's centre.
    setRotation((state - First) * 360.0 / (Last - First + 1));
}
