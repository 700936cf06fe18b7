#include "views/MessagesViews.h"

#include "display/ViewFactory.h"
#include "views/PagePreloader.h"
#include "views/pagePreloaderForeground.h"
#include "views/preloader_problem_row.h"

void registerMessagesViews(ViewFactory& factory, Initialize& app)
{
    Initialize* a = &app;
    factory.registerView(QStringLiteral("pagePreloaderForeground"),
                         [a] { return std::make_shared<pagePreloaderForeground>(*a); });
    factory.registerView(QStringLiteral("preloader_problem_row"),
                         [a] { return std::make_shared<preloader_problem_row>(*a); });
    factory.registerView(QStringLiteral("PagePreloader"), [a] { return std::make_shared<PagePreloader>(*a); });
}
