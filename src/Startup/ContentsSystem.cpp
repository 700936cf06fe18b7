// The bodies of "zoom" and "system" screens (favourites, notifications, search,
// tutorial, ...), not built yet. "barcode", and "user" while users are off, have no
// body of their own.
#include "Startup/Contents.h"

void Contents::getZoomImage(const ScreenPtr& screen)
{
    showWithoutBody(screen, QStringLiteral("the zoom page is not built yet"));
}

void Contents::getSystemContents(const ScreenPtr& screen, const QString& systemCall)
{
    showWithoutBody(screen, QStringLiteral("no body for the system call \"%1\" yet").arg(systemCall));
}
