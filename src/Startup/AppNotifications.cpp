/*
 * Connects the platform's push and local notification services to the app. Push set-up leads to an
 * authorisation check, which asks the user, registers the device or tells the content server that
 * push is refused; a successful registration stores its ids in Dev before the server request reads
 * them. An arriving push becomes the record in notificationDatas with notificationPending set, and
 * is shown at once or left for a later showNotificationPopup call. Tags wait in pendingTags_ until
 * the service can take them. The listeners capture this object, so the destructor has to detach
 * them.
 */
#include "Startup/AppNotifications.h"

#include "Initialize.h"
#include "Startup/App.h"
#include "Startup/AppStage.h"
#include "Startup/Conf.h"
#include "Startup/Defaults.h"
#include "Startup/Dev.h"
#include "Startup/Effects.h"
#include "Startup/Messages.h"
#include "Startup/NavigationPort.h"
#include "Startup/Permissions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kChannel = QStringLiteral("notifications");
const QString kNotification = QStringLiteral("Notification");
} // namespace

AppNotifications::AppNotifications(Initialize& app) : app_(app) {}

AppNotifications::~AppNotifications()
{
    // The wait for the user's answer keeps no listener id, so only this token ties it to the
    // object's life; the listeners with ids are also removed one by one below.
    alive_.reset();
    if (PushService* push = app_.platform().push.get())
        for (ListenerId id : pushListeners_)
            push->removeListener(id);
    if (LocalNotifications* local = app_.platform().localNotifications.get())
        for (ListenerId id : localListeners_)
            local->removeListener(id);
}

void AppNotifications::report(const QString& text) const
{
    app_.debug(kChannel, text);
}

QString AppNotifications::param(const QString& key) const
{
    const Conf* conf = app_.get<Conf>();
    return conf ? conf->Params.str(key) : QString();
}

bool AppNotifications::appActive() const
{
    // Without an App object the app counts as active, while mainLoaded() counts as false without a
    // NavigationPort, so a push then waits instead of being shown.
    const App* application = app_.get<App>();
    return !application || application->appActive;
}

bool AppNotifications::mainLoaded() const
{
    const NavigationPort* nav = app_.get<NavigationPort>();
    return nav && nav->mainLoaded();
}

void AppNotifications::init()
{
    // A development run without the device services has neither.
    if (!app_.platform().device)
        return;
    setUpPush();
    setUpLocal();
}

// ------------------------------------------------------------------ push

void AppNotifications::setUpPush()
{
    PushService* push = app_.platform().push.get();
    if (!push || !push->supported())
        return;
    // setUp answers with an error text; an empty one means success.
    const QString error = push->setUp(param(QStringLiteral("pn_app_id")), false);
    if (!error.isEmpty()) {
        report(QStringLiteral("APP NOTIFICATIONS > Error: ") + error + QStringLiteral(" "));
        return;
    }
    // Has to be set before flushTags() and checkAuthorisation(): sendTag() would put each tag back
    // in the queue and the check would return at once.
    pushReady_ = true;
    flushTags();
    // When a Permissions object exists the check is left to it; checkAuthorisation() is called
    // from here only without one.
    if (Permissions* permissions = app_.get<Permissions>())
        permissions->checkAppNotificationsPermission();
    else
        checkAuthorisation();
}

void AppNotifications::checkAuthorisation()
{
    PushService* push = app_.platform().push.get();
    if (!pushReady_ || !push)
        return;
    Permissions* permissions = app_.get<Permissions>();
    const auto authorised = [permissions](bool yes) {
        if (permissions)
            permissions->NotificationsAuthorized = yes;
    };
    switch (push->authorisation()) {
    case PushService::Authorisation::NotDetermined:
        authorised(false);
        // The answer runs the check again (one wait, however often we ask).
        if (!waitingForAnswer_) {
            // Set before the request below, so a second check while the question is open adds no
            // second listener.
            waitingForAnswer_ = true;
            push->once(
                QStringLiteral("authorisationChanged"),
                [this](Event&) {
                    // Cleared before checking again, so that a state that is still undetermined
                    // can start a new wait.
                    waitingForAnswer_ = false;
                    checkAuthorisation();
                },
                alive_);
        }
        push->requestAuthorisation();
        break;
    case PushService::Authorisation::Authorised:
        registerPush();
        authorised(true);
        // Raised after NotificationsAuthorized is set, so listeners read the new value. The
        // undetermined case raises nothing, as there is no answer yet.
        if (Stage* stage = appStage(app_))
            stage->dispatch(Permissions::NotificationsResponseSend);
        break;
    case PushService::Authorisation::Denied:
        // "na" as the token is what makes sendDeviceRequest() build the not-authorised
        // registration.
        sendDeviceRequest(QStringLiteral("na"), QStringLiteral("na"));
        authorised(false);
        if (Stage* stage = appStage(app_))
            stage->dispatch(Permissions::NotificationsResponseSend);
        break;
    default:
        break;
    }
}

