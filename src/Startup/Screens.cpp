/*
 * Opens and leaves screens and runs the tweens between them. getScreen turns a target into a
 * cached screen or a new one from build; a new one waits for the location check and the network,
 * then screenEnter moves it in and afterEnter asks for its body. screenExit and afterExit are the
 * way back, and both ends report to the Router, which keeps the stack. moving_ counts running
 * transitions, arriving_ lists screens on their way in, and a raised generation_ makes waits and
 * tweens begun earlier stop short when they finish.
 */
#include "Startup/Screens.h"

#include "Initialize.h"
#include "Startup/App.h"
#include "Startup/AppNotifications.h"
#include "Startup/AppStage.h"
#include "Startup/Conf.h"
#include "Startup/Conn.h"
#include "Startup/Contents.h"
#include "Startup/Datas.h"
#include "Startup/Defaults.h"
#include "Startup/Dev.h"
#include "Startup/Geo.h"
#include "Startup/HeaderBarView.h"
#include "Startup/Loaders.h"
#include "Startup/Messages.h"
#include "Startup/Router.h"
#include "Startup/Scan.h"
#include "Startup/Stats.h"
#include "Startup/Stg.h"
#include "driver/Trace.h"
#include "Startup/Ui.h"
#include "display/Stage.h"
#include "display/ViewFactory.h"
#include "platform/FreedMemory.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

const QString kApplication = QStringLiteral("application");

QString param(const Initialize& app, const QString& key)
{
    const Conf* conf = app.get<Conf>();
    return conf ? conf->Params.str(key) : QString();
}

// The set value of a loose id: not missing, "" or 0.
bool idSet(const Record& r, const QString& key)
{
    return r.contains(key) && !Loose::isEmpty(r.value(key)) && !r.value(key).isNull();
}

} // namespace

// ------------------------------------------------------------------ transitions

ScreenTransition ScreenTransition::make(const QString& transitionIn, const QString& transitionOut, double stageW,
                                        double stageH, double edge)
{
    // The margin edge is added so that the strip beside the screen is off the stage too. With
    // stageW 1080, edge 12 and "rl", the new screen starts at x 1092 and goes to 0, while the
    // covered one slides a third of the width the same way, to x -360, and dims.
    ScreenTransition t;
    const auto x = [](double v) { return std::pair{QStringLiteral("x"), v}; };
    const auto y = [](double v) { return std::pair{QStringLiteral("y"), v}; };
    const auto alpha = [](double v) { return std::pair{QStringLiteral("alpha"), v}; };
    const auto brightness = [](double v) { return std::pair{QStringLiteral("brightness"), v}; };
    // The covered screen dims half way to black and comes back unchanged.
    const double dim = -0.5;

    if (transitionIn == QLatin1String("lr")) {
        t.inFrom = {x(-(stageW + edge)), y(0)};
        t.outBelowTo = {x(stageW / 3), brightness(dim)};
    } else if (transitionIn == QLatin1String("tb")) {
        t.inFrom = {x(0), y(-(stageH + edge))};
        t.outBelowTo = {y(stageH / 3), brightness(dim)};
    } else if (transitionIn == QLatin1String("bt")) {
        t.inFrom = {x(0), y(stageH + edge)};
        t.outBelowTo = {y(-stageH / 3), brightness(dim)};
    } else if (transitionIn == QLatin1String("fade")) {
        // A fade happens in place, so the covered screen gets no position to go to and only dims.
        t.inFrom = {x(0), y(0), alpha(0)};
        t.outBelowTo = {brightness(dim)};
    } else { // "rl" and anything else
        t.inFrom = {x(stageW + edge), y(0)};
        t.outBelowTo = {x(-stageW / 3), brightness(dim)};
    }
    t.inTo = {x(0), y(0)};
    // Only a fade starts from alpha 0 and has to bring it back. For the other kinds screenEnter
    // has set alpha to 1 before the tween.
    if (transitionIn == QLatin1String("fade"))
        t.inTo.push_back(alpha(1));

    // The names give the direction of movement: "lr" leaves to the right, to x 1092 in the example
    // above, and "bt" leaves over the top. Anything unknown leaves to the left.
    if (transitionOut == QLatin1String("lr"))
        t.out = {x(stageW + edge), y(0)};
    else if (transitionOut == QLatin1String("tb"))
        t.out = {x(0), y(stageH + edge)};
    else if (transitionOut == QLatin1String("bt"))
        t.out = {x(0), y(-(stageH + edge))};
    else if (transitionOut == QLatin1String("fade"))
        t.out = {x(0), y(0), alpha(0)};
    else
        t.out = {x(-(stageW + edge)), y(0)};
    // The same for all kinds: whatever shift and dimming the covered screen was given, it returns
    // to the origin at full brightness.
    t.inBelowTo = {x(0), y(0), brightness(0)};
    return t;
}

// ------------------------------------------------------------------ Screens

Screens::Screens(Initialize& app)
    : app_(app), scrollerFactory_(kineticScrollerFactory(app.scheduler(), barStyle_, [&app](const QString& m) {
          app.debug(kApplication, m);
      }))
{
}

Screens::~Screens()
{
    // Expires first, so that a tween that completes later finds its weak copy dead and returns.
    // After that cancelPending withdraws the waits that are still registered.
    alive_.reset();
    cancelPending();
}

Stage* Screens::stage() const
{
    return appStage(app_);
}

// Tells whether a screen of this name has been asked for and has not finished entering. The list
// holds weak pointers, so a screen dropped while it waited is swept out here and doesn't block its
// name.
bool Screens::arriving(const QString& name)
{
    std::erase_if(arriving_, [](const std::weak_ptr<ScreenContainer>& w) { return w.expired(); });
    return std::any_of(arriving_.begin(), arriving_.end(), [&name](const std::weak_ptr<ScreenContainer>& w) {
        const ScreenPtr s = w.lock();
        return s && s->name() == name;
    });
}

// Looks among the direct children of the stage and passes over a node that has the name but is not
// a screen. A hidden screen is found as well, which is how getScreen gets at one it can reuse.
ScreenPtr Screens::screenNamed(const QString& name) const
{
    Stage* s = stage();
    if (!s || name.isEmpty())
        return nullptr;
    for (const NodePtr& child : s->children())
        if (child->name() == name)
            if (auto screen = std::dynamic_pointer_cast<ScreenContainer>(child))
                return screen;
    return nullptr;
}

// On the main screen, level 0, the name is "1-" and the alias. The prefix lets one target stand on
// the stack at two levels under two names. The level changes only when a transition ends, so two
// requests for one target in the same turn get the same name, and getScreen can tell the second
// from the first.
QString Screens::nextScreenName(const QString& name, const QString& targetView, const QString& targetViewId) const
{
    const Router* router = app_.get<Router>();
    const int level = router ? router->navLevel : 0;
    return QString::number(level + 1) + QLatin1Char('-') + app_.helper().createAlias(name, targetView, targetViewId);
}

