/*
 * Registers three view classes under their name strings, handing over app as well because
 * PagePreloader's constructor takes an Initialize reference.
 */
#include "views/MessagesViews.h"

#include "display/ViewFactory.h"
#include "views/PagePreloader.h"
#include "views/pagePreloaderForeground.h"
#include "views/preloader_problem_row.h"

void registerMessagesViews(ViewFactory& factory, Initialize& app)
{
    factory.registerView<pagePreloaderForeground>(QStringLiteral("pagePreloaderForeground"), app);
    factory.registerView<preloader_problem_row>(QStringLiteral("preloader_problem_row"), app);
    factory.registerView<PagePreloader>(QStringLiteral("PagePreloader"), app);
}