void AppNotifications::registerPush()
{
    PushService* push = app_.platform().push.get();
    if (!push)
        return;
    // checkAuthorisation() can come here more than once; the listeners are added the first time
    // only, while registerDevice() runs on each call. They are in place before it, so its
    // registration event finds them.
    if (pushListeners_.empty()) {
        const auto delivered = [this](Event& e) {
            onPush(e.field(QStringLiteral("payload")).toString(), e.field(QStringLiteral("appState")).toString());
        };
        pushListeners_.push_back(push->addListener(QStringLiteral("received"), delivered, alive_));
        pushListeners_.push_back(push->addListener(QStringLiteral("opened"), delivered, alive_));
        pushListeners_.push_back(
            push->addListener(QStringLiteral("registration"), [this](Event& e) { onRegistration(e); }, alive_));
    }
    push->registerDevice();
}

void AppNotifications::onRegistration(const Event& event)
{
    // In progress, changed, failed and error change nothing; only the first success counts.
    if (registered_ || event.field(QStringLiteral("state")).toString() != QLatin1String("registered"))
        return;
    registered_ = true;
    const QString playerId = event.field(QStringLiteral("playerId")).toString();
    const QString token = event.field(QStringLiteral("token")).toString();
    // Filled before sendDeviceRequest(), which hands this same Dev object to the request.
    if (Dev* dev = app_.get<Dev>()) {
        dev->playerId = playerId;
        dev->pushToken = token;
    }
    report(QStringLiteral("APP NOTIFICATIONS > Registered "));
    sendDeviceRequest(token, playerId);
    // Second chance for tags that were refused at set-up because canSendTags() was still false.
    flushTags();
}

void AppNotifications::sendDeviceRequest(const QString& token, const QString& serviceToken)
{
    const Dev* dev = app_.get<Dev>();
    const Defaults* defaults = app_.get<Defaults>();
    // The request is built from Dev, so without it nothing is sent; missing Defaults only leave
    // the user id and groups empty.
    if (!dev || !app_.platform().http)
        return;
    const QString userid = defaults ? defaults->userid : QString();
    const QString groups = defaults ? defaults->usergroups : QString();
    const DeviceRegistration registration = token == QLatin1String("na")
                                                ? DeviceRegistration::pushNotAuthorised(userid, groups)
                                                : DeviceRegistration::afterPushRegistration(token, serviceToken,
                                                                                            userid, groups);
    // The answer is not read.
    app_.platform().http->send(registration.request(app_.config(), *dev), [](const HttpResponse&) {});
}

void AppNotifications::onPush(const QString& payloadText, const QString& appState)
{
    // A payload may speak to the user by name: only its size is printed.
    report(QStringLiteral("APP NOTIFICATIONS > Received, ") + Redaction::length(payloadText) + QStringLiteral(" "));
    const std::optional<Record> payload = Record::parse(payloadText.toUtf8());
    // An unreadable payload leaves the previous record and the pending flag as they were.
    if (!payload) {
        report(QStringLiteral("APP NOTIFICATIONS > a payload that is not JSON, ignored "));
        return;
    }
    Record datas;
    const QJsonValue extra = payload->value(QStringLiteral("additionalData"));
    // The id decides how the push is shown: with one it opens the notification screen, without one
    // it becomes a toast. It is read only from an additionalData that is an object.
    datas.set(QStringLiteral("id"), extra.isObject() ? Loose::text(extra.toObject().value(QStringLiteral("id"))) : QString());
    datas.set(QStringLiteral("title"), payload->str(QStringLiteral("title")));
    datas.set(QStringLiteral("pushbody"), payload->str(QStringLiteral("body")));
    // Stored before the check below, so a push that can't be shown now is still there later. Only
    // one record is held: a newer push replaces an older one that is waiting.
    notificationDatas = datas;
    notificationPending = true;
    // All three must hold. A push tapped with the state "background" stays pending even if the app
    // is active by now and the main screen is loaded.
    if (!(appActive() && appState == QLatin1String("foreground") && mainLoaded()))
        return; // waits for the next foreground or home entry
    if (datas.str(QStringLiteral("id")).isEmpty()) {
        if (Effects* effects = app_.get<Effects>())
            effects->playSound(kNotification);
        const Conf* conf = app_.get<Conf>();
        // The toast gets twice the configured number: a toast_stop_time of 3 passes 6, and a
        // missing Conf passes 0.
        const int stopTime = conf ? Loose::integer(conf->Params.value(QStringLiteral("toast_stop_time"))) : 0;
        if (Messages* messages = app_.get<Messages>())
            messages->showToast(datas.str(QStringLiteral("title")) + QStringLiteral(" ") +
                                    datas.str(QStringLiteral("pushbody")),
                                2 * stopTime, true);
    } else {
        showNotificationPopup(datas);
    }
}

