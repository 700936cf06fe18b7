/*
 * Chooses how a screen's body is fetched and sends the content requests behind it. requestBody()
 * raises the page preloader where one is wanted and hands the screen to the method for its target
 * view. Requests made through load() start from contentVars(), and their answer reaches the
 * caller's callback only while both this object and the screen exist. A failed answer goes to
 * bodyFailed() unless the caller gave its own handler. The preloader is shared by the screens, so
 * each path has to end by removing it or by leaving it up with its problem row.
 */
#include "Startup/Contents.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Defaults.h"
#include "Startup/Messages.h"
#include "Startup/Permissions.h"
#include "Startup/Screens.h"
#include "Startup/Ui.h"
#include "Startup/WebPages.h"

#include "runtime/Tween.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {
const QString kApplication = QStringLiteral("application");
} // namespace

Contents::Contents(Initialize& app) : app_(app) {}

Contents::~Contents() = default;

void Contents::removePreloader()
{
    if (Messages* messages = app_.get<Messages>())
        messages->removePreloader();
}

void Contents::requestBody(const ScreenPtr& screen)
{
    if (!screen)
        return;
    const QString view = screen->targetView();
    // The preloader goes up before the request: a body that has nothing to wait for
    // takes it down again at once, and must not find it raised after that.
    if (view != QLatin1String("alert"))
        if (Messages* messages = app_.get<Messages>())
            messages->showPreloader();

    // Tested before the view name, so a registration screen gets its form whatever target view it
    // carries.
    if (screen->body == ScreenArguments::Body::Register) {
        getRegisterScreen(screen);
    } else if (view == QLatin1String("itemlist")) {
        // Ordered by distance when the preset asks for it and the user lets the app use the position.
        const Permissions* permissions = app_.get<Permissions>();
        const Defaults* defaults = app_.get<Defaults>();
        // All of these must hold: the preset asks for it, the permission is given and the setting
        // is on. A missing Permissions or Defaults counts as no. It is set before getItemlist() so
        // that the request can go by it.
        screen->geoRequest = !screen->presets.str(QStringLiteral("geoOrderOn")).isEmpty() && permissions &&
                             permissions->GeolocationAuthorized && defaults && defaults->geoEnabled;
        getItemlist(screen);
    } else if (view == QLatin1String("item")) {
        if (screen->presets.str(QStringLiteral("item_view")) == QLatin1String("flyer")) {
            // The flyer page: the screen takes a record of its own, so the caller's keeps
            // the flyer id and a later visit builds the same address.
            const QString id = screen->targetViewId();
            screen->datas = screen->datas.copy();
            // The id was read above because this overwrites it: from here on the target view id of
            // this screen is the page's address.
            screen->datas.set(QStringLiteral("targetViewId"), WebPages::flyerPage(app_.config().DOMAIN_ROOT, id));
            getWebView(screen);
        } else {
            getSingleItem(screen);
        }
    } else if (view == QLatin1String("notification")) {
        getSingleItem(screen);
    } else if (view == QLatin1String("alert")) {
        screen->presets.set(QStringLiteral("item_view"), QStringLiteral("alert"));
        getStaticItem(screen);
    } else if (view == QLatin1String("screen")) {
        getScreenContents(screen, QStringLiteral("screen"));
    } else if (view == QLatin1String("zoom")) {
        getZoomImage(screen);
    } else if (view == QLatin1String("webview")) {
        getWebView(screen);
    } else if (view == QLatin1String("system")) {
        getSystemContents(screen, screen->systemCall());
    } else {
        showWithoutBody(screen, QStringLiteral("no body for the target view \"%1\"").arg(view));
    }
}

// Puts the view in its start state now and appends the tween that brings it to its place. The view
// must not be null and must already stand at its final y, which is read here as the target.
void Contents::animateIn(Timeline& timeline, const NodePtr& view) const
{
    const Conf* conf = app_.get<Conf>();
    const auto param = [conf](const QString& key) {
        const double v = conf ? conf->Params.num(key, 0) : 0;
        // A missing, infinite or not-a-number setting becomes 0, and a negative time is raised to
        // 0 below.
        return std::isfinite(v) ? v : 0;
    };
    const double seconds = std::max(0.0, param(QStringLiteral("content_animation_time")));
    const double placeY = view->y();
    // With an indent of 10, a view placed at y 100 starts at 80. One placed at 0 starts at 0 and
    // only fades.
    const double fromY = placeY == 0 ? 0 : placeY - 2 * UiLayout::indent(app_);
    // Set at once, not left to the tween: the timeline may first play other views, and until its
    // turn this one would stand fully visible at its place.
    view->setAlpha(0);
    view->setY(fromY);
    TweenVars vars;
    vars.from = {{QStringLiteral("alpha"), 0}, {QStringLiteral("y"), fromY}};
    vars.to = {{QStringLiteral("alpha"), 1}, {QStringLiteral("y"), placeY}};
    timeline.append(view, seconds, vars);
}

void Contents::bodyFailed(const ScreenPtr& screen)
{
    // The preloader stays, its problem row at once: the user closes it and leaves.
    screen->bodyFailed = true;
    const Screens* screens = app_.get<Screens>();
    // The flag is set for any failed screen, but the row shows only if that screen is the current
    // one. A late failure of a screen left behind must not mark the preloader of the one now
    // shown.
    if (Messages* messages = app_.get<Messages>(); messages && screens && screens->current() == screen)
        messages->showProblemRow();
}