// The setting is cut to a whole number before it is scaled: "8.6" with a stagePixel of 2 gives 16.
// A missing setting gives 0.
double Screens::edge() const
{
    const Stg* stg = app_.get<Stg>();
    return (stg ? stg->stagePixel : 1) *
           std::trunc(Loose::real(QJsonValue(param(app_, QStringLiteral("edge_shadow_width"))), 0));
}

// Tells whether the app has come to rest. That takes a loaded main screen, no running transition,
// no preloader in sight and no scrolling page.
bool Screens::settled() const
{
    const Messages* messages = app_.get<Messages>();
    const NodePtr preloader = messages ? messages->preloaderMc : nullptr;
    // A preloader parked to the left of the stage, at x -1 or less, counts as out of sight
    // although it is still visible on the stage.
    const bool preloaderInSight = preloader && preloader->onStage() && preloader->visible() && preloader->x() > -1;
    // A page still gliding or springing back has not come to rest either.
    const ScreenPtr top = current();
    const bool scrolling = top && top->scroller && top->scroller->running();
    // Over a body that failed, the preloader and its problem row are what stays.
    const bool waiting = preloaderInSight && !(top && top->bodyFailed);
    return mainLoaded && moving_ == 0 && !waiting && !scrolling;
}

void Screens::cancelPending()
{
    // Raised before anything is withdrawn. Transitions that are running are not stopped: they
    // complete, lower moving_ and then see the new number, which is why moving_ must not be reset
    // here.
    ++generation_;
    if (Conn* conn = app_.get<Conn>())
        for (quint64 id : waits_)
            conn->cancelWait(id);
    waits_.clear();
    arriving_.clear();
    if (Stage* s = stage())
        for (ListenerId id : permissionWaits_)
            s->removeListener(id);
    permissionWaits_.clear();
}

Record Screens::basePreset(Record& group) const
{
    const Conf* conf = app_.get<Conf>();
    if (!conf)
        return Record();
    QString id = group.str(QStringLiteral("preset"));
    if (id.isEmpty())
        id = conf->Params.str(QStringLiteral("default_preset"));
    // An id that names no preset is replaced by default_preset and reported, so a wrong id from
    // the server still gives a usable screen. An empty id has taken the same default above,
    // without a message.
    if (!conf->Presets.value(id).isObject()) {
        const QString fallback = conf->Params.str(QStringLiteral("default_preset"));
        app_.debug(kApplication, QStringLiteral("No preset \"%1\": the screen takes the default preset \"%2\"")
                                     .arg(id, fallback));
        id = fallback;
    }
    return conf->preset(id);
}

// Decides in this order: calls that open no screen, the merged preset, the screen's name, a
// request that is already on its way, a cached screen, and last a new one. The target is a shared
// Record, so what is set on group here is also seen in the caller's record and in the screen's
// datas.
void Screens::getScreen(ScreenArguments screenArguments, Node*, bool isMain, bool recreate, const NodePtr& caller,
                        const QString& actionVar, bool canGoBack, const QString& screenParams)
{
    Record& group = screenArguments.screen;
    if (Trace* trace = app_.get<Trace>())
        trace->screen(QStringLiteral("requested"), group.str(QStringLiteral("name")),
                      group.str(QStringLiteral("targetView")),
                      {{QStringLiteral("targetViewId"), group.str(QStringLiteral("targetViewId"))},
                       {QStringLiteral("isMain"), isMain},
                       {QStringLiteral("recreate"), recreate}});
    if (Stats* stats = app_.get<Stats>(); stats && !stats->collectionEnabled)
        stats->enableCollection(); // switches on only with the user's consent
    // Read once: the same moment is compared with a cached screen's age and becomes createdOn of a
    // new screen.
    const qint64 processDate = app_.scheduler().now();

    const QString name = group.str(QStringLiteral("name"));
    // build reads this list by position: name, view, id, build. It is filled before the preset's
    // name is put in below, so a target that came without a name is recorded as "not set".
    QStringList stats = {
        name.isEmpty() ? QStringLiteral("not set") : app_.helper().sanitizeStatString(name),
        group.contains(QStringLiteral("targetView")) ? group.str(QStringLiteral("targetView")) : QStringLiteral("not set"),
        idSet(group, QStringLiteral("targetViewId"))
            ? app_.helper().sanitizeStatString(group.str(QStringLiteral("targetViewId")))
            : QStringLiteral("not set"),
        app_.config().OPERATING_SYSTEM + QLatin1Char(' ') + AppConfig::appVersion(),
    };

    const QString targetView = group.str(QStringLiteral("targetView"));
    const QString systemCall = group.str(QStringLiteral("systemCall"));
    const bool isSystemCall = targetView == QLatin1String("system") && !systemCall.isEmpty();
    // "exit" and "scanner" act at once and return before a preset or a name is worked out. Other
    // system calls go on as screens.
    if (isSystemCall) {
        if (systemCall == QLatin1String("exit")) {
            if (App* application = app_.get<App>())
                application->exitApp();
            return;
        }
        if (systemCall == QLatin1String("scanner")) {
            if (Scan* scan = app_.get<Scan>())
                scan->startScan();
            return;
        }
        recreate = true;
        // The setting's key is made from the call: "search" reads "search_preset". An empty
        // setting leaves the target's own preset.
        const QString preset = param(app_, systemCall + QStringLiteral("_preset"));
        if (!preset.isEmpty())
            group.set(QStringLiteral("preset"), preset);
    }

    const Record base = basePreset(group);
    Record preset = Helper::mergePresets(screenArguments.preset_override, base);

    // The name is completed before the title, because a missing title copies it, and before the
    // screen name, which is made from it.
    if (name.isEmpty())
        group.set(QStringLiteral("name"), base.value(QStringLiteral("name")).isUndefined()
                                              ? QJsonValue(QString())
                                              : base.value(QStringLiteral("name")));
    if (group.isEmpty(QStringLiteral("screenTitle")))
        group.set(QStringLiteral("screenTitle"), group.value(QStringLiteral("name")));

    // The main screen's name has no level prefix, so it stays the same at whatever level the home
    // screen is asked for.
    const QString screenName =
        isMain ? app_.helper().createAlias(group.str(QStringLiteral("name")), targetView,
                                           group.str(QStringLiteral("targetViewId")))
               : nextScreenName(group.str(QStringLiteral("name")), targetView, group.str(QStringLiteral("targetViewId")));

    // Written after the merge, so these values win over the base preset and over the caller's
    // override.
    if (targetView == QLatin1String("webview")) {
        preset.set(QStringLiteral("headerbar_menu"), QStringLiteral("0"));
        preset.set(QStringLiteral("can_be_favorite"), QStringLiteral("0"));
    }
    if (isSystemCall) {
        recreate = true;
        preset.set(QStringLiteral("headerbar_menu"), QStringLiteral("0"));
        preset.set(QStringLiteral("headerbar_icon"), param(app_, systemCall + QStringLiteral("_system_icon")));
    }

    // One screen of a name at a time: the first-launch tutorial and the home screen's own
    // tutorial, say, may be the same screen asked for twice in one turn.
    if (arriving(screenName)) {
        app_.debug(kApplication, QStringLiteral("Screen %1 is on its way already: asked again, it comes once")
                                     .arg(screenName));
        return;
    }

    const ScreenPtr found = screenNamed(screenName);
    // The cache time is in minutes. With "10" a screen built at 1,000,000 ms can be reused until
    // just before 1,600,000 ms; with nothing set the time is 0 and a new screen is built. The
    // screen's preset must also say recreate_screen "0", so a missing value means no reuse.
    const double cacheMinutes = Loose::real(QJsonValue(param(app_, QStringLiteral("screen_cache"))), 0);
    // A screen whose body failed is asked for again, never shown as it was left.
    if (!recreate && found && !found->inTransition && !found->bodyFailed &&
        found->presets.str(QStringLiteral("recreate_screen")) == QLatin1String("0") &&
        processDate < found->createdOn + qint64(cacheMinutes * 60000)) {
        // This mark makes screenEnter leave out the preloader and afterEnter leave out the body
        // request. A cached screen also goes in directly, without the location check and the
        // network wait.
        found->isCached = true;
        if (caller)
            found->caller = caller;
        traceScreen(app_, QStringLiteral("cached"), *found);
        arriving_.push_back(found);
        screenEnter(found);
        return;
    }
    // The old screen goes before the new one is built, so that screenNamed doesn't find two of the
    // same name.
    if (found) {
        found->removeFromParent();
        traceScreen(app_, QStringLiteral("removed"), *found);
    }

    const ScreenPtr screen = build(screenArguments, preset, isMain, recreate, caller, actionVar, canGoBack,
                                   screenParams, screenName, processDate, stats);
    traceScreen(app_, QStringLiteral("built"), *screen);
    // Listed before the wait begins, because with the network there the screen may enter within
    // the next call. The list holds it weakly; the wait or the stage keeps it alive.
    arriving_.push_back(screen);
    waitThenEnter(screen);
}

