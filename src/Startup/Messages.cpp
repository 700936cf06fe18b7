/*
 * Filters and shows debug texts, user toasts and alerts, and runs the page preloader. showAlert
 * numbers the alert it opens and keeps the opener's answer; the choice comes back through
 * runOption, either from the alert page by chooseOption or from the system dialog's callback, and
 * the number tells whether that alert is still the open one. The preloader is built by init, waits
 * off the left edge of the stage and is moved in and out, with one timer for the problem row and
 * one for the hiding. Callbacks may come after this object is gone, or destroy it, so a weak
 * reference is tested around them.
 */
#include "Startup/Messages.h"

#include "Initialize.h"
#include "Startup/App.h"
#include "Startup/AppStage.h"
#include "Startup/Conf.h"
#include "Startup/Datas.h"
#include "Startup/Defaults.h"
#include "Startup/FrameStates.h"
#include "Startup/NavigationPort.h"
#include "Startup/Loaders.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "display/InputEvents.h"
#include "display/Node.h"
#include "display/ViewFactory.h"

#include <QColor>
#include <QDebug>

namespace {

// By value: a record shares its data with its copies, so the empty one before the
// configuration must be a fresh one, never one kept across app instances.
Record params(const Initialize& app)
{
    // Without a Conf the callers get an empty record, so they need no null check of their own and
    // fall to the same paths as for a setting that is not there.
    const Conf* conf = app.get<Conf>();
    return conf ? conf->Params : Record();
}

const QString kApplication = QStringLiteral("application");

} // namespace

Messages::Messages(Initialize& app) : app_(app)
{
    // Goes to debugToast and not to debug(), so a text that arrives by the hook gets neither the
    // redaction nor the log line of debug() here.
    app_.setDebugHook([this](const QString& channel, const QString& text) { debugToast(channel, text, 2); });
}

Messages::~Messages()
{
    // The hook holds a bare `this`, so it must be emptied before the members go; a debug text
    // raised later would otherwise call into a destroyed object.
    app_.setDebugHook({});
    problemRow_.cancel();
    hide_.cancel();
    if (preloaderMc)
        preloaderMc->removeFromParent(); // nothing of a gone app stays on the stage
}

bool Messages::messagesOn() const
{
    const Defaults* defaults = app_.get<Defaults>();
    // Messages count as on until Defaults exists, so early notices are not lost.
    return defaults ? defaults->messageEnabled : true;
}

bool Messages::android() const
{
    return app_.config().OPERATING_SYSTEM == QLatin1String("Android");
}

void Messages::debug(const QString& channel, const QString& message, int seconds)
{
    // Redacted once, before both outputs, so the log line and the toast carry the same cleaned
    // text.
    const QString safe = app_.redaction().apply(message);
    qDebug().noquote() << "[" + channel + "]" << safe;
    debugToast(channel, safe, seconds);
}

void Messages::debugToast(const QString& channel, const QString& message, int seconds)
{
    // With app_debug "application", a text of channel "application" passes and one of another
    // channel stops here; "all" passes both. An empty setting stops everything, even a text whose
    // channel is empty too.
    const QString wanted = params(app_).str(QStringLiteral("app_debug"));
    if (wanted.isEmpty() || (wanted != channel && wanted != QLatin1String("all")))
        return;
    if (SystemToasts* toasts = app_.platform().toasts.get())
        toasts->showToast(message, seconds);
}

void Messages::showToast(const QString& message, int duration, bool showAnyway)
{
    // `showAnyway` overrides the user's switch but not the empty-text check below.
    if (!messagesOn() && !showAnyway)
        return;
    if (message.isEmpty()) {
        // A user text the server did not send: no empty toast.
        qDebug().noquote() << "[application] toast without text skipped";
        return;
    }
    if (SystemToasts* toasts = app_.platform().toasts.get())
        toasts->showToast(message, duration);
}

