/*
 * Restores the user's settings and user state at start and writes later changes back to the
 * device's two stores. restore() decides between a first run, an update and a plain start, fills
 * the fields either from fixed defaults or from the stores, and last drops the user unless
 * keepMeLogged is set. The setters change the field in memory first, then its store; writes to the
 * preference store end in save(), which a living OneSave turns into a single later write. Without
 * an Initialize the storage logic still works, but init() raises no event and checkIdfa() returns
 * at once.
 */
#include "Startup/Defaults.h"

#include "Initialize.h"
#include "Startup/App.h"
#include "Startup/Datas.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {
// Parses as an empty object, so readMap() accepts it at the next start; an empty string would fail
// to parse and be reported.
const QString kEmptyMap = QStringLiteral("{}");
} // namespace

Defaults::Defaults(KeyValueStore& store, SecureStore& secrets, const Helper& helper, DebugFn debug)
    : store_(store), secrets_(secrets), helper_(helper), debug_(std::move(debug))
{
}

// The stores are dereferenced here and kept as references, and the debug function captures the app
// by reference: platform store and secrets must already exist, and the app must outlive this
// object.
Defaults::Defaults(Initialize& app)
    : Defaults(*app.platform().store, *app.platform().secrets, app.helper(),
               [&app](const QString& channel, const QString& text) { app.debug(channel, text); })
{
    // Set in the body because a delegating constructor can't also initialise members.
    app_ = &app;
}

void Defaults::init()
{
    // Comes before the event, so that whoever reacts to it finds the fields filled.
    restore();
    if (app_)
        app_->dispatch(INIT_COMPLETED);
}

void Defaults::debug(const QString& text) const
{
    if (debug_)
        debug_(QStringLiteral("application"), text);
}

void Defaults::save()
{
    // Only notes that a write is wanted; the last OneSave to go makes it.
    if (holdSaves_ > 0) {
        savePending_ = true;
        return;
    }
    // Cleared before the write, so a failed save is reported but not repeated until something
    // calls save() again.
    savePending_ = false;
    if (!store_.save())
        debug(QStringLiteral("settings: the store could not be saved"));
}

Defaults::OneSave::OneSave(Defaults& d) : d_(d)
{
    // A count rather than a flag, because holds nest: restore() holds once, forgetUser() inside it
    // raises the count to 2 and brings it back to 1 without writing, and the end of restore()
    // brings it to 0 and writes once.
    ++d_.holdSaves_;
}

Defaults::OneSave::~OneSave()
{
    // The count drops before save() is called; otherwise save() would see the hold and only mark
    // itself pending again.
    if (--d_.holdSaves_ == 0 && d_.savePending_)
        d_.save();
}

// An empty secret is removed instead of stored, and readStored() turns an absent one back into "".
// These calls don't pass through save(), so a OneSave doesn't hold them.
void Defaults::writeSecret(const QString& key, const QString& value)
{
    if (value.isEmpty())
        secrets_.remove(key);
    else
        secrets_.write(key, value);
}

bool Defaults::readFlag(const QString& key, bool fallback) const
{
    const auto v = store_.boolean(key);
    // A missing key falls back silently; only a key that is present but gives no boolean is
    // reported.
    if (!v && store_.contains(key))
        debug(QStringLiteral("settings: \"%1\" is not a truth value, using its default").arg(key));
    return v.value_or(fallback);
}

QString Defaults::readText(const QString& key) const
{
    const auto v = store_.string(key);
    if (!v && store_.contains(key))
        debug(QStringLiteral("settings: \"%1\" is not a text, using \"\"").arg(key));
    return v.value_or(QString());
}

QJsonObject Defaults::readMap(const QString& key) const
{
    const auto text = store_.string(key);
    // Unlike the flags and texts, a missing map is reported too, since the first run writes all
    // four.
    if (!text) {
        debug(QStringLiteral("settings: \"%1\" is missing, starting empty").arg(key));
        return {};
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &err);
    // Both tests are needed: "[1]" parses without an error but is an array, not an object.
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        // Left in the store as it is; the next change of this map replaces it.
        debug(QStringLiteral("settings: \"%1\" is not a JSON object, starting empty").arg(key));
        return {};
    }
    return doc.object();
}

