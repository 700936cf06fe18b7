// The item pages of "item" and "notification" screens (not built yet).
#include "Startup/Contents.h"

#include "Initialize.h"
#include "Startup/AppNotifications.h"
#include "display/InputEvents.h"

namespace {

// The page of a push: going back with its header's back button makes the push pending
// again (the screen's exit then drops its record, so nothing reopens it).
void watchPushBack(Initialize& app, const ScreenPtr& screen)
{
    if (screen->actionVar != AppNotifications::PushMarker || !screen->headerBar)
        return;
    const NodePtr back = screen->headerBar->child(QStringLiteral("backBtn"));
    if (!back)
        return;
    back->addListener(
        PointerEvents::Click,
        [&app](Event&) {
            if (AppNotifications* notifications = app.get<AppNotifications>())
                notifications->pushItemBack();
        },
        screen);
}

} // namespace

void Contents::getSingleItem(const ScreenPtr& screen)
{
    watchPushBack(app_, screen);
    showWithoutBody(screen, QStringLiteral("item pages are not built yet"));
}

void Contents::renderItem(const ScreenPtr& screen)
{
    showWithoutBody(screen, QStringLiteral("item pages are not built yet"));
}
