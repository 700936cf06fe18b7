/*
 * Carries out the requests of header bars by passing each one to an engine service: Screens,
 * Router, Contents or Scan. The service is looked up on every call, and a request whose service is
 * missing is dropped without an error. Only startScan() decides anything itself, choosing between
 * the scanner and a screen that it describes on the spot.
 */
#include "views/headerbars/HeaderBarActions.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Contents.h"
#include "Startup/Router.h"
#include "Startup/Scan.h"
#include "Startup/Screens.h"

namespace {
const QString kApplication = QStringLiteral("application");
}

void EngineHeaderBarActions::screenExit(const std::shared_ptr<Node>& screen)
{
    // The cast yields null for a node that isn't a ScreenContainer, and that null is passed on.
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
    Scan* scan = app_.get<Scan>();
    // A missing Scan service and a device without a scanner are treated alike: both go on to the
    // replacement screen below.
    if (scan && scan->hasScanner()) {
        scan->startScan();
        return;
    }
    app_.debug(kApplication, QStringLiteral("no scanner on this device: an empty scanner screen stands in"));
    Screens* screens = app_.get<Screens>();
    const Conf* conf = app_.get<Conf>();
    if (!screens || !conf)
        return;
    ScreenArguments args;
    args.screen.set(QStringLiteral("targetView"), QStringLiteral("system"));
    args.screen.set(QStringLiteral("systemCall"), QStringLiteral("noScanner"));
    args.screen.set(QStringLiteral("name"), conf->Params.str(QStringLiteral("scanner_screen_title")));
    args.screen.set(QStringLiteral("preset"), conf->Params.str(QStringLiteral("scanner_preset")));
    args.preset_override.set(QStringLiteral("can_be_favorite"), QStringLiteral("0"));
    args.preset_override.set(QStringLiteral("headerbar_menu"), QStringLiteral("0"));
    args.preset_override.set(QStringLiteral("headerbar_icon"), conf->Params.str(QStringLiteral("scanner_system_icon")));
    args.elements = QJsonObject();
    // No caller is passed, unlike in getScreen(), because startScan() is given none.
    screens->getScreen(args, nullptr, false, false);
}

void EngineHeaderBarActions::followBackLink(const std::shared_ptr<Node>& screen)
{
    // The result isn't used, so no exit follows from here when there was no link to follow.
    if (Contents* contents = app_.get<Contents>())
        contents->followBackLink(std::dynamic_pointer_cast<ScreenContainer>(screen));
}