QString Defaults::defaultUsergroups(const Record& users)
{
    QStringList groups;
    for (const char* key : {"public_usergroup", "guest_usergroup"}) {
        const QString g = users.str(QString::fromLatin1(key)).trimmed();
        // Skipping empty groups avoids stray commas: "1" and " 9 " give "1,9", while "1" and a
        // blank give just "1".
        if (!g.isEmpty())
            groups << g;
    }
    return groups.join(QLatin1Char(','));
}

void Defaults::restore()
{
    using namespace StoreKeys;
    // Every step saves; together they are one write, all or nothing.
    const OneSave once(*this);
    const QString version = AppConfig::appVersion();
    // Must come before readStored(), which looks for the password and web token in the secure
    // store only.
    moveLegacySecrets();
    // Earlier builds kept the raw configuration among the settings, rewritten by every
    // save: it has a file of its own now.
    store_.remove(CONFIG);

    // A present but unreadable "installed" was still written by an installed app:
    // taking it for a first run would reset everything the user stored.
    const bool installed = store_.boolean(INSTALLED).value_or(store_.contains(INSTALLED));
    bool firstRun = false;
    update = false;
    // An equal version is a plain start, whatever "installed" says. With "1.0" stored and "1.1"
    // running, an installed app counts as updated; with neither a matching version nor
    // "installed", it is a first run.
    if (store_.string(VERSION) == version) {
        store_.setBool(FIRST_RUN, false);
    } else if (installed) {
        update = true;
        store_.setBool(FIRST_RUN, false);
        store_.setBool(INSTALLED, true);
        store_.setString(VERSION, version);
    } else {
        firstRun = true;
        store_.setBool(FIRST_RUN, true);
        store_.setString(VERSION, version);
    }
    save();

    // An update takes the reading branch as well, so the user's stored values survive it.
    if (firstRun)
        firstRunSequence();
    else
        readStored();

    // Has to follow the branch above, which is what gives keepMeLogged its value.
    if (!keepMeLogged)
        forgetUser();
}

void Defaults::firstRunSequence()
{
    using namespace StoreKeys;
    store_.setBool(FIRST_RUN, false);
    // Tells the rest of this run that it is the first; the next start decides by the stored
    // version and "installed", both set by now.
    firstLaunch = true;
    for (const QLatin1String key : {GEO_ENABLED, MESSAGE_ENABLED, VIBRATION_ENABLED, AUDIO_ENABLED})
        store_.setBool(key, true);
    store_.setBool(KEEP_ME_LOGGED, false);
    store_.setBool(INSTALLED, true);
    for (const QLatin1String key : {USERID, EMAIL, USERBARCODE, BARCODE_BTN_LABEL})
        store_.setString(key, QString());
    // moveLegacySecrets() may have just put secrets here, and a first run must begin without them.
    secrets_.remove(PASSWORD);
    secrets_.remove(WEBTOKEN);
    for (const QLatin1String key : {ACTIVE_FAVORITES, ACTIVE_NOTIFICATIONS, READ_NOTIFICATIONS, LOCKED_TUTORIALS})
        store_.setString(key, kEmptyMap);

    // readStored() is not run on this path, so the fields are set by hand. They must agree with
    // the values written above, or this run and the next would differ.
    geoEnabled = messageEnabled = vibrationEnabled = audioEnabled = true;
    gdprEnabled = false;
    keepMeLogged = false;
    gdprStatus.clear();
    userid.clear();
    usergroups.clear(); // the default comes with the configuration
    userLogged = false;
    webtoken.clear();
    email.clear();
    password.clear();
    userbarcode.clear();
    barcodeBtnLabel.clear();
    activeFavorites = activeNotifications = readNotifications = lockedTutorials = QJsonObject();
    save();
}