// Makes the screen with its parts but doesn't put it on the stage. The order of the addChild calls
// is the drawing order, so the header bar is created early, since its height decides where the
// body starts, and added last, above the body and the shadows.
ScreenPtr Screens::build(const ScreenArguments& args, const Record& preset, bool isMain, bool recreate,
                         const NodePtr& caller, const QString& actionVar, bool canGoBack, const QString& screenParams,
                         const QString& screenName, qint64 processDate, const QStringList& stats)
{
    const Stg* stg = app_.get<Stg>();
    const Dev* dev = app_.get<Dev>();
    Stage* st = stage();
    const double stageW = stg ? stg->stageW : (st ? st->stageWidth() : 0);
    const double stageH = stg ? stg->stageH : (st ? st->stageHeight() : 0);
    const double scale = stg && stg->stageScale > 0 ? stg->stageScale : 1;
    // The width of the body in base units. When Stg gives none it is worked out: 1080 pixels at
    // scale 1.5 are 720.
    const double baseW = stg && stg->baseW > 0 ? stg->baseW : stageW / scale;
    const bool tablet = dev && dev->isTablet();

    auto screen = std::make_shared<ScreenContainer>(screenName);
    screen->usePreloader = true;
    screen->stat_name = stats.value(0);
    screen->stat_view = stats.value(1);
    screen->stat_id = stats.value(2);
    screen->stat_build = stats.value(3);
    screen->isCached = false;
    screen->canGoBack = canGoBack;
    // No input until the stack takes it in; the app's touch switch goes off only when it
    // enters, so a screen waiting for the network leaves the one on top usable.
    screen->setMouseEnabled(false);
    screen->setMouseChildren(false);
    if (caller)
        screen->caller = caller;
    screen->createdOn = processDate;
    screen->isMain = isMain;
    screen->datas = args.screen;
    screen->body = args.body;
    screen->presets = preset;
    // Only the main screen gets its element list from the caller; another screen starts with
    // false.
    screen->elements = isMain ? args.elements : QJsonValue(false);
    screen->screenParams = screenParams;
    if (!actionVar.isEmpty())
        screen->actionVar = actionVar;
    screen->recreate = recreate;
    screen->geoOrdering = screen->geoRequest = false;

    // The forced values below have to be in place before addHeaderBar and wireScroller run,
    // because both read them from the screen's preset.
    Record& p = screen->presets;
    screen->screenScrollToTop = p.str(QStringLiteral("scrollTop")) == QLatin1String("1");
    const QString targetView = screen->targetView();
    if (targetView == QLatin1String("system") && screen->systemCall() == QLatin1String("tutorial")) {
        p.set(QStringLiteral("headerbar_type"), QStringLiteral("tutorial"));
        p.set(QStringLiteral("page_scroller"), QStringLiteral("horizontal"));
        // Without this a tutorial whose preset names a tutorial would open a further one when
        // afterEnter looks at the preset.
        p.set(QStringLiteral("tutorial_use"), QStringLiteral("0"));
    } else if (targetView == QLatin1String("zoom")) {
        p.set(QStringLiteral("headerbar_type"), QStringLiteral("close"));
    }

    // Background: the fill, then the image under everything else. A colour or an
    // opacity the preset doesn't give reads as opaque white, never as a see-through screen.
    const QColor fill = QColor::fromRgb(p.colour(QStringLiteral("background_color"), 0xFFFFFF));
    const QJsonValue given = p.value(QStringLiteral("background_opacity"));
    const double read = Loose::text(given).trimmed().isEmpty() ? 1.0 : Loose::number(given);
    // Out of range values are clamped, so 3 gives 1 and -1 gives 0. A reading that is not a finite
    // number gives 1.
    const double opacity = std::isfinite(read) ? std::clamp(read, 0.0, 1.0) : 1.0;
    screen->graphics().beginFill(fill, opacity);
    screen->graphics().drawRect(0, 0, stageW, stageH);
    screen->graphics().endFill();
    const QString image = p.deviceStr(QStringLiteral("background_image"), tablet);
    if (!image.isEmpty())
        if (Loaders* loaders = app_.get<Loaders>()) {
            auto holder = Node::create(QStringLiteral("backgroundImage"));
            screen->addChildAt(holder, 0);
            const auto orDefault = [&p](const char* key, const char* fallback) {
                const QString v = p.str(QLatin1String(key));
                return v.isEmpty() ? QString::fromLatin1(fallback) : v;
            };
            loaders->loadImage(app_.config().DOMAIN_ROOT + image, 1, holder, stageW, stageH,
                               QStringLiteral("screen_background"),
                               orDefault("background_image_scale", "proportionalOutside"),
                               orDefault("background_image_vAlign", "center"),
                               orDefault("background_image_hAlign", "center"));
        }

    addHeaderBar(screen);
    const QString barType = p.str(QStringLiteral("headerbar_type"));
    const double topInset = dev ? dev->deviceTopCorrection : 0;
    // The bar starts below the device's top inset, so a bar of 96 pixels and an inset of 40 put
    // the body at 136.
    const double h = (screen->headerBar ? screen->headerBar->height() : 0) + topInset;
    // These two bars lie over the page: they take no height from the body, which starts at the top
    // of the screen. A slideshow under a "close" bar starts at 0 too.
    const bool overlayBar = barType == QLatin1String("close") || barType == QLatin1String("tutorial");
    // Two values that are equal for now. addFixedSlideshow adds its height to fixedHeadersH only,
    // and headerBarH remains the place of the shadow under the bar.
    screen->fixedHeadersH = screen->headerBarH = overlayBar ? 0 : h;
    if (p.str(QStringLiteral("slideshow_use")) == QLatin1String("1"))
        addFixedSlideshow(screen, barType == QLatin1String("close") ? 0 : h);

    // The tweens are worked out once, for the stage size at this moment, and kept on the screen,
    // so entry and exit read them without looking at the preset again.
    const ScreenTransition t = ScreenTransition::make(p.str(QStringLiteral("transition_in")),
                                                      p.str(QStringLiteral("transition_out")), stageW, stageH, edge());
    screen->tweenParamsInFrom = t.inFrom;
    screen->tweenParamsInTo = t.inTo;
    screen->tweenParamsOut = t.out;
    screen->tweenParamsOutBelowTo = t.outBelowTo;
    screen->tweenParamsInBelowTo = t.inBelowTo;
    // A negative time from the preset is taken as 0.
    screen->transitionTimeIn = std::max(0.0, p.num(QStringLiteral("transition_time_in"), 0));
    screen->transitionTimeOut = std::max(0.0, p.num(QStringLiteral("transition_time_out"), 0));
    screen->easeIn = Easing::byName(p.str(QStringLiteral("transition_in_fx")) + QLatin1Char('.') +
                                    p.str(QStringLiteral("transition_in_ease")));
    screen->easeOut = Easing::byName(p.str(QStringLiteral("transition_out_fx")) + QLatin1Char('.') +
                                     p.str(QStringLiteral("transition_out_ease")));

    // The scrolling area: a transparent surface that takes the touches, and the body,
    // scaled so that its coordinates are base units.
    auto gesture = Node::create(QStringLiteral("gestureContainer"));
    gesture->graphics().beginFill(Qt::black, 0);
    // Headers taller than the stage would give a negative height; the area is then empty.
    gesture->graphics().drawRect(0, 0, stageW, std::max(0.0, stageH - screen->fixedHeadersH));
    gesture->graphics().endFill();
    gesture->setY(screen->fixedHeadersH);
    auto content = std::make_shared<ContentContainer>();
    content->graphics().beginFill(Qt::black, 0);
    content->graphics().drawRect(0, 0, baseW, 72);
    content->graphics().endFill();
    // Only the content is scaled. The gesture container around it stays in device pixels, and
    // attachPageScroller passes the ratio of the two to the scroller.
    content->setScale(scale);
    gesture->addChild(content);
    screen->gestureContainer = gesture;
    screen->contentContainer = content;
    screen->addChild(gesture);

    // With a slideshow there are two edges, one under the bar and one under the slideshow. Without
    // it both would fall on the same line, so one shadow is enough.
    if (screen->fixedSS)
        addShadow(screen, screen->headerBarH);
    addShadow(screen, screen->fixedHeadersH);
    if (screen->headerBar)
        screen->addChild(screen->headerBar);
    // Only registers a listener. The content has no size to judge yet; it is measured when
    // CreateScroller is dispatched on the screen.
    wireScroller(screen);
    return screen;
}

