/*
 * Keeps the stack of open screens and does the work that goes with moving through it. navArray
 * holds the screens' names by level, with the main screen at 0, and navLevel is the level on top;
 * the two must change together. updateNavArray() is told when a screen has entered or left and
 * brings the stack, input, slideshows, web view and statistics into line. backToMain() and
 * oneScreenBack() start such moves through Screens, which also finds the screens by name.
 */
#include "Startup/Router.h"

#include "Initialize.h"
#include "Startup/AppStage.h"
#include "Startup/Conf.h"
#include "Startup/Contents.h"
#include "Startup/Datas.h"
#include "Startup/Defaults.h"
#include "Startup/Messages.h"
#include "Startup/PageScroller.h"
#include "Startup/Screens.h"
#include "Startup/Stats.h"
#include "display/InputEvents.h"
#include "display/Stage.h"

Router::Router(Initialize& app) : app_(app) {}

Router::~Router() = default;

// Null for a level outside the stack, and also when Screens has no screen of the stored name, so
// callers must check.
ScreenPtr Router::screenAt(int level) const
{
    const Screens* screens = app_.get<Screens>();
    if (!screens || level < 0 || level >= navArray.size())
        return nullptr;
    return screens->screenNamed(navArray.at(level));
}

int Router::levelOf(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    // The entry nearest the top wins when a name is there twice. A missing name gives -1 from
    // lastIndexOf() and passes through as it is.
    const int level = int(navArray.lastIndexOf(name));
    return level <= navLevel ? level : -1;
}

void Router::updateNavArray(const ScreenPtr& movingScreen, const QString& navDirection)
{
    if (!movingScreen)
        return;
    // Every direction other than "enter" counts as leaving.
    if (navDirection == QLatin1String("enter"))
        enter(movingScreen);
    else
        exit(movingScreen);
}

// Input, touches, the frame rate and live drawing come back when a transition is over.
void Router::restoreInput(ScreenContainer& screen)
{
    if (Stage* stage = appStage(app_)) {
        stage->setFrameRate(app_.config().FRAME_RATE);
        stage->setTouchEnabled(true);
    }
    screen.setMouseEnabled(true);
    screen.setMouseChildren(true);
    screen.setCacheAsBitmap(false);
}

void Router::enter(const ScreenPtr& screen)
{
    Screens* screens = app_.get<Screens>();
    restoreInput(*screen);
    if (!screen->isMain) {
        // navLevel hasn't risen yet, so this is the screen about to be covered.
        if (const ScreenPtr top = screenAt(navLevel); top && top->fixedSS)
            top->fixedSS->dispatch(StopSlideshow);
        const Contents* contents = app_.get<Contents>();
        if (contents && contents->wv && !screen->wvUrl.isEmpty() && !screen->isCached)
            contents->wv->hide(); // until its page has loaded
    }
    if (screens)
        screens->currentScreen = screen->name();
    if (screen->fixedSS)
        startSlideshowLater(screen);
    // The main screen takes slot 0 and adds no level. With "home" alone on the stack, entering
    // "news" raises navLevel to 1, sizes the array to two and puts "news" in slot 1.
    if (!screen->isMain)
        ++navLevel;
    while (navArray.size() < navLevel + 1)
        navArray << QString();
    navArray.resize(navLevel + 1);
    navArray[screen->isMain ? 0 : navLevel] = screen->name();
    if (screen->isMain)
        refreshMainIcons(*screen);
    // The level has risen by now, so navLevel - 1 is the screen just covered; it is scrolled up
    // while out of sight.
    if (navLevel > 0)
        if (const ScreenPtr below = screenAt(navLevel - 1); below && below->scroller && below->screenScrollToTop)
            below->scroller->scrollToTop(false);
    // Alerts don't count as screen views.
    if (screen->actionVar != QLatin1String("isAlert"))
        trackScreenView(*screen);
}