void Defaults::readStored()
{
    using namespace StoreKeys;
    firstLaunch = false;
    // The fallbacks repeat the values of firstRunSequence(), so a lost key acts like a fresh
    // install.
    geoEnabled = readFlag(GEO_ENABLED, true);
    messageEnabled = readFlag(MESSAGE_ENABLED, true);
    vibrationEnabled = readFlag(VIBRATION_ENABLED, true);
    audioEnabled = readFlag(AUDIO_ENABLED, true);
    keepMeLogged = readFlag(KEEP_ME_LOGGED, false);
    userid = readText(USERID);
    email = readText(EMAIL);
    password = secrets_.read(PASSWORD).value_or(QString());
    webtoken = secrets_.read(WEBTOKEN).value_or(QString());
    // The barcode and its label don't last beyond a run: they are blanked in store and field even
    // when the user stays logged in.
    store_.setString(USERBARCODE, QString());
    store_.setString(BARCODE_BTN_LABEL, QString());
    userbarcode.clear();
    barcodeBtnLabel.clear();
    activeFavorites = readMap(ACTIVE_FAVORITES);
    activeNotifications = readMap(ACTIVE_NOTIFICATIONS);
    readNotifications = readMap(READ_NOTIFICATIONS);
    lockedTutorials = readMap(LOCKED_TUTORIALS);
    save();
}

void Defaults::moveLegacySecrets()
{
    using namespace StoreKeys;
    // Earlier installs kept the password (ciphered) and the web token in the settings
    // file; they belong in the secure store.
    bool moved = false;
    const auto move = [&](QLatin1String key, const auto& plain) {
        if (!store_.contains(key))
            return;
        const QString kept = store_.string(key).value_or(QString());
        // A secret already in the secure store wins over the old copy. A value that isn't a text
        // counts as empty and is not carried over.
        if (!kept.isEmpty() && !secrets_.read(key))
            secrets_.write(key, plain(kept));
        // Removed whether or not it was copied, so the settings file keeps no secret and the next
        // start finds nothing to move.
        store_.remove(key);
        moved = true;
    };
    move(PASSWORD, [&](const QString& ciphered) { return helper_.decrypt(ciphered); });
    move(WEBTOKEN, [](const QString& token) { return token; });
    if (moved)
        save();
}

void Defaults::forgetUser()
{
    // Four of the six setters below save; the hold makes that one write.
    const OneSave once(*this);
    storeUserid(QString());
    storeEmail(QString());
    storePassword(QString());
    storeWebtoken(QString());
    storeUserbarcode(QString());
    storeBarcodeBtnLabel(QString());
}

void Defaults::storeText(QString& field, QLatin1String key, const QString& value)
{
    field = value;
    store_.setString(key, value);
    save();
}

void Defaults::storeUserid(const QString& value)
{
    storeText(userid, StoreKeys::USERID, value);
}

void Defaults::storeEmail(const QString& value)
{
    storeText(email, StoreKeys::EMAIL, value);
}

// No save() here or in storeWebtoken(), as the preference store isn't touched.
void Defaults::storePassword(const QString& plain)
{
    password = plain;
    writeSecret(StoreKeys::PASSWORD, plain);
}

void Defaults::storeWebtoken(const QString& value)
{
    webtoken = value;
    writeSecret(StoreKeys::WEBTOKEN, value);
}

void Defaults::storeUserbarcode(const QString& value)
{
    storeText(userbarcode, StoreKeys::USERBARCODE, value);
}

void Defaults::storeBarcodeBtnLabel(const QString& value)
{
    storeText(barcodeBtnLabel, StoreKeys::BARCODE_BTN_LABEL, value);
}

void Defaults::storeKeepMeLogged(bool value)
{
    keepMeLogged = value;
    store_.setBool(StoreKeys::KEEP_ME_LOGGED, value);
    save();
}

void Defaults::storeSwitch(Switch which, bool value)
{
    // Geo relies on this starting value and sets no key below. A new switch must set its own, or
    // it would be written under the Geo key.
    QLatin1String key = StoreKeys::GEO_ENABLED;
    switch (which) {
    case Switch::Geo:
        geoEnabled = value;
        break;
    case Switch::Message:
        messageEnabled = value;
        key = StoreKeys::MESSAGE_ENABLED;
        break;
    case Switch::Vibration:
        vibrationEnabled = value;
        key = StoreKeys::VIBRATION_ENABLED;
        break;
    case Switch::Audio:
        audioEnabled = value;
        key = StoreKeys::AUDIO_ENABLED;
        break;
    }
    store_.setBool(key, value);
    save();
}

