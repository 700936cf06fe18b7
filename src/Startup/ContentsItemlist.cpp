// The item lists of "itemlist" screens (not built yet).
#include "Startup/Contents.h"

void Contents::getItemlist(const ScreenPtr& screen)
{
    showWithoutBody(screen, QStringLiteral("item lists are not built yet"));
}