bool Messages::showAlert(const QString& action, const QString& title, const QString& message, bool cancelable,
                         bool showAnyway, const QString& otherOptions, AlertAnswer answer)
{
    if (!messagesOn() && !showAnyway)
        return false;
    // The contents look up their texts through the callback, which is used with `this` captured
    // bare; the result is a value that can be kept by a dialog or sent to a screen.
    AlertContents alert = AlertContents::build(
        action, title, message, cancelable, otherOptions,
        [this](const QString& key) { return Conf::userText(app_, key); }, params(app_), android());
    // An address that build() did not take leaves externalUrl empty. This is noted for debugging
    // and does not stop the alert from being shown.
    if (action == QLatin1String("navigate") && alert.externalUrl.isEmpty())
        app_.debug(kApplication, QStringLiteral("Only web addresses are offered to open: ") + otherOptions);
    NavigationPort* nav = app_.get<NavigationPort>();
    // One alert at a time: a second one is refused before any state is touched, so the serial and
    // the answer of the alert that is up stay as they are.
    if (!nav || !nav->mainLoaded() || alertActive) {
        qDebug().noquote() << "[application] alert dropped:" << action << title;
        return false;
    }
    // Set before the alert is opened, because the navigation clears the flag again when it cannot
    // show the screen. Setting it afterwards would leave it true with nothing up, and later alerts
    // would be dropped.
    alertActive = true;
    // Counted up before use, so the first alert gets 1 and 0 stays free to mean "none open". The
    // number is never reused within this object, which lets a late tap on an old alert be told
    // from one on the current alert.
    alert.serial = openSerial_ = ++lastSerial_;
    // Replaces whatever an earlier alert left behind, for example one closed by its cross, whose
    // opener is not answered.
    answer_ = std::move(answer);
    const bool systemDialog = params(app_).flag(QStringLiteral("alert_useSystemDialog"));
    // The dialog is taken when the flag is set and the platform has both services; otherwise the
    // alert becomes a screen.
    if (systemDialog && app_.platform().alerts && app_.platform().appState)
        showSystemDialog(alert);
    else
        openAlertScreen(alert, *nav);
    return true;
}

void Messages::openAlertScreen(const AlertContents& alert, NavigationPort& nav)
{
    ScreenArguments args;
    args.screen.set(QStringLiteral("name"), alert.title);
    args.screen.set(QStringLiteral("preset"), params(app_).value(QStringLiteral("alert_preset")));
    args.screen.set(QStringLiteral("targetView"), QStringLiteral("alert"));
    args.screen.set(QStringLiteral("targetViewId"), 0);
    // The alert travels inside the arguments as JSON, and the navigation rebuilds it from there; a
    // field left out of the JSON would be lost to the page and to the option chosen on it.
    args.screen.set(QStringLiteral("staticContents"), alert.toJson());
    nav.getScreen(args, false, true, {}, QStringLiteral("isAlert"));
}

void Messages::showSystemDialog(const AlertContents& alert)
{
    // Option 1 first, then option 0; option 2 is never offered by a dialog.
    SystemAlert dialog;
    dialog.title = alert.title;
    // The message is HTML made for the alert page; the dialog gets it as plain text.
    dialog.message = AlertText::stripTags(alert.message);
    QList<int> indexOf;
    // The dialog's positions differ from the option indexes, so indexOf keeps the way back. With
    // two options it holds 1, 0, and a choice of 0 means option 1. With a single option it holds
    // just 0, and a choice of 0 means option 0.
    for (int i : {1, 0})
        if (i < alert.options.size()) {
            dialog.options << alert.options.at(i).label;
            indexOf << i;
        }
    std::weak_ptr<Messages> self = app_.weak<Messages>();
    // The callback may come long after this function has returned, so it owns copies of the alert
    // and the index list and holds the Messages weakly.
    app_.platform().alerts->showAlert(dialog, [self, alert, indexOf](int chosen) {
        auto me = self.lock();
        if (!me)
            return;
        // Cleared before the option runs, so a listener or an opener that reacts to the choice can
        // open the next alert.
        me->alertActive = false;
        if (App* application = me->app_.get<App>())
            application->checkNativeKeypressHandler();
        // A position outside the list, such as -1, stands for a dialog closed without a choice.
        if (chosen >= 0 && chosen < indexOf.size()) {
            // No screen was opened for a dialog, so runOption is told to leave none.
            me->runOption(alert, indexOf.at(chosen), false);
        } else if (me->openSerial_ == alert.serial) {
            // Dismissed: nobody is answered.
            me->openSerial_ = 0;
            me->answer_ = {};
        }
    });
}

