/*
 * Passes the requests of the header bars on to the parts of the app that carry them out. The
 * receiver is looked up at each call instead of being kept, and a request whose receiver isn't
 * there is dropped without a message.
 */
#include "Startup/HeaderBarActions.h"

#include "Initialize.h"
#include "Startup/Contents.h"
#include "Startup/Router.h"
#include "Startup/Scan.h"
#include "Startup/Screens.h"

void EngineHeaderBarActions::screenExit(const std::shared_ptr<Node>& screen)
{
    // The bar knows its screen only as a Node; one that isn't a ScreenContainer arrives as a null
    // pointer.
    if (Screens* screens = app_.get<Screens>())
        screens->screenExit(std::dynamic_pointer_cast<ScreenContainer>(screen));
}

void EngineHeaderBarActions::backToMain()
{
    if (Router* router = app_.get<Router>())
        router->backToMain();
}

void EngineHeaderBarActions::getScreen(const ScreenArguments& args, const std::shared_ptr<Node>& caller)
{
    if (Screens* screens = app_.get<Screens>())
        screens->getScreen(args, nullptr, false, false, caller);
}

void EngineHeaderBarActions::getSystemScreen(const std::shared_ptr<Node>& caller, const QString& systemCall)
{
    if (Screens* screens = app_.get<Screens>())
        screens->getSystemScreen(caller, systemCall);
}

void EngineHeaderBarActions::startScan()
{
    if (Scan* scan = app_.get<Scan>())
        scan->startScan();
}

void EngineHeaderBarActions::followBackLink(const std::shared_ptr<Node>& screen)
{
    if (Contents* contents = app_.get<Contents>())
        contents->followBackLink(std::dynamic_pointer_cast<ScreenContainer>(screen));
}