// The bar must have its final size on return, because build reads its height straight after to
// place the body. It is kept in headerBar here and joins the screen at the end of build.
void Screens::addHeaderBar(const ScreenPtr& screen)
{
    // The bar of the preset's headerbar_type, or the default bar (with a debug message).
    const NodePtr bar = HeaderBarView::create(app_, screen->presets);
    if (!bar)
        return;
    if (screen->actionVar == QLatin1String("isAlert"))
        bar->setVisible(false);
    // The bar learns its screen before it is added, as ScreenBound asks. A bar that takes no
    // screen is left as it is.
    ScreenBound::bind(*bar, screen);
    const Stg* stg = app_.get<Stg>();
    const double scale = stg && stg->stageScale > 0 ? stg->stageScale : 1;
    if (const Ui* ui = app_.get<Ui>())
        ui->resizeObj(*bar, 0, 0, AppConstants::BASE_WIDTH_P * scale);
    else
        bar->setScale(scale);
    screen->headerBar = bar;
}

// The height in base units, from slideshow_height_t on tablets. A missing, unreadable or negative
// value gives 0, so the body simply starts under the bar.
double Screens::fixedSlideshowHeight(const Record& preset, bool tablet)
{
    const double h = Loose::number(preset.value(tablet ? QStringLiteral("slideshow_height_t")
                                                      : QStringLiteral("slideshow_height")));
    return std::isfinite(h) && h > 0 ? h : 0;
}

void Screens::addFixedSlideshow(const ScreenPtr& screen, double top)
{
    const Stg* stg = app_.get<Stg>();
    const Dev* dev = app_.get<Dev>();
    const double scale = stg && stg->stageScale > 0 ? stg->stageScale : 1;
    // The slideshow lays itself out at this height too: one rule for both.
    const double height = fixedSlideshowHeight(screen->presets, dev && dev->isTablet());
    // The view is made by the factory when it knows the kind. Otherwise an empty node takes its
    // place, so fixedSS is set and the layout below is the same in both cases.
    ViewFactory* factory = app_.get<ViewFactory>();
    NodePtr slideshow = factory && factory->knows(QStringLiteral("fixed_slideShow"))
                            ? factory->create(QStringLiteral("fixed_slideShow"))
                            : nullptr;
    if (!slideshow) {
        // Its place, until the fixed slideshow is built.
        slideshow = Node::create();
        slideshow->graphics().beginFill(Qt::black, 0);
        slideshow->graphics().drawRect(0, 0, AppConstants::BASE_WIDTH_P, std::max(1.0, height));
        slideshow->graphics().endFill();
    }
    slideshow->setName(QStringLiteral("slideshow"));
    ScreenBound::bind(*slideshow, screen);
    if (const Ui* ui = app_.get<Ui>())
        ui->resizeObj(*slideshow, 0, top, AppConstants::BASE_WIDTH_P * scale);
    screen->fixedSS = slideshow;
    // Turns base units into pixels: a height of 200 at scale 2 adds 400, so under a bar of 136
    // pixels the body starts at 536. build reads the sum when it sizes the gesture area, so this
    // has to come first.
    screen->fixedHeadersH += std::max(0.0, height) * scale;
    screen->addChild(slideshow);
}