void Messages::chooseOption(const AlertContents& alert, int index, const QString& screenName)
{
    runOption(alert, index, true, screenName);
}

// Order matters here: take the answer, send the consent, leave the screen, raise the event, answer
// the opener, then open the address. An option that does not close the alert skips straight to the
// address.
void Messages::runOption(const AlertContents& alert, int index, bool leaveScreen, const QString& screenName)
{
    if (index < 0 || index >= alert.options.size())
        return;
    // A page the app opened answers while it is the open alert, and once.
    if (alert.serial != 0 && alert.serial != openSerial_) {
        app_.debug(kApplication, QStringLiteral("An option of an alert that is closed already is ignored"));
        return;
    }
    const AlertOption option = alert.options.at(index);
    if (AlertContents::closes(index)) {
        AlertAnswer answer;
        if (alert.serial != 0) {
            // Moved to a local and the fields reset before any outside code runs. The event or the
            // answer may open a new alert, whose serial and answer would be wiped if this were
            // done later.
            answer = std::move(answer_);
            answer_ = {};
            openSerial_ = 0;
        }
        // The consent goes before the alert closes.
        if (alert.action == QLatin1String("gdpr"))
            if (Datas* datas = app_.get<Datas>())
                datas->gdprConsent(index == 1 ? QStringLiteral("accept") : QStringLiteral("decline"));
        if (leaveScreen) {
            alertActive = false;
            if (NavigationPort* nav = app_.get<NavigationPort>()) {
                if (screenName.isEmpty())
                    nav->exitCurrentScreen();
                else
                    nav->exitScreen(screenName);
            }
        }
        // Stage listeners and the opener's answer are free to destroy the app, and this object
        // with it. The local weak reference stays valid then, so it is tested after both before a
        // member is used.
        const std::weak_ptr<int> alive = alive_;
        if (Stage* stage = appStage(app_))
            stage->dispatch(option.id, {{QStringLiteral("action"), alert.action},
                                        {QStringLiteral("option"), index},
                                        {QStringLiteral("label"), option.label}});
        if (answer && !alive.expired())
            answer(option.id);
        if (alive.expired())
            return;
    }
    // Reached by closing and non-closing options alike, last of all, so the alert is already
    // answered when the system leaves for the address.
    if (alert.opensUrl(index) && app_.platform().urls) {
        if (!app_.platform().urls->open(alert.externalUrl))
            app_.debug(kApplication, QStringLiteral("Address not opened: ") + alert.externalUrl);
    }
}

// An empty status asks for consent on Android alone; "expired" asks on both platforms, with its
// own texts. Whatever is left, including an empty status elsewhere, goes to checkIdfa. Both
// prompts ignore the message switch and cannot be cancelled.
void Messages::checkGdpr(const QString& status)
{
    const Record p = params(app_);
    if (status.isEmpty() && android())
        showAlert(QStringLiteral("gdpr"), p.str(QStringLiteral("gdpr_title")), p.str(QStringLiteral("gdpr_message")),
                  false, true);
    else if (status == QLatin1String("expired"))
        showAlert(QStringLiteral("gdpr"), p.str(QStringLiteral("gdpr_title_expired")),
                  p.str(QStringLiteral("gdpr_message_expired")), false, true);
    else if (Defaults* defaults = app_.get<Defaults>())
        defaults->checkIdfa();
}