void Router::exit(const ScreenPtr& screen)
{
    // The main screen is never taken off the stack here.
    if (navLevel == 0)
        return;
    const int level = levelOf(screen->name());
    // With home, A, B on the stack and A leaving, the array becomes home, B and navLevel drops
    // from 2 to 1. The current screen, its input and the web view are left alone, and no
    // ExitComplete is sent.
    if (level > 0 && level < navLevel) {
        // Left while covered (a page that opened its target and leaves at once, the
        // target's entry done first): that screen goes, the top stays where it is.
        navArray.removeAt(level);
        --navLevel;
        if (screen->fixedSS)
            screen->fixedSS->dispatch(StopSlideshow);
        if (Messages* messages = app_.get<Messages>(); messages && screen->actionVar == QLatin1String("isAlert"))
            messages->alertActive = false;
        return;
    }
    // Either the name isn't on the stack (-1) or it is the main screen's with others above it; the
    // stack stays unchanged.
    if (level != navLevel) {
        app_.debug(QStringLiteral("application"), QStringLiteral("Screen %1 left but not on the stack").arg(screen->name()));
        return;
    }
    // Lowered first, so that screenAt(navLevel) below finds the screen being uncovered.
    --navLevel;
    navArray.resize(navLevel + 1);
    if (screen->fixedSS)
        screen->fixedSS->dispatch(StopSlideshow);
    const ScreenPtr below = screenAt(navLevel);
    if (Messages* messages = app_.get<Messages>())
        messages->alertActive = false;
    if (!below) {
        app_.debug(QStringLiteral("application"), QStringLiteral("No screen below ") + screen->name());
        if (Stage* stage = appStage(app_))
            stage->dispatch(ExitComplete);
        return;
    }
    restoreInput(*below);
    if (below->fixedSS)
        startSlideshowLater(below);
    const Contents* contents = app_.get<Contents>();
    if (contents && contents->wv && !below->wvUrl.isEmpty()) {
        const std::weak_ptr<ScreenContainer> weak = below;
        const std::weak_ptr<ScreenWebView> wv = contents->wv;
        // The page may load after the screen or the web view has gone, so the callback holds both
        // weakly and then does nothing.
        contents->wv->reload(below, [weak, wv] {
            const auto s = weak.lock();
            const auto view = wv.lock();
            if (!s || !view)
                return;
            view->showAt(s->x());
            if (s->targetView() == QLatin1String("webview") && s->headerBar)
                if (const NodePtr title = s->headerBar->child(QStringLiteral("TitleTF")))
                    title->setVisible(true);
        });
    }
    if (Screens* screens = app_.get<Screens>())
        screens->currentScreen = below->name();
    refreshMainIcons(*below);
    // Closing an alert uncovers a screen that was already counted, so it isn't tracked again.
    if (screen->actionVar != QLatin1String("isAlert") && below->actionVar != QLatin1String("isAlert"))
        trackScreenView(*below);
    // Sent last, so listeners find the stack and the current screen's name already updated.
    if (Stage* stage = appStage(app_))
        stage->dispatch(ExitComplete);
}

// A second later, even when the screen has been covered again meanwhile: the
// slideshow then runs until its next "StopSlideshow".
void Router::startSlideshowLater(const ScreenPtr& screen)
{
    const std::weak_ptr<ScreenContainer> weak = screen;
    // The weak reference lets the screen go during the wait; the call then does nothing.
    app_.tweens().delayedCall(1.0, [weak] {
        if (const auto s = weak.lock(); s && s->fixedSS)
            s->fixedSS->dispatch(StartSlideShow);
    });
}

void Router::refreshMainIcons(const ScreenContainer& screen)
{
    // Screens whose header bar has no "mainIcons" are passed over.
    const NodePtr icons = screen.headerBar ? screen.headerBar->child(QStringLiteral("mainIcons")) : nullptr;
    Datas* datas = app_.get<Datas>();
    if (!icons || !datas)
        return;
    datas->refreshNotificationCounter(icons);
    const Conf* conf = app_.get<Conf>();
    if (conf && conf->Params.str(QStringLiteral("users_enabled")) == QLatin1String("1"))
        datas->checkUserLoggedFlag(icons);
}