void Screens::addShadow(const ScreenPtr& screen, double y)
{
    const Stg* stg = app_.get<Stg>();
    // The width is scaled by stagePixel: 6 with a stagePixel of 2 gives a shadow 12 pixels high. A
    // missing width gives 0 and no shadow.
    const double height = (stg ? stg->stagePixel : 1) *
                          screen->presets.num(QStringLiteral("headerbar_edge_shadow_width"), 0);
    ViewFactory* factory = app_.get<ViewFactory>();
    if (!(height > 0) || !factory || !factory->knows(QStringLiteral("EdgeShadow_b")))
        return;
    const NodePtr shadow = factory->create(QStringLiteral("EdgeShadow_b"));
    if (!shadow)
        return;
    shadow->setWidth(stg ? stg->stageW : screen->width());
    shadow->setHeight(height);
    shadow->setAlpha(std::clamp(screen->presets.num(QStringLiteral("headerbar_edge_shadow_alpha"), 1.0), 0.0, 1.0));
    shadow->setPosition(0, y);
    // The shadow lies over the top of the scrolling area and must not take the touches meant for
    // it.
    shadow->setMouseEnabled(false);
    screen->addChild(shadow);
}

void Screens::wireScroller(const ScreenPtr& screen)
{
    const QString kind = screen->presets.str(QStringLiteral("page_scroller"));
    if (kind.isEmpty())
        return;
    // The listener sits on the screen itself, so a strong pointer in it would keep the screen
    // alive for good. The create methods accept the null that lock() gives once the screen has
    // gone.
    const std::weak_ptr<ScreenContainer> weak = screen;
    // An item list scrolls vertically even when its preset says "horizontal". An empty
    // page_scroller has returned above, so such a list gets no scroller.
    if (kind == QLatin1String("vertical") || screen->targetView() == QLatin1String("itemlist"))
        screen->addListener(CreateScroller, [this, weak](Event&) { createVScroller(weak.lock()); }, alive_);
    else if (kind == QLatin1String("horizontal"))
        screen->addListener(CreateScroller, [this, weak](Event&) { createHScroller(weak.lock()); }, alive_);
}

// ------------------------------------------------------------------ waiting

void Screens::waitThenEnter(const ScreenPtr& screen)
{
    Stage* s = stage();
    Geo* geo = app_.get<Geo>();
    if (screen->presets.str(QStringLiteral("check_geolocation")) == QLatin1String("1") && s && geo) {
        const quint64 generation = generation_;
        // The listener has to take its own id off permissionWaits_, but the id is known only after
        // once() has returned. The shared holder is filled then. The listener is registered and
        // listed before checkPermissions runs, so an answer given at once is not missed.
        auto id = std::make_shared<ListenerId>(0);
        *id = s->once(
            Geo::PermissionsChecked,
            [this, screen, generation, id](Event&) {
                // The wait is over in any case. The screen goes on only when cancelPending has not
                // run since it was asked for.
                std::erase(permissionWaits_, *id);
                if (generation == generation_)
                    waitForNetwork(screen);
            },
            alive_);
        permissionWaits_.push_back(*id);
        geo->checkPermissions();
        return;
    }
    waitForNetwork(screen);
}

void Screens::waitForNetwork(const ScreenPtr& screen)
{
    Conn* conn = app_.get<Conn>();
    // Without a connection service there is nothing to wait for, and the screen enters at once.
    if (!conn) {
        screenEnter(screen);
        return;
    }
    // Held by the wait alone until the network is there.
    const quint64 generation = generation_;
    // The callback may run inside waitForNetwork, before the id is known. The flag records that,
    // and the code after the call then doesn't list a wait that is already over.
    auto state = std::make_shared<std::pair<quint64, bool>>(0, false); // wait id, released
    const Conn::WaitId id = conn->waitForNetwork(
        [this, screen, generation, state] {
            state->second = true;
            std::erase(waits_, state->first);
            if (generation == generation_)
                screenEnter(screen);
        },
        alive_);
    // Still waiting: the id is stored for the callback, which removes it from the list, and for
    // cancelPending, which ends the wait.
    if (!state->second) {
        state->first = id;
        waits_.push_back(id);
        traceScreen(app_, QStringLiteral("waiting"), *screen);
    }
}

// ------------------------------------------------------------------ entering

void Screens::halveFrameRateOnOldDevices()
{
    const Dev* dev = app_.get<Dev>();
    // On a device of year class 2013 a configured rate of 60 becomes 30 when a move starts; from
    // 2014 on the rate is not touched.
    if (Stage* s = stage(); s && dev && dev->yearClass < 2014)
        s->setFrameRate(app_.config().FRAME_RATE / 2.0);
}

// Also announces ScreensMoving, whether or not there is a web view, so listeners hear of the move
// before it starts.
void Screens::hideWebView()
{
    if (const Contents* contents = app_.get<Contents>(); contents && contents->wv)
        contents->wv->hide();
    dispatch(ScreensMoving);
}

// Affects only a web screen whose header bar has a "TitleTF"; for other screens the call does
// nothing.
void Screens::setWebTitleHidden(const ScreenContainer& screen, bool hidden)
{
    if (screen.targetView() != QLatin1String("webview") || !screen.headerBar)
        return;
    if (const NodePtr title = screen.headerBar->child(QStringLiteral("TitleTF")))
        title->setVisible(!hidden);
}

void Screens::placeOnStage(const ScreenPtr& screen)
{
    Stage* s = stage();
    if (!s)
        return;
    // On top of everything but the no-connection overlay: a new screen comes in over the
    // page preloader, which goes over it again once its body is asked for.
    s->addChild(screen);
    if (const NodePtr overlay = s->child(QStringLiteral("NoConnBox")))
        s->addChild(overlay);
}