void Messages::checkAppVersion()
{
    const QString appVersion = AppConfig::appVersion();
    const QString server =
        params(app_).str(android() ? QStringLiteral("android_app_version") : QStringLiteral("ios_app_version"));
    // A missing or blank store version ends quietly, since there is nothing to compare; a text
    // that does not parse is logged as well. Neither leads to a prompt.
    if (!AppVersion::parse(server)) {
        if (!server.trimmed().isEmpty())
            app_.debug(kApplication, QStringLiteral("Unreadable store version: ") + server);
        return;
    }
    if (!AppVersion::serverIsNewer(appVersion, server))
        return;
    const QString message =
        AppVersion::fillMessage(params(app_).str(QStringLiteral("version_update_message")), server, appVersion);
    // Shown even with messages off, but showAlert still drops it before the main screen has
    // loaded, so the check has to run after that.
    showAlert(QStringLiteral("update"), UPDATE_TITLE, message, true, true);
}

// --- Page preloader ---

void Messages::init()
{
    // Built before the event is raised, so its listeners find the preloader ready.
    buildPreloader();
    app_.dispatch(INIT_COMPLETED);
}

void Messages::buildPreloader()
{
    const Stg* stg = app_.get<Stg>();
    // Without a Stg the sizes are 0 and the preloader is built with no extent, which keeps the
    // nodes in place for the later calls.
    const double w = stg ? stg->stageW : 0;
    const double h = stg ? stg->stageH : 0;
    const Record p = params(app_);
    ViewFactory* factory = app_.get<ViewFactory>();
    if (!factory)
        app_.debug(kApplication, QStringLiteral("No view factory: the page preloader is a plain cover"));

    preloaderMc = Node::create(QStringLiteral("preloaderMc"));
    // The background layer; it covers the screen below even before its image is in.
    auto background = Node::create(QStringLiteral("background"));
    background->graphics().beginFill(QColor(Qt::white), 1);
    background->graphics().drawRect(0, 0, w, h);
    background->graphics().endFill();
    preloaderMc->addChild(background);
    if (Loaders* loaders = app_.get<Loaders>()) {
        const QString path = p.str(QStringLiteral("page_preloader_background"));
        const QString url = path.isEmpty() ? QString::fromLatin1(PRELOADER_BACKGROUND)
                                           : app_.config().DOMAIN_ROOT + path;
        loaders->loadImage(url, 0, background, w, h, QStringLiteral("preloaderBkg"),
                           QStringLiteral("proportionalOutside"));
    }

    // Judged by the base width, not the scaled stage width. The foreground side is then an eighth
    // of the stage instead of a sixth: 96 on a width of 768, against 60 on a width of 360.
    const bool tablet = stg && stg->baseW >= AppConstants::BASE_WIDTH_T;
    if (!p.isEmpty(QStringLiteral("page_preloader_foreground")) && factory) {
        preloader = factory->create(QStringLiteral("pagePreloaderForeground"));
        if (preloader) {
            const double side = w / (tablet ? 8 : 6);
            preloader->setWidth(side);
            preloader->setHeight(side);
            preloader->setPosition(w / 2, h / 2); // drawn round its centre
        }
    } else if (factory) {
        preloader = factory->create(QStringLiteral("SplashPreloader"));
        if (preloader) {
            Ui::setColor(*preloader, p.colour(QStringLiteral("page_preloader_message_color"), 0x093167));
            const double side = w / 4;
            preloader->setWidth(side);
            preloader->setHeight(side);
            // On a width of 360 the side is 90 and x is 180 + 45 = 225, so the drawing spans 135
            // to 225 and sits in the middle.
            preloader->setPosition(w / 2 + side / 2, h / 2 + side / 2); // drawn from its bottom-right corner
        }
    }
    // An empty node stands in when no view could be made, so the code after this needs no null
    // check; the same is done for the problem row.
    if (!preloader)
        preloader = Node::create();
    preloader->setName(QStringLiteral("preloaderFgn"));
    preloaderMc->addChild(preloader);

    button = factory ? factory->create(QStringLiteral("preloader_problem_row")) : nullptr;
    if (button) {
        if (const Ui* ui = app_.get<Ui>())
            ui->scaleObj(*button);
    } else {
        button = Node::create();
    }
    button->setName(QStringLiteral("preloaderBtn"));
    button->setY(h - button->height());
    // Laid out, the row takes its text's height: it stays on the bottom edge rather
    // than where its authored height put it (a longer text would run off the screen).
    std::weak_ptr<Node> row = button;
    button->addListener(NodeEvents::FirstShown, [row, h](Event&) {
        if (const auto r = row.lock())
            r->setY(h - r->height());
    });
    button->setX(-w);
    preloaderMc->addChild(button);
    std::weak_ptr<int> alive = alive_;
    if (const NodePtr cta = button->child(QStringLiteral("CTA_button")))
        cta->addListener(PointerEvents::Click, [this, alive](Event&) {
            if (!alive.expired())
                removePreloader();
        });

    stopForeground();
    // Hidden by position: on a width of 360 it waits at x = -360. It is not put on the stage here;
    // the first showPreloader does that.
    preloaderMc->setX(-w);
}