void Router::trackScreenView(const ScreenContainer& screen)
{
    Stats* stats = app_.get<Stats>();
    if (!stats)
        return;
    // The most specific target wins: an id is reported together with its view, a view alone
    // without an id, and otherwise just the build and name.
    if (!screen.datas.isEmpty(QStringLiteral("targetViewId")))
        stats->trackScreenView(screen.stat_build, screen.stat_name, screen.stat_view, screen.stat_id);
    else if (!screen.datas.isEmpty(QStringLiteral("targetView")))
        stats->trackScreenView(screen.stat_build, screen.stat_name, screen.stat_view);
    else
        stats->trackScreenView(screen.stat_build, screen.stat_name);
}

void Router::backToMain(bool dismissPreloader, bool reloadHome)
{
    Screens* screens = app_.get<Screens>();
    Stage* stage = appStage(app_);
    if (!screens || !stage)
        return;
    // Two ways home: reloadHome empties the stage and builds a new main screen, otherwise the
    // existing one is uncovered. The second way does nothing on the main screen itself or while a
    // transition runs, but the preloader is still removed when asked.
    if (reloadHome) {
        if (const Contents* contents = app_.get<Contents>(); contents && contents->wv) {
            contents->wv->loadBlank();
            if (contents->wv->visible())
                contents->wv->hide();
        }
        if (Defaults* defaults = app_.get<Defaults>())
            defaults->firstLaunch = defaults->update = false;
        // Screens that wait for the network, or enter now, would come over the new home.
        screens->cancelPending();
        // Everything but the app's root view, which holds the start-up objects: the
        // screens, and the overlays, which come back when they are next shown.
        for (int i = stage->numChildren() - 1; i >= 0; --i)
            if (stage->childAt(i) != app_.view())
                stage->removeChildAt(i);
        // The stack must be empty before the new home is requested, so that it enters at level 0.
        navArray.clear();
        navLevel = 0;
        screens->currentScreen.clear();
        const Conf* conf = app_.get<Conf>();
        ScreenArguments home;
        home.screen.set(QStringLiteral("name"),
                        conf ? conf->HomeScreenParams.value(QStringLiteral("name")) : QJsonValue(QString()));
        home.screen.set(QStringLiteral("screenTitle"), QStringLiteral("Home"));
        home.screen.set(QStringLiteral("preset"),
                        conf ? conf->HomeScreenParams.value(QStringLiteral("preset")) : QJsonValue(QString()));
        home.screen.set(QStringLiteral("targetView"), QStringLiteral("screen"));
        home.screen.set(QStringLiteral("task"), QStringLiteral("home"));
        screens->getScreen(home, stage, true);
    } else if (navLevel >= 1 && screens->transitionsRunning() == 0) {
        // Drops the screens between home and the top without a transition. With home, A, B, C,
        // levels 2 and 1 go, leaving home, C. Going downwards keeps the levels still to be visited
        // in place.
        for (int level = navLevel - 1; level >= 1; --level) {
            if (const ScreenPtr middle = screenAt(level)) {
                if (middle->fixedSS)
                    middle->fixedSS->dispatch(StopSlideshow);
                middle->removeFromParent();
                traceScreen(app_, QStringLiteral("removed"), *middle);
            }
            navArray.removeAt(level);
        }
        // Must match the shortened array before screenAt(1) looks up the old top, whose exit then
        // uncovers home.
        navLevel = 1;
        screens->screenExit(screenAt(1), true);
    }
    if (dismissPreloader)
        if (Messages* messages = app_.get<Messages>())
            messages->removePreloader();
}

void Router::oneScreenBack()
{
    Screens* screens = app_.get<Screens>();
    // A request made during a transition is dropped, not queued.
    if (!screens || navLevel == 0 || screens->transitionsRunning() > 0)
        return;
    const ScreenPtr top = screens->current();
    if (!top)
        return;
    // The header bar's back button leaves the screen its own way (a web page's history,
    // say); a screen without one that acts is simply left.
    if (const NodePtr back = top->headerBar ? top->headerBar->child(QStringLiteral("backBtn")) : nullptr)
        if (back->hasListener(PointerEvents::Click)) {
            // A made-up click runs the button's own listeners, and they decide whether the screen
            // is left.
            Event click(PointerEvents::Click);
            back->dispatch(click);
            return;
        }
    screens->screenExit(top);
}
