/*
 * Maps two name strings to node classes, so the factory can create these views by name.
 */
#include "views/CoreViews.h"

#include "display/ViewFactory.h"
#include "views/FrameRateChecker.h"
#include "views/SplashPreloader.h"

void registerCoreViews(ViewFactory& factory)
{
    factory.registerView<SplashPreloader>(QStringLiteral("SplashPreloader"));
    factory.registerView<FrameRateChecker>(QStringLiteral("FrameRateChecker"));
}