// Puts the screen on the stage and starts its tween. Input is off for the whole stage from here
// on. A main screen covers nothing and shows no preloader; another screen takes the input from the
// one under it, which follows its movement.
void Screens::screenEnter(const ScreenPtr& screen)
{
    Stage* s = stage();
    if (!screen || !s)
        return;
    // Taken before the dispatch below, whose listeners could end this object; the check after it
    // then returns without touching a member.
    const std::weak_ptr<int> alive = alive_;
    halveFrameRateOnOldDevices();
    ScreenPtr covered;
    s->setTouchEnabled(false);
    screen->setMouseEnabled(false);
    screen->setMouseChildren(false);
    if (!screen->isMain) {
        setWebTitleHidden(*screen, true);
        covered = current();
        // A screen that is already the current one must not be its own covered screen, or two
        // tweens would pull it in different directions.
        if (covered == screen)
            covered.reset();
        hideWebView();
        if (covered) {
            covered->setMouseEnabled(false);
            covered->setMouseChildren(false);
        }
        // A cached screen has its body, so there is nothing to wait for.
        if (!screen->isCached)
            if (Messages* messages = app_.get<Messages>())
                messages->showPreloader();
    } else {
        s->dispatch(Initialize::MAIN_SCREEN_ENTERED);
        if (alive.expired())
            return;
    }
    // Looked up at each entry, because the favourites may have changed since a cached screen was
    // last shown.
    if (const Datas* datas = app_.get<Datas>())
        screen->isFavorite = datas->checkIfFavorite(screen->targetView(), screen->targetViewId(), screen->systemCall());

    // A screen left by a fade, or dimmed while covered, comes back whole.
    screen->setVisible(true);
    // The tween's start values come later, in transition, so a fade still begins at alpha 0.
    screen->setAlpha(1);
    screen->setBrightness(0);
    placeOnStage(screen);
    // A reused screen may have been left scrolled down; it comes in at its top, without animation.
    if (screen->scroller)
        screen->scroller->scrollToTop(false);

    traceScreen(app_, QStringLiteral("entering"), *screen,
                {{QStringLiteral("cached"), screen->isCached}, {QStringLiteral("seconds"), screen->transitionTimeIn}});
    // The covered screen moves as one picture, which spares drawing its content anew for each
    // frame.
    if (covered)
        covered->setCacheAsBitmap(true);
    transition(screen, &screen->tweenParamsInFrom, screen->tweenParamsInTo, screen->transitionTimeIn, screen->easeIn,
               covered, screen->tweenParamsOutBelowTo,
               [this](const ScreenPtr& sc, quint64 generation) { afterEnter(sc, generation); });
}

// Runs the tween of one screen and, if given, of a second one that follows with the same time and
// ease. Without from the screen starts where it stands. Only the first tween has a completion,
// which passes on the generation number of the start so that then can tell whether the move was
// cancelled.
void Screens::transition(const ScreenPtr& screen, const TweenProps* from, const TweenProps& to, double seconds,
                         Easing::Fn ease, const ScreenPtr& other, const TweenProps& otherTo,
                         std::function<void(const ScreenPtr&, quint64)> then)
{
    // Raised once for the pair and lowered once: by then, or below when the screen no longer
    // exists. A new function passed as then must lower it too, or settled() stays false.
    ++moving_;
    screen->inTransition = true;
    const quint64 generation = generation_;
    const std::weak_ptr<int> alive = alive_;
    // Weak, so that the completion callback alone doesn't keep the screen alive.
    const std::weak_ptr<ScreenContainer> weak = screen;
    TweenVars vars;
    vars.to = to;
    vars.ease = ease;
    vars.onComplete = [this, alive, weak, generation, then = std::move(then)] {
        if (alive.expired())
            return;
        if (const auto sc = weak.lock())
            then(sc, generation);
        else
            --moving_;
    };
    if (from)
        app_.tweens().fromTo(screen, seconds, *from, vars);
    else
        app_.tweens().to(screen, seconds, vars);
    if (other) {
        TweenVars follow;
        follow.to = otherTo;
        follow.ease = ease;
        app_.tweens().to(other, seconds, follow);
    }
}

void Screens::afterEnter(const ScreenPtr& screen, quint64 generation)
{
    const std::weak_ptr<int> alive = alive_;
    // The bookkeeping comes before the test of the generation, so the count and the list are right
    // for a cancelled entry as well.
    --moving_;
    screen->inTransition = false;
    std::erase_if(arriving_, [&screen](const std::weak_ptr<ScreenContainer>& w) {
        const ScreenPtr s = w.lock();
        return !s || s == screen;
    });
    if (generation != generation_ || !screen->onStage())
        return; // the home reload took it away
    // Set by the first screen that finishes entering. settled() gives false until then.
    mainLoaded = true;
    // The body is asked for only now, when the movement is over, so building it doesn't compete
    // with the tween.
    if (!screen->isCached) {
        if (Contents* contents = app_.get<Contents>())
            contents->requestBody(screen);
    } else if (const Contents* contents = app_.get<Contents>(); contents && contents->wv && !screen->wvUrl.isEmpty()) {
        // The web view belongs to Contents and may hold another screen's page, so it is hidden,
        // loads this screen's page again and is shown from the callback at the screen's x. Both
        // pointers are weak because either may have gone by the time the callback runs.
        const std::weak_ptr<ScreenContainer> weak = screen;
        const std::weak_ptr<ScreenWebView> wv = contents->wv;
        contents->wv->hide();
        contents->wv->reload(screen, [weak, wv] {
            const auto s = weak.lock();
            const auto view = wv.lock();
            if (s && view)
                view->showAt(s->x());
        });
    }
    if (screen->actionVar == AppNotifications::PushMarker)
        if (AppNotifications* notifications = app_.get<AppNotifications>())
            notifications->pushScreenEntered();
    // The stack is updated before ScreenEntered goes out, so listeners find the new level and the
    // new current screen.
    if (Router* router = app_.get<Router>())
        router->updateNavArray(screen, QStringLiteral("enter"));
    traceScreen(app_, QStringLiteral("entered"), *screen,
                {{QStringLiteral("title"), screen->datas.str(QStringLiteral("name"))},
                 {QStringLiteral("cached"), screen->isCached}});
    dispatch(ScreenEntered, {{QStringLiteral("name"), screen->name()},
                             {QStringLiteral("title"), screen->datas.str(QStringLiteral("name"))},
                             {QStringLiteral("targetView"), screen->targetView()},
                             {QStringLiteral("isMain"), screen->isMain}});
    // A listener of ScreenEntered may have ended this object; nothing below may use a member in
    // that case.
    if (alive.expired())
        return;

    // The screen's own tutorial opens after the screen is on the stack, so it gets the next level.
    // A category listed in lockedTutorials is left out.
    const Record& p = screen->presets;
    const QString tutorial = p.str(QStringLiteral("tutorial_catid"));
    const Defaults* defaults = app_.get<Defaults>();
    if (p.str(QStringLiteral("tutorial_use")) == QLatin1String("1") && !tutorial.isEmpty() &&
        !(defaults && defaults->lockedTutorials.contains(tutorial)))
        createLockableTutorial(tutorial);
    if (screen->isMain)
        mainEntryDuties(*screen);
}

