/*
 * Keeps track of who the user is and ties that to the device's state events and the back key.
 * Construction hooks the device callbacks and sends the start-up check, whose answer goes through
 * applyUserCheck into Defaults and Datas before UserChecked is raised on the stage. Login and
 * logout write the same user state from what a server page reported, without asking the server
 * again. Defaults and Datas must exist before these steps run, while services fetched with get may
 * be null and are then passed over. Callbacks that can come late are tied to alive_, which ends
 * with the object.
 */
#include "Startup/App.h"

#include "Initialize.h"
#include "Startup/AlertContents.h"
#include "Startup/AppNotifications.h"
#include "Startup/AppStage.h"
#include "Startup/Conf.h"
#include "Startup/Conn.h"
#include "Startup/Datas.h"
#include "Startup/Defaults.h"
#include "Startup/Dev.h"
#include "Startup/Geo.h"
#include "Startup/Messages.h"
#include "Startup/NavigationPort.h"
#include "platform/AppState.h"
#include "display/Stage.h"

#include <QHostAddress>
#include <QUrl>

namespace {
constexpr int kToastDuration = 3;
const QString kChannel = QStringLiteral("application");

// Secrets go only to the app's own server over https, or to a loopback test server.
bool trustedForSecrets(const QString& address)
{
    const QUrl url(address);
    if (url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

} // namespace

App::App(Initialize& app) : app_(app)
{
    if (AppState* state = app_.platform().appState.get())
        state->setBackgroundExecution(false);
    // The device service reports the platform's state events (after setting the
    // display mode again on the way back).
    if (Dev* dev = app_.get<Dev>()) {
        // The callbacks hold a weak reference because a strong one would keep the token alive, and
        // expired() could then never become true.
        const std::weak_ptr<int> alive = alive_;
        dev->onAppForeground = [this, alive] {
            if (!alive.expired())
                onAppForeground();
        };
        dev->onAppBackground = [this, alive] {
            if (!alive.expired())
                onAppBackground();
        };
    }
    // The check goes out once the callbacks are in place. Building its request needs Defaults, so
    // that service has to be created before this one.
    userCheck(true);
}

App::~App()
{
    // The timer, the device service and the platform hold callbacks that captured this object, so
    // they are unhooked by hand. alive_ still exists while this body runs and goes only with the
    // members afterwards, so it can't stand in for these steps.
    retry_.cancel();
    if (Dev* dev = app_.get<Dev>()) {
        dev->onAppForeground = nullptr;
        dev->onAppBackground = nullptr;
    }
    if (AppState* state = app_.platform().appState.get(); state && backKeyListener_)
        state->removeListener(backKeyListener_);
}

QString App::language(const QString& key) const
{
    return Conf::userText(app_, key);
}

QString App::publicGroup() const
{
    const Conf* conf = app_.get<Conf>();
    // Empty when no configuration is loaded; vennotLogin then leaves the public group out of its
    // list.
    return conf ? conf->Users.str(QStringLiteral("public_usergroup")).trimmed() : QString();
}

bool App::configurationLoaded() const
{
    const Conf* conf = app_.get<Conf>();
    return conf && conf->confLoaded;
}

void App::userToast(const QString& text)
{
    // Login and logout always tell the user, messages switched off or not.
    if (Messages* messages = app_.get<Messages>())
        messages->showToast(text, kToastDuration, true);
}

void App::removePreloader()
{
    if (Messages* messages = app_.get<Messages>())
        messages->removePreloader();
}

void App::sendUsergroupsTag(const QString& groups)
{
    // Before the notification service exists the tag goes with its creation.
    if (AppNotifications* notifications = app_.get<AppNotifications>())
        notifications->sendTag(QStringLiteral("usergroups"), groups);
}

HttpRequest App::userCheckRequest(bool isStartup) const
{
    const AppConfig& config = app_.config();
    const Defaults& d = app_.need<Defaults>();
    const Dev* dev = app_.get<Dev>();
    // When the address fails this test the webtoken and password fields are still sent, but empty,
    // so the request always has the same names.
    const bool secretsAllowed = trustedForSecrets(config.DOMAIN_ROOT);
    // At start-up no answer has set userLogged yet, so keepMeLogged is sent in its place. Later
    // checks send the state that the last answer, login or logout left.
    const bool wasLogged = isStartup ? d.keepMeLogged : d.userLogged;
    HttpRequest request = HttpRequest::post(QUrl(config.DOMAIN_ROOT + QStringLiteral("index.php")),
                                            {
                                                {QStringLiteral("appkey"), config.APP_KEY},
                                                {QStringLiteral("option"), AppConstants::QEL_CODENAME},
                                                {QStringLiteral("view"), QStringLiteral("user")},
                                                {QStringLiteral("id"), dev ? dev->deviceId : QString()},
                                                {QStringLiteral("userid"), d.userid},
                                                {QStringLiteral("webtoken"), secretsAllowed ? d.webtoken : QString()},
                                                {QStringLiteral("username"), d.email},
                                                {QStringLiteral("password"), secretsAllowed ? d.password : QString()},
                                                {QStringLiteral("task"), QStringLiteral("check")},
                                                {QStringLiteral("waslogged"), wasLogged ? QStringLiteral("1") : QStringLiteral("0")},
                                            });
    request.userAgent = AppConstants::USER_AGENT.data();
    return request;
}

void App::userCheck(bool isStartup)
{
    app_.debug(kChannel, QStringLiteral("User Check"));
    // The flag makes one UserChecked out of overlapping start-up checks: the first usable answer
    // clears it, and a second one is applied without raising the event again.
    if (isStartup)
        startupCheckPending_ = true;
    const std::weak_ptr<int> alive = alive_;
    app_.platform().http->send(userCheckRequest(isStartup), [this, alive, isStartup](const HttpResponse& response) {
        if (alive.expired())
            return;
        // Holds the transport's error at first; when a response did arrive but its body is no
        // record, parse puts its own reason here.
        QString why = response.error;
        std::optional<Record> answer;
        if (response.ok)
            answer = Record::parse(response.body, &why);
        if (!answer) {
            app_.debug(kChannel, QStringLiteral("user check: no usable answer (%1)").arg(why));
            // A later check that fails leaves the user's state as it was and is not repeated.
            if (isStartup)
                retryUserCheck();
            return;
        }
        // Applied before the event is raised, so that listeners of UserChecked find the user id,
        // consent and groups already set.
        applyUserCheck(*answer);
        if (isStartup && startupCheckPending_) {
            startupCheckPending_ = false;
            if (overlayShown_) {
                overlayShown_ = false;
                if (Conn* conn = app_.get<Conn>())
                    conn->hideOverlay();
            }
            if (Stage* stage = appStage(app_))
                stage->dispatch(UserChecked);
        }
    });
}

void App::retryUserCheck()
{
    // The user sees the no-connection overlay while the check is tried again, as
    // with a configuration that can't be loaded; the answer takes it away.
    if (Conn* conn = app_.get<Conn>()) {
        conn->showOverlay();
        overlayShown_ = true;
    }
    const std::weak_ptr<int> alive = alive_;
    // Cancelling first keeps at most one retry waiting, even when two checks fail close together.
    retry_.cancel();
    // A check that fails at second 10 is sent again at second 13 if the network is reachable,
    // otherwise when waitForNetwork calls back. Each further failure leads here again, so the
    // number of tries has no limit.
    retry_ = app_.scheduler().callLater(RETRY_MS, [this, alive] {
        if (alive.expired())
            return;
        // While the network is away, wait for it first.
        if (Conn* conn = app_.get<Conn>(); conn && !conn->reachable())
            conn->waitForNetwork([this] { userCheck(true); }, alive_);
        else
            userCheck(true);
    });
}

void App::applyUserCheck(const Record& answer)
{
    Defaults& d = app_.need<Defaults>();
    Datas& datas = app_.need<Datas>();
    d.userLogged = answer.flag(QStringLiteral("logged"));
    datas.setConsent(Datas::consentStatus(answer.value(QStringLiteral("gdprConsent"))));
    datas.updateUserid(answer.str(QStringLiteral("userid")));
    updateBarcode(datas, answer.str(QStringLiteral("userbarcode")));
    // Trimmed before the test, so that an answer of blanks counts as no groups.
    QString groups = answer.str(QStringLiteral("usergroups")).trimmed();
    if (groups.isEmpty()) {
        // No groups: the default ones, never those of a user who was here before.
        const Conf* conf = app_.get<Conf>();
        groups = Defaults::defaultUsergroups(conf ? conf->Users : Record());
        app_.debug(kChannel, QStringLiteral("user check: no user groups in the answer, using the default ") + groups);
    }
    d.usergroups = groups;
    // The default can be empty too. usergroups is then empty, but no tag is sent.
    if (!groups.isEmpty())
        sendUsergroupsTag(groups);
    contentResponse = answer;
}

void App::updateBarcode(Datas& datas, const QString& barcode)
{
    if (barcode.isEmpty())
        return;
    datas.updateUserbarcode(barcode);
    const Conf* conf = app_.get<Conf>();
    // The label is written only along with a barcode, and becomes empty when there is no
    // configuration to read it from.
    datas.updateBarcodeBtnLabel(conf ? conf->Params.str(QStringLiteral("splash_button_label")) : QString());
}

void App::vennotLogin(const QString& userid, const QString& username, const QString& password,
                      const QJsonValue& remember, const QString& usergroups, const QString& barcode,
                      const QString& message)
{
    Defaults& d = app_.need<Defaults>();
    Datas& datas = app_.need<Datas>();
    datas.updateKeepMeLogged(Loose::flag(remember));
    // An empty name or password leaves the one already held, whereas the user id below is written
    // even when it is empty.
    if (!username.isEmpty())
        datas.updateEmail(username);
    if (!password.isEmpty())
        datas.updatePassword(password);
    datas.updateUserid(userid);

    QStringList groups;
    // The public group comes first, and empty parts are skipped so that no stray comma appears:
    // "1" and " 5,7 " give "1,5,7", and without a public group the result is "5,7".
    for (const QString& g : {publicGroup(), usergroups.trimmed()})
        if (!g.isEmpty())
            groups << g;
    d.usergroups = groups.join(QLatin1Char(','));
    sendUsergroupsTag(d.usergroups);

    updateBarcode(datas, barcode);

    // The page's own message is shown only when the state changes from logged out to logged in. A
    // repeated login gets the fixed text instead, though its values have been taken over above all
    // the same.
    if (!d.userLogged) {
        d.userLogged = true;
        userToast(message.isEmpty() ? language(QStringLiteral("USER_LOGGED_MESSAGE")) : message);
    } else {
        userToast(language(QStringLiteral("USER_ALREADY_LOGGED_IN_MESSAGE")));
    }
    removePreloader();
    if (NavigationPort* nav = app_.get<NavigationPort>())
        nav->backToMain(true, true);
}

void App::vennotLogout(const QString& message)
{
    Defaults& d = app_.need<Defaults>();
    Datas& datas = app_.need<Datas>();
    // Clears what a login writes, and the webtoken as well, so that a later user check doesn't
    // carry the former user's identity.
    datas.updateUserid(QString());
    datas.updatePassword(QString());
    datas.updateWebtoken(QString());
    datas.updateEmail(QString());
    datas.updateUserbarcode(QString());
    datas.updateBarcodeBtnLabel(QString());
    datas.updateKeepMeLogged(false);
    d.userLogged = false;
    const Conf* conf = app_.get<Conf>();
    // The user falls back to the default groups, as after a check whose answer names none.
    d.usergroups = Defaults::defaultUsergroups(conf ? conf->Users : Record());
    userToast(message.isEmpty() ? language(QStringLiteral("USER_LOGGED_OUT_MESSAGE")) : message);
    removePreloader();
    if (NavigationPort* nav = app_.get<NavigationPort>())
        nav->backToMain(true, true);
}

void App::exitApp()
{
    if (AppState* state = app_.platform().appState.get())
        state->exitApp();
}

void App::checkNativeKeypressHandler()
{
    // onAppForeground calls this at every return, so an id other than 0 has to stop a second
    // registration; with two listeners one key press could be handled twice.
    if (app_.config().OPERATING_SYSTEM != QLatin1String("Android") || backKeyListener_)
        return;
    AppState* state = app_.platform().appState.get();
    if (!state)
        return;
    backKeyListener_ = state->addListener(
        AppState::BackKey, [this](Event& e) {
            e.stopPropagation();
            onBackKey();
        },
        alive_);
}

void App::onBackKey()
{
    NavigationPort* nav = app_.get<NavigationPort>();
    if (!nav)
        return;
    // Above level 0 the key only goes back one screen and asks nothing. At level 0 there is no
    // screen to return to, so the exit alert follows.
    if (nav->navLevel() > 0) {
        oneScreenBack();
        return;
    }
    // Only the exit alert's own confirm option quits, whatever its label says; its
    // answer comes to this alert alone.
    const std::weak_ptr<int> alive = alive_;
    if (Messages* messages = app_.get<Messages>())
        messages->showAlert(QStringLiteral("exit"), QStringLiteral("Chiudi"),
                            QStringLiteral("<p>Vuoi davvero chiudere l'applicazione?</p>"), true, true, {},
                            [this, alive](const QString& option) {
                                if (!alive.expired() && option == AlertOptionIds::ExitConfirm)
                                    exitApp();
                            });
}

void App::oneScreenBack()
{
    if (NavigationPort* nav = app_.get<NavigationPort>())
        nav->oneScreenBack();
    // Done even without navigation, so that a preloader can't stay up after the user has gone
    // back.
    removePreloader();
}

void App::onAppForeground()
{
    if (!configurationLoaded())
        return;
    NavigationPort* nav = app_.get<NavigationPort>();
    if (nav && !nav->currentScreen().isEmpty()) {
        nav->signalFixedSlideshow(QStringLiteral("StartSlideShow"));
        Conn* conn = app_.get<Conn>();
        // Counterpart of onAppBackground: the web view comes back only if it has an address, still
        // exists and is hidden. The waiting flag keeps repeated returns from queueing several
        // callbacks.
        if (!nav->currentWebUrl().isEmpty() && nav->webViewExists() && !nav->webViewVisible() && conn &&
            conn->deviceOnline && !waitingToShowWebView_) {
            // Set before the call: if the callback ran inside waitForNetwork, setting the flag
            // afterwards would leave it true and block later returns.
            waitingToShowWebView_ = true;
            conn->waitForNetwork(
                [this] {
                    waitingToShowWebView_ = false;
                    // Navigation and web view are looked up again, because either may have gone
                    // while the network was awaited.
                    if (NavigationPort* n = app_.get<NavigationPort>(); n && n->webViewExists())
                        n->showWebView();
                },
                alive_);
        }
    }
    appActive = true;
    checkNativeKeypressHandler();
    if (Geo* geo = app_.get<Geo>())
        geo->startLocationUpdates();
    app_.debug(kChannel, QStringLiteral("Geolocation service reactivated"));
    AppNotifications* notifications = app_.get<AppNotifications>();
    // Comes after appActive is true again, so the popup opens in an app that already counts as
    // active.
    if (notifications && notifications->notificationPending && notifications->notificationDatas)
        notifications->showNotificationPopup(notifications->notificationDatas);
}

void App::onAppBackground()
{
    if (!configurationLoaded())
        return;
    app_.debug(kChannel, QStringLiteral("Geolocation service deactivated"));
    if (Geo* geo = app_.get<Geo>())
        geo->stopLocationUpdates();
    NavigationPort* nav = app_.get<NavigationPort>();
    if (nav && !nav->currentScreen().isEmpty())
        nav->signalFixedSlideshow(QStringLiteral("StopSlideshow"));
    // Only a visible web view is hidden; the hidden state is what onAppForeground looks for when
    // it decides to show it again.
    if (nav && nav->webViewExists() && !nav->currentWebUrl().isEmpty() && nav->webViewVisible())
        nav->hideWebView();
    appActive = false;
}
