#include "views/user/UserViews.h"

#include "display/ViewFactory.h"
#include "views/user/UserRegisterRow.h"
#include "views/user/keyboard.h"

void registerUserViews(ViewFactory& factory, Initialize& app)
{
    factory.registerView<keyboard>(QStringLiteral("keyboard"), app);
    factory.registerView<UserRegisterRow>(QStringLiteral("UserRegisterRow"), app);
}
