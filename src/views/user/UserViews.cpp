#include "views/user/UserViews.h"

#include "display/ViewFactory.h"
#include "views/itemlists/ListIcons.h"
#include "views/user/FavoriteRow.h"
#include "views/user/NotificationRow.h"

void registerUserViews(ViewFactory& factory, Initialize& app)
{
    factory.registerView<FavoriteRow>(QStringLiteral("FavoriteRow"), app);
    factory.registerView<NotificationRow>(QStringLiteral("NotificationRow"), app);
    factory.registerView<ListIconClip>(QStringLiteral("FavoriteTrashBin"), app);
    factory.registerView<ListIconClip>(QStringLiteral("NotificationChevron"), app);
}