void Contents::showWithoutBody(const ScreenPtr& screen, const QString& why)
{
    app_.debug(kApplication, QStringLiteral("Screen %1 shows no body: %2").arg(screen ? screen->name() : QString(), why));
    removePreloader();
}

void Contents::createScrollerLater(const ScreenPtr& screen, double seconds)
{
    // The delayed call holds the screen weakly, so waiting doesn't keep a closed screen alive. It
    // uses nothing of this object.
    const std::weak_ptr<ScreenContainer> weak = screen;
    const auto raise = [weak] {
        if (const auto s = weak.lock())
            s->dispatch(QStringLiteral("createScroller"));
    };
    // With 0 or less the event is raised before this returns, so the screen has to be laid out by
    // then.
    if (seconds <= 0)
        raise();
    else
        app_.tweens().delayedCall(seconds, raise);
}

// ------------------------------------------------------------------ requests

QString Contents::componentPath() const
{
    return app_.config().DOMAIN_ROOT + QStringLiteral("index.php");
}

// The view goes last, and callers append their own variables after it.
FormVars Contents::contentVars(const ScreenContainer& screen, const QString& view) const
{
    const AppConfig& config = app_.config();
    const Defaults* d = app_.get<Defaults>();
    FormVars vars = {
        {QStringLiteral("appkey"), config.APP_KEY},
        {QStringLiteral("option"), AppConstants::QEL_CODENAME},
        {QStringLiteral("cache"), screen.recreate ? QStringLiteral("0") : QStringLiteral("1")},
        {QStringLiteral("os"), config.OPERATING_SYSTEM},
        {QStringLiteral("vs"), AppConfig::appVersion()},
        {QStringLiteral("l"), d ? d->usergroups : QString()},
    };
    // For a guest the variable is left out altogether, not sent empty.
    if (d && d->userLogged && !d->userid.isEmpty())
        vars.push_back({QStringLiteral("u"), d->userid});
    vars.push_back({QStringLiteral("view"), view});
    return vars;
}

// `done` must be callable, as it is called without a test; `failed` may be empty. Neither runs
// when the screen has gone by the time of the answer, so cleaning up can't depend on them.
void Contents::load(const ScreenPtr& screen, const FormVars& vars, const QString& what, AnswerFn done, FailFn failed)
{
    if (!screen)
        return;
    const std::weak_ptr<ScreenContainer> weak = screen;
    const std::weak_ptr<int> alive = alive_;
    const HttpRequest request = HttpRequest::get(QUrl(componentPath()), vars);
    app_.platform().http->send(request, [this, weak, alive, what, done = std::move(done),
                                         failed = std::move(failed)](const HttpResponse& r) {
        // Tested before anything else, because the lines below use members.
        if (alive.expired())
            return;
        const auto s = weak.lock();
        if (!s)
            return;
        // Starts as the transport's error and is handed to the parser only when the request
        // succeeded, so the debug message names the step that failed.
        QString why = r.error;
        std::optional<Record> answer;
        if (r.ok)
            answer = Record::parse(r.body, &why);
        traceScreen(app_, QStringLiteral("answer"), *s, {{QStringLiteral("ok"), bool(answer)}, {QStringLiteral("what"), what}});
        if (!answer) {
            app_.debug(kApplication, QStringLiteral("%1 of %2: no usable answer (%3)").arg(what, s->name(), why));
            if (failed)
                failed(s);
            else
                bodyFailed(s);
            return;
        }
        // Stored before `done` runs, and replaced by the next answer for any screen. Code that
        // runs later should use the record it was given.
        contentResponse = *answer;
        done(s, *answer);
    });
}

// Adds task and id only when the screen's data has them. A screen with the id 12 and no task sends
// the common variables and id=12.
HttpRequest Contents::screenContentsRequest(const ScreenContainer& screen, const QString& view) const
{
    FormVars vars = contentVars(screen, view);
    if (!screen.datas.isEmpty(QStringLiteral("task")))
        vars.push_back({QStringLiteral("task"), screen.datas.str(QStringLiteral("task"))});
    if (!screen.datas.isEmpty(QStringLiteral("targetViewId")))
        vars.push_back({QStringLiteral("id"), screen.targetViewId()});
    return HttpRequest::get(QUrl(componentPath()), vars);
}

void Contents::getScreenContents(const ScreenPtr& screen, const QString& view)
{
    if (!screen)
        return;
    // Only the variables are taken from the request; load() builds the one that is sent, to the
    // same address.
    load(screen, screenContentsRequest(*screen, view).vars, QStringLiteral("screenLoader"),
         [this](const ScreenPtr& s, const Record& answer) {
             removePreloader();
             const QJsonValue elements = answer.value(QStringLiteral("elements"));
             if (!elements.isArray())
                 app_.debug(kApplication, QStringLiteral("Screen %1: the answer has no element list").arg(s->name()));
             // A missing or wrongly typed list becomes an empty array, so renderElements() gets an
             // array in every case and such a screen is treated as one without elements, not as a
             // failed one.
             s->elements = elements.isArray() ? elements : QJsonValue(QJsonArray());
             renderElements(s);
         });
}