// What is due each time the main screen finishes entering, after a home reload too: the key
// handler, a waiting notification, the no-connection contents, the launch tutorials and the
// version check.
void Screens::mainEntryDuties(const ScreenContainer& screen)
{
    if (screen.actionVar != QLatin1String("isAlert"))
        if (App* application = app_.get<App>())
            application->checkNativeKeypressHandler();
    if (AppNotifications* notifications = app_.get<AppNotifications>();
        notifications && notifications->notificationPending && notifications->notificationDatas)
        notifications->showNotificationPopup(notifications->notificationDatas);
    updateNoConnContents();
    const Defaults* defaults = app_.get<Defaults>();
    // A first-launch or update tutorial needs a category: "0" or none opens nothing.
    const auto tutorialOf = [this](const char* key) {
        const QString id = param(app_, QLatin1String(key));
        return id == QLatin1String("0") ? QString() : id;
    };
    // First launch and update are tested separately. When both name the same category, the second
    // request has the same screen name and getScreen drops it.
    if (defaults && defaults->firstLaunch)
        if (const QString id = tutorialOf("catid"); !id.isEmpty())
            createLockableTutorial(id);
    if (defaults && defaults->update)
        if (const QString id = tutorialOf("update_catid"); !id.isEmpty())
            createLockableTutorial(id);
    if (Messages* messages = app_.get<Messages>())
        messages->checkAppVersion();
}

void Screens::updateNoConnContents()
{
    if (Conn* conn = app_.get<Conn>())
        conn->updateNoConnContents();
}

// ------------------------------------------------------------------ leaving

void Screens::screenExit(ScreenPtr screen, bool removeScreen)
{
    // No screen given means the one on top.
    if (!screen)
        screen = current();
    const Router* router = app_.get<Router>();
    Stage* s = stage();
    if (!screen || !router || !s)
        return;
    // The home screen has nothing under it to return to, and a second exit during a move would
    // start a second tween on the same screen.
    if (screen->isMain || router->navLevel == 0 || screen->inTransition) {
        app_.debug(kApplication, QStringLiteral("Screen %1 is not left: %2")
                                     .arg(screen->name(), screen->inTransition ? QStringLiteral("it is moving")
                                                                               : QStringLiteral("it is the main screen")));
        return;
    }
    // The screen under it comes back only when this one is on top; a covered screen (a
    // page left right after it opened its target, whose entry is over) goes without
    // touching the one on top or the input.
    const int level = router->levelOf(screen->name());
    // levelOf gives -1 for a screen that is not on the stack, so such a screen counts as covered
    // and goes out alone.
    const bool onTop = level == router->navLevel;
    screen->setMouseEnabled(false);
    screen->setMouseChildren(false);
    const ScreenPtr below = onTop ? router->screenAt(level - 1) : nullptr;
    // Only an exit from the top moves what the user sees. The web view and the stage's input are
    // left alone when a covered screen goes.
    if (onTop) {
        halveFrameRateOnOldDevices();
        hideWebView();
        s->setTouchEnabled(false);
    }
    if (below)
        setWebTitleHidden(*below, true);

    screen->setCacheAsBitmap(true);
    // The transition makes two pictures the size of the screen; what the visit let go
    // of (frames kept coming: no pause gave it back) goes back before they are made.
    if (onTop)
        FreedMemory::giveBack();
    traceScreen(app_, QStringLiteral("leaving"), *screen, {{QStringLiteral("seconds"), screen->transitionTimeOut}});
    // No start values: the screen leaves from where it stands. The one below comes back from the
    // shift and dimming its covering gave it.
    transition(screen, nullptr, screen->tweenParamsOut, screen->transitionTimeOut, screen->easeOut, below,
               screen->tweenParamsInBelowTo, [this, removeScreen](const ScreenPtr& sc, quint64 generation) {
                   afterExit(sc, removeScreen, generation);
               });
}

void Screens::afterExit(const ScreenPtr& screen, bool removeScreen, quint64 generation)
{
    --moving_;
    screen->inTransition = false;
    // After a cancel the stack and the stage have been taken over by others, so neither is touched
    // here.
    if (generation != generation_)
        return;
    Router* router = app_.get<Router>();
    // Has to run before updateNavArray, while navLevel still counts the screen that left. At level
    // 2 the one below is screenAt(1); if its tween did not bring it to x 0, it is put there.
    if (router && router->levelOf(screen->name()) == router->navLevel)
        if (const ScreenPtr below = router->screenAt(router->navLevel - 1); below && below->x() != 0)
            below->setX(0);
    // Out of sight: vertical and fade exits leave the screen at x 0.
    if (screen->x() == 0) {
        for (const auto& [property, value] : screen->tweenParamsInFrom)
            if (property == QLatin1String("x"))
                screen->setX(value);
        if (screen->presets.str(QStringLiteral("transition_out")) == QLatin1String("fade")) {
            const Stg* stg = app_.get<Stg>();
            screen->setX((stg ? stg->stageW : 0) + edge());
        }
    }
    if (screen->actionVar == AppNotifications::PushMarker)
        if (AppNotifications* notifications = app_.get<AppNotifications>())
            notifications->pushScreenLeft();
    // A screen that is not removed stays on the stage, hidden, where getScreen can find it by name
    // and reuse it. screenEnter makes it visible again.
    if (removeScreen)
        screen->removeFromParent();
    screen->setVisible(false);
    traceScreen(app_, QStringLiteral("left"), *screen, {{QStringLiteral("removed"), removeScreen}});
    // The stack drops the screen before ScreenLeft is sent, so listeners see the level the user
    // has returned to.
    if (router)
        router->updateNavArray(screen, QStringLiteral("exit"));
    dispatch(ScreenLeft, {{QStringLiteral("name"), screen->name()},
                          {QStringLiteral("title"), screen->datas.str(QStringLiteral("name"))}});
    // The screen left has let go of its pictures and the one below of its moving copy:
    // nothing new is built now (the one below is whole), so their memory goes back.
    FreedMemory::giveBack();
}

// ------------------------------------------------------------------ openers

void Screens::getSystemScreen(const NodePtr& caller, const QString& systemCall)
{
    // The target is put together from settings whose keys start with the call: "search" reads
    // "search_screen_title" and "search_preset".
    ScreenArguments args;
    Record& group = args.screen;
    group.set(QStringLiteral("targetView"), QStringLiteral("system"));
    group.set(QStringLiteral("systemCall"), systemCall);
    group.set(QStringLiteral("name"), param(app_, systemCall + QStringLiteral("_screen_title")));
    group.set(QStringLiteral("preset"), param(app_, systemCall + QStringLiteral("_preset")));
    args.preset_override.set(QStringLiteral("can_be_favorite"), QStringLiteral("0"));
    args.preset_override.set(QStringLiteral("headerbar_menu"), QStringLiteral("0"));
    if (systemCall != QLatin1String("search") && systemCall != QLatin1String("exit"))
        args.preset_override.set(QStringLiteral("headerbar_icon"),
                                 param(app_, systemCall + QStringLiteral("_system_icon")));
    // Turns the system call into a plain screen with an id from the settings. With the call
    // emptied, getScreen doesn't force a rebuild, so such a screen can come from the cache.
    const auto ordinary = [&group](const QString& targetViewId) {
        group.set(QStringLiteral("targetView"), QStringLiteral("screen"));
        group.set(QStringLiteral("systemCall"), QString());
        group.set(QStringLiteral("targetViewId"), targetViewId);
    };
    // Without users_enabled "1" the "user" call stays a system screen.
    if (systemCall == QLatin1String("user") && param(app_, QStringLiteral("users_enabled")) == QLatin1String("1"))
        ordinary(param(app_, QStringLiteral("user_screen")));
    else if (systemCall == QLatin1String("settings"))
        ordinary(param(app_, QStringLiteral("mainpage_settings_screen")));
    args.elements = QJsonObject();
    getScreen(args, stage(), false, false, caller);
}