void AppNotifications::showNotificationPopup(const std::optional<Record>& record)
{
    // The pending flag keeps one push from opening twice, and a record without an id has no target
    // to open.
    if (!record || record->str(QStringLiteral("id")).isEmpty() || !notificationPending)
        return;
    NavigationPort* nav = app_.get<NavigationPort>();
    if (!nav)
        return;
    // Cleared before getScreen(), so a call that comes back here while the screen opens stops at
    // the check above.
    notificationPending = false;
    const QString title = record->str(QStringLiteral("title"));
    ScreenArguments args;
    args.screen.set(QStringLiteral("name"), title.isEmpty() ? QStringLiteral("notification") : title);
    const Conf* conf = app_.get<Conf>();
    args.screen.set(QStringLiteral("preset"),
                    conf ? conf->Params.value(QStringLiteral("notification_preset")) : QJsonValue(QString()));
    args.screen.set(QStringLiteral("targetView"), QStringLiteral("notification"));
    args.screen.set(QStringLiteral("targetViewId"), record->str(QStringLiteral("id")));
    args.elements = QJsonArray();
    // Read before getScreen(), so the choice between sound and vibration reflects the moment the
    // popup was asked for.
    const bool active = appActive();
    nav->getScreen(args, false, false, {}, PushMarker);
    if (Effects* effects = app_.get<Effects>()) {
        if (active)
            effects->playSound(kNotification);
        else
            effects->playVibration(kNotification);
    }
}

void AppNotifications::pushScreenEntered()
{
    notificationPending = false;
}

void AppNotifications::pushScreenLeft()
{
    // The flag is up again, but with the record gone showNotificationPopup(notificationDatas) has
    // nothing to open until another push fills it.
    notificationPending = true;
    notificationDatas.reset();
}

void AppNotifications::pushItemBack()
{
    // The record isn't touched here, so what can be shown again is whatever notificationDatas
    // still holds.
    notificationPending = true;
}

// ------------------------------------------------------------------ tags

void AppNotifications::sendTag(const QString& tag, const QString& value)
{
    if (tag.isEmpty() || value.isEmpty())
        return;
    PushService* push = app_.platform().push.get();
    if (pushReady_ && push && push->canSendTags()) {
        push->sendTag(tag, value);
        // An older value waiting under this tag must go too. If "en" was queued and "de" is sent
        // directly, a later flush would otherwise send "en" over it.
        pendingTags_.remove(tag);
    } else {
        pendingTags_.insert(tag, value);
    }
}

void AppNotifications::flushTags()
{
    // Iterates over a copy because sendTag() removes from or inserts into pendingTags_ while the
    // loop runs. Tags the service still can't take simply end up queued again.
    const QHash<QString, QString> tags = pendingTags_;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        sendTag(it.key(), it.value());
}

// ------------------------------------------------------------------ local notifications

void AppNotifications::setUpLocal()
{
    LocalNotifications* local = app_.platform().localNotifications.get();
    if (!local || !local->supported())
        return;
    const QString error = local->setUp(true, LocalChannelId, LocalChannelName);
    if (!error.isEmpty()) {
        report(QStringLiteral("APP NOTIFICATIONS > Error: ") + error + QStringLiteral(" "));
        return;
    }
    localListeners_.push_back(local->addListener(
        QStringLiteral("received"),
        [this](Event& e) {
            const std::optional<Record> payload =
                Record::parse(e.field(QStringLiteral("payload")).toString().toUtf8());
            if (!payload) {
                report(QStringLiteral("APP NOTIFICATIONS > a local payload that is not JSON, ignored "));
                return;
            }
            Record datas;
            // The whole payload is kept as one JSON text with no id beside it, so
            // showNotificationPopup() does not open a screen for this record. The pending flag is
            // left alone.
            datas.set(QStringLiteral("payload"), payload->json());
            notificationDatas = datas;
        },
        alive_));
}

void AppNotifications::localNotification(const QString& title, const QString& body, int delayMs, int id,
                                         const QString& largeIcon)
{
    LocalNotifications* local = app_.platform().localNotifications.get();
    if (!local || !local->supported())
        return;
    LocalNotification n;
    n.id = id;
    n.title = title;
    n.body = body;
    n.delayMs = delayMs;
    n.smallIcon = param(QStringLiteral("pn_defaultandroidicon"));
    n.iconColour = param(QStringLiteral("pn_defaultandroidiconbkg"));
    n.largeIcon = largeIcon;
    // An id of 7 gives {"id":7}, an object as the "received" listener above expects to parse.
    n.payload = QJsonDocument(QJsonObject{{QStringLiteral("id"), id}}).toJson(QJsonDocument::Compact);
    if (!largeIcon.isEmpty())
        report(QStringLiteral("APP NOTIFICATIONS > Large icon: ") + largeIcon + QStringLiteral(" "));
    local->post(n);
}