void Messages::showPreloader()
{
    if (!preloaderMc)
        return;
    if (preloaderShown_) {
        // Over a screen that came in meanwhile; the problem row keeps its delay.
        if (Stage* stage = appStage(app_); stage && preloaderMc->parent() == stage)
            stage->addChild(preloaderMc);
        return;
    }
    preloaderShown_ = true;
    // A hide left from removePreloader would otherwise fire within its 0.2 s and push the
    // preloader away again.
    hide_.cancel();
    startForeground();
    preloaderMc->setX(0);
    if (Stage* stage = appStage(app_))
        stage->addChild(preloaderMc);
    button->setX(-preloaderMc->width());
    // Text that is no number gives -1, and a negative setting such as -3 is treated alike: both
    // become 10 seconds. 0 is accepted and brings the row without a wait.
    int seconds = Loose::integer(params(app_).value(QStringLiteral("page_preloader_problems_showtime")), -1);
    if (seconds < 0) {
        app_.debug(kApplication, QStringLiteral("page_preloader_problems_showtime unreadable; using ") +
                                     QString::number(DEFAULT_PROBLEMS_SHOWTIME));
        seconds = DEFAULT_PROBLEMS_SHOWTIME;
    }
    std::weak_ptr<int> alive = alive_;
    problemRow_.cancel();
    problemRow_ = app_.tweens().delayedCall(seconds, [this, alive] {
        if (!alive.expired() && button)
            button->setX(0);
    });
}

void Messages::showProblemRow()
{
    if (!preloaderMc || !preloaderShown_)
        return;
    // The delayed call has nothing left to do once the row is in.
    problemRow_.cancel();
    if (button)
        button->setX(0);
}

void Messages::removePreloader()
{
    if (!preloaderMc)
        return;
    const Stg* stg = app_.get<Stg>();
    const double w = stg ? stg->stageW : 0;
    problemRow_.cancel();
    button->setX(-w);
    const bool wasShown = preloaderShown_;
    preloaderShown_ = false;
    // Not shown, yet a hide may still be running from an earlier call; that one is left to finish
    // its delay. With none pending, the preloader is put off stage directly.
    if (!wasShown) {
        if (!hide_)
            preloaderMc->setX(-w);
        return;
    }
    std::weak_ptr<int> alive = alive_;
    hide_.cancel();
    hide_ = app_.tweens().delayedCall(PRELOADER_HIDE_SECONDS, [this, alive, w] {
        if (alive.expired() || !preloaderMc)
            return;
        // Moved aside and not taken off the stage, so the next show can reuse the same nodes; the
        // animation stops after it is out of sight.
        preloaderMc->setX(-w);
        stopForeground();
    });
}

void Messages::startForeground()
{
    if (auto* looping = dynamic_cast<FrameStates*>(preloader.get()))
        looping->play();
}

void Messages::stopForeground()
{
    if (auto* looping = dynamic_cast<FrameStates*>(preloader.get()))
        looping->stop();
}