void Screens::createLockableTutorial(const QString& catid)
{
    // The category is read as a whole number and used for both name and id: "12" gives
    // "Tutorial12" with the id 12, and text that is not a number gives 0. As a system call the
    // tutorial is built anew each time.
    const int id = Loose::integer(QJsonValue(catid), 0);
    ScreenArguments args;
    Record& group = args.screen;
    group.set(QStringLiteral("name"), QStringLiteral("Tutorial") + QString::number(id));
    group.set(QStringLiteral("preset"), param(app_, QStringLiteral("tutorial_preset")));
    group.set(QStringLiteral("targetView"), QStringLiteral("system"));
    group.set(QStringLiteral("systemCall"), QStringLiteral("tutorial"));
    group.set(QStringLiteral("targetViewId"), id);
    group.set(QStringLiteral("lockable"), true);
    getScreen(args, stage());
}

void Screens::getScreenSimple(const QString& targetView, const QString& targetViewId, bool canGoBack,
                              const QString& screenParams)
{
    // The new screen borrows the name and the preset of the current one and so looks like it. With
    // no current screen the name is empty and getScreen takes it from the default preset.
    const ScreenPtr now = current();
    ScreenArguments args;
    Record& group = args.screen;
    group.set(QStringLiteral("name"), now ? now->presets.str(QStringLiteral("name")) : QString());
    group.set(QStringLiteral("targetView"), targetView);
    group.set(QStringLiteral("targetViewId"), targetViewId);
    group.set(QStringLiteral("systemCall"), QString());
    group.set(QStringLiteral("preset"), now ? now->presets.str(QStringLiteral("id")) : param(app_, QStringLiteral("default_preset")));
    getScreen(args, stage(), false, false, nullptr, QString(), canGoBack, screenParams);
}

// ------------------------------------------------------------------ scrollers

std::shared_ptr<ScrollController> Screens::makeScroller(const ScrollerSetup& setup)
{
    return scrollerFactory_ ? scrollerFactory_(setup) : nullptr;
}

// Compares the content with the room under the fixed headers: on a stage 1920 high with headers of
// 136 there are 1784 pixels, so content of 2400 gets a scroller. A null screen, from a listener
// that outlived it, is ignored.
void Screens::createVScroller(const ScreenPtr& screen)
{
    const Stg* stg = app_.get<Stg>();
    if (screen && screen->contentContainer && stg)
        attachPageScroller(screen, ScrollerSetup::Kind::Vertical,
                           screen->contentContainer->height() > stg->stageH - screen->fixedHeadersH);
}

void Screens::createHScroller(const ScreenPtr& screen)
{
    const Stg* stg = app_.get<Stg>();
    if (!screen || !screen->contentContainer || !stg)
        return;
    // A "horizontal" page that is only taller than its area (a long item opened from
    // a promotion row) scrolls vertically, or it could not be read to its end.
    if (!screen->scroller && !(screen->contentContainer->width() > stg->stageW)) {
        createVScroller(screen);
        return;
    }
    // On a screen that has a scroller the comparison plays no part, since attachPageScroller then
    // only measures again.
    attachPageScroller(screen, ScrollerSetup::Kind::Horizontal, screen->contentContainer->width() > stg->stageW);
}

// Gives the screen a scroller, or lets the one it has measure the content again. That makes it fit
// for repeated CreateScroller events, for example when a body has grown.
void Screens::attachPageScroller(const ScreenPtr& screen, ScrollerSetup::Kind kind, bool larger)
{
    const Stg* stg = app_.get<Stg>();
    // A screen that has a scroller measures its content again (its content reads as
    // the scroller's window now, so its size says nothing), and settles animated.
    if (screen->scroller) {
        screen->scroller->setContentRect(std::nullopt, true);
        return;
    }
    if (!larger || !screen->gestureContainer || !stg)
        return; // content that fits gets no scroller
    ScrollerSetup setup;
    setup.kind = kind;
    setup.content = screen->contentContainer;
    setup.container = screen->gestureContainer;
    setup.viewport = QRectF(0, 0, stg->stageW, stg->stageH - screen->fixedHeadersH);
    // How many container pixels one content unit takes: a content scale of 1.5 in an unscaled
    // container gives 1.5.
    setup.scaleRatio = screen->contentContainer->scaleX() / screen->gestureContainer->scaleX();
    // Only vertical pages get a bar style. Thickness, corner and margin are the app's settings,
    // while colour and opacity come from the screen's preset.
    if (kind == ScrollerSetup::Kind::Vertical) {
        const Record& p = screen->presets;
        const auto number = [this](const char* key) { return QJsonValue(param(app_, QLatin1String(key))); };
        setup.bars = ScrollBarStyle::fromConfig(number("scrollbar_thickness"), number("scrollbar_corner_radius"),
                                                number("scrollbar_side_margin"), p.value(QStringLiteral("scrollbar_color")),
                                                p.value(QStringLiteral("scrollbar_opacity")),
                                                [this](const QString& m) { app_.debug(kApplication, m); });
    }
    screen->scroller = makeScroller(setup);
    // Sent only when the factory gave a scroller, so a listener can rely on screen->scroller being
    // set.
    if (screen->scroller)
        screen->dispatch(ScrollerCreated);
}

// The same for a slideshow inside a view, which is no screen: its parts are found by their names.
// The scroller is not stored here, so the caller has to keep it. The result is nullptr when a part
// is missing or the content is no wider than scW.
std::shared_ptr<ScrollController> Screens::createHSlideScroller(const NodePtr& view, double scW, double scH)
{
    if (!view)
        return nullptr;
    const NodePtr gesture = view->child(QStringLiteral("gestureContainer"));
    const NodePtr content = gesture ? gesture->child(QStringLiteral("contentContainer")) : nullptr;
    // Measured in the view's own coordinates, so the scale of the content and of its container
    // counts in the comparison with scW.
    if (!content || !(content->boundsIn(view.get()).width() > scW))
        return nullptr;
    ScrollerSetup setup;
    setup.kind = ScrollerSetup::Kind::Slideshow;
    setup.content = content;
    setup.container = gesture;
    setup.viewport = QRectF(0, 0, scW, scH);
    setup.scaleRatio = content->scaleX() / gesture->scaleX();
    auto scroller = makeScroller(setup);
    if (scroller)
        view->dispatch(ScrollerCreated);
    return scroller;
}
