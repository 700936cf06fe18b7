// The item pages of "item" and "notification" screens (not built yet).
#include "Startup/Contents.h"

void Contents::getSingleItem(const ScreenPtr& screen)
{
    showWithoutBody(screen, QStringLiteral("item pages are not built yet"));
}

void Contents::renderItem(const ScreenPtr& screen)
{
    showWithoutBody(screen, QStringLiteral("item pages are not built yet"));
}
