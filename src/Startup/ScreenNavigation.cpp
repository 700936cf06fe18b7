/*
 * Passes the start-up services' navigation calls on to Screens, Router and Contents. The services
 * are looked up at each call and may be absent: commands then do nothing and queries give false, 0
 * or an empty string. installScreenEngine creates what is missing and registers this port.
 */
#include "Startup/ScreenNavigation.h"

#include "Initialize.h"
#include "Startup/AppStage.h"
#include "Startup/Contents.h"
#include "Startup/Router.h"
#include "Startup/Screens.h"
#include "Startup/HeaderBarActions.h"

// The stage is supplied here, so callers of the port need not know it.
void ScreenNavigation::getScreen(const ScreenArguments& args, bool isMain, bool recreate,
                                 const std::shared_ptr<Node>& caller, const QString& actionVar)
{
    if (Screens* screens = app_.get<Screens>())
        screens->getScreen(args, appStage(app_), isMain, recreate, caller, actionVar);
}

bool ScreenNavigation::mainLoaded() const
{
    const Screens* screens = app_.get<Screens>();
    return screens && screens->mainLoaded;
}

int ScreenNavigation::navLevel() const
{
    const Router* router = app_.get<Router>();
    return router ? router->navLevel : 0;
}

QString ScreenNavigation::currentScreen() const
{
    const Screens* screens = app_.get<Screens>();
    return screens ? screens->currentScreen : QString();
}

void ScreenNavigation::backToMain(bool dismissPreloader, bool reloadHome)
{
    if (Router* router = app_.get<Router>())
        router->backToMain(dismissPreloader, reloadHome);
}

void ScreenNavigation::oneScreenBack()
{
    if (Router* router = app_.get<Router>())
        router->oneScreenBack();
}

void ScreenNavigation::exitCurrentScreen()
{
    if (Screens* screens = app_.get<Screens>())
        screens->screenExit();
}

void ScreenNavigation::exitScreen(const QString& name)
{
    Screens* screens = app_.get<Screens>();
    // A missing Screens service and an unknown name both end in the debug message. The test
    // matters because screenExit takes a null screen to mean the current one.
    if (const ScreenPtr screen = screens ? screens->screenNamed(name) : nullptr)
        screens->screenExit(screen);
    else
        app_.debug(QStringLiteral("application"), QStringLiteral("No screen \"%1\" to leave").arg(name));
}

void ScreenNavigation::signalFixedSlideshow(const QString& event)
{
    const Screens* screens = app_.get<Screens>();
    // The event goes to the current screen only, and only when it has a fixed slideshow.
    if (const ScreenPtr screen = screens ? screens->current() : nullptr; screen && screen->fixedSS)
        screen->fixedSS->dispatch(event);
}

QString ScreenNavigation::currentWebUrl() const
{
    const Screens* screens = app_.get<Screens>();
    const ScreenPtr screen = screens ? screens->current() : nullptr;
    return screen ? screen->wvUrl : QString();
}

bool ScreenNavigation::webViewExists() const
{
    const Contents* contents = app_.get<Contents>();
    return contents && contents->wv;
}

bool ScreenNavigation::webViewVisible() const
{
    const Contents* contents = app_.get<Contents>();
    return contents && contents->wv && contents->wv->visible();
}

void ScreenNavigation::showWebView()
{
    // Shown at x 0, where a screen at rest stands.
    if (const Contents* contents = app_.get<Contents>(); contents && contents->wv)
        contents->wv->showAt(0);
}

void ScreenNavigation::hideWebView()
{
    if (const Contents* contents = app_.get<Contents>(); contents && contents->wv)
        contents->wv->hide();
}

NavigationPort& installScreenEngine(Initialize& app)
{
    // A port that is already registered ends the call, so a second call creates nothing.
    if (NavigationPort* nav = app.get<NavigationPort>())
        return *nav;
    if (!app.get<Contents>())
        app.create<Contents>();
    if (!app.get<Router>())
        app.create<Router>();
    if (!app.get<Screens>())
        app.create<Screens>();
    // Adopted only when the app has none, so header bar actions registered earlier stay in use.
    if (!app.get<HeaderBarActions>())
        app.adopt<HeaderBarActions>(std::make_shared<EngineHeaderBarActions>(app));
    // The port goes in last, when the services it forwards to exist.
    return app.adopt<NavigationPort>(std::make_shared<ScreenNavigation>(app));
}