// Must pair each Map with the same map as mapKey(); a mismatch would save one map under another's
// key. ActiveFavorites leaves the switch, so the last return also serves as the path for any other
// value.
QJsonObject& Defaults::mapField(Map which)
{
    switch (which) {
    case Map::ActiveNotifications:
        return activeNotifications;
    case Map::ReadNotifications:
        return readNotifications;
    case Map::LockedTutorials:
        return lockedTutorials;
    case Map::ActiveFavorites:
        break;
    }
    return activeFavorites;
}

QString Defaults::mapKey(Map which)
{
    switch (which) {
    case Map::ActiveNotifications:
        return StoreKeys::ACTIVE_NOTIFICATIONS;
    case Map::ReadNotifications:
        return StoreKeys::READ_NOTIFICATIONS;
    case Map::LockedTutorials:
        return StoreKeys::LOCKED_TUTORIALS;
    case Map::ActiveFavorites:
        break;
    }
    return StoreKeys::ACTIVE_FAVORITES;
}

void Defaults::storeMap(Map which)
{
    // The caller changes the public field first and then calls this, which writes the whole map as
    // JSON text for readMap() to parse.
    store_.setString(mapKey(which), QString::fromUtf8(QJsonDocument(mapField(which)).toJson(QJsonDocument::Compact)));
    save();
}

void Defaults::storeConfig(const QByteArray& raw)
{
    // Goes to a document of its own, so neither save() nor a OneSave takes part.
    if (!store_.writeDocument(CONFIG_DOCUMENT, raw))
        debug(QStringLiteral("the configuration could not be kept on disk"));
}

void Defaults::checkIdfa()
{
    if (!app_)
        return;
    TrackingAuthorisation* tracking = app_->platform().tracking.get();
    if (!tracking || !tracking->available())
        return;
    const auto status = tracking->status();
    authorisationStatus = TrackingAuthorisation::statusName(status);
    // Already decided in the past: the consent is applied, but passing false keeps a consent
    // update from being sent at each start.
    if (status != TrackingAuthorisation::Status::NotDetermined) {
        applyAuthorisation(static_cast<int>(status), false);
        return;
    }
    gdprEnabled = false;
    gdprStatus.clear();
    // A non-zero id means a listener is already waiting, so repeated calls add no second one,
    // though each still makes the request below.
    if (authorisationListener_ == 0) {
        // One answer is enough; the listener goes with it.
        authorisationListener_ = tracking->once(TrackingAuthorisation::Changed, [this, tracking](Event&) {
            // Reset so that a later checkIdfa() can listen again.
            authorisationListener_ = 0;
            authorisationStatus = TrackingAuthorisation::statusName(tracking->status());
            applyAuthorisation(static_cast<int>(tracking->status()), true);
        }, app_->weak<Defaults>());
    }
    // Requested only after the listener is in place, so that an answer raised during the call
    // isn't missed.
    tracking->request();
}

void Defaults::applyAuthorisation(int status, bool answered)
{
    using S = TrackingAuthorisation::Status;
    const auto s = static_cast<S>(status);
    // Any other status, such as NotDetermined, is no decision and leaves the consent untouched.
    if (s != S::Authorised && s != S::Denied && s != S::Restricted)
        return;
    const QString consent = s == S::Authorised ? QStringLiteral("accepted") : QStringLiteral("declined");
    // Datas takes the consent when it exists; before that, the fields here hold it.
    if (Datas* datas = app_->get<Datas>()) {
        datas->setConsent(consent);
        if (answered)
            datas->updateGdprConsent();
    } else {
        gdprStatus = consent;
        gdprEnabled = s == S::Authorised;
    }
    // Comes last, so that the user check starts with the new consent in place.
    if (App* application = app_->get<App>())
        application->userCheck(false);
}
