/*
 * Fills the view factory with the creators of the user views, so that a view can be made later
 * from a class name held as text. Nothing is built here: each call only ties a name to a class.
 * Both parameters are captured by reference below, so the factory and the app have to outlive what
 * is registered.
 */
#include "views/user/UserViews.h"

#include "display/ViewFactory.h"
#include "views/itemlists/ListIcons.h"
#include "views/user/BKP_settingRow.h"
#include "views/user/FavoriteRow.h"
#include "views/user/NotificationRow.h"
#include "views/user/UserRegisterRow.h"
#include "views/user/firebaseRow.h"
#include "views/user/infoRow.h"
#include "views/user/keyboard.h"
#include "views/user/search_row.h"
#include "views/user/search_row_Android2.h"
#include "views/user/search_row_iOS.h"
#include "views/user/settingRow.h"

void registerUserViews(ViewFactory& factory, Initialize& app)
{
    factory.registerView<keyboard>(QStringLiteral("keyboard"), app);
    factory.registerView<UserRegisterRow>(QStringLiteral("UserRegisterRow"), app);
    factory.registerView<settingRow>(QStringLiteral("settingRow"), app);
    // Built by hand because class and template differ: the object is a BKP_settingRow, but the
    // template applied to it is settingRow's.
    factory.registerView(QStringLiteral("BKP_settingRow"), [&factory, &app] {
        auto view = std::make_shared<BKP_settingRow>(app);
        factory.applyTemplate(*view, QStringLiteral("settingRow"));
        return view;
    });
    factory.registerView<infoRow>(QStringLiteral("infoRow"), app);
    factory.registerView<firebaseRow>(QStringLiteral("firebaseRow"), app);
    factory.registerView<FavoriteRow>(QStringLiteral("FavoriteRow"), app);
    factory.registerView<NotificationRow>(QStringLiteral("NotificationRow"), app);
    factory.registerView<search_row>(QStringLiteral("search_row"), app);
    factory.registerView<search_row_Android2>(QStringLiteral("search_row_Android2"), app);
    factory.registerView<search_row_iOS>(QStringLiteral("search_row_iOS"), app);
    // Both names make the same class, ListIconClip; only the registered name tells the two clips
    // apart.
    factory.registerView<ListIconClip>(QStringLiteral("FavoriteTrashBin"), app);
    factory.registerView<ListIconClip>(QStringLiteral("NotificationChevron"), app);
}
