#pragma once

#include "Startup/AppConfig.h"
#include "Startup/Helper.h"
#include "runtime/Events.h"
#include "runtime/Json.h"
#include "platform/KeyValueStore.h"

#include <QJsonObject>
#include <QString>

class Initialize;

// Keys of the preference store.
namespace StoreKeys {
inline constexpr QLatin1String VERSION{"version"};
inline constexpr QLatin1String FIRST_RUN{"firstRun"};
inline constexpr QLatin1String INSTALLED{"installed"};
inline constexpr QLatin1String GEO_ENABLED{"geoEnabled"};
inline constexpr QLatin1String MESSAGE_ENABLED{"messageEnabled"};
inline constexpr QLatin1String VIBRATION_ENABLED{"vibrationEnabled"};
inline constexpr QLatin1String AUDIO_ENABLED{"audioEnabled"};
inline constexpr QLatin1String KEEP_ME_LOGGED{"keepMeLogged"};
inline constexpr QLatin1String USERID{"userid"};
inline constexpr QLatin1String EMAIL{"email"};
inline constexpr QLatin1String PASSWORD{"password"}; // secure store only
inline constexpr QLatin1String WEBTOKEN{"webtoken"}; // secure store only
inline constexpr QLatin1String USERBARCODE{"userbarcode"};
inline constexpr QLatin1String BARCODE_BTN_LABEL{"barcodeBtnLabel"};
inline constexpr QLatin1String ACTIVE_FAVORITES{"activeFavorites"};
inline constexpr QLatin1String ACTIVE_NOTIFICATIONS{"activeNotifications"};
inline constexpr QLatin1String READ_NOTIFICATIONS{"readNotifications"};
inline constexpr QLatin1String LOCKED_TUTORIALS{"lockedTutorials"};
inline constexpr QLatin1String CONFIG{"config"}; // earlier builds kept the raw configuration here
} // namespace StoreKeys

// The user's settings and user state, restored from the device's stores at start.
// Settings and maps live in the preference store; the password and the web token
// only in the secure store, as plain text (the keyring protects them; the text
// cipher would lose accented letters). Values that are missing, of the wrong type
// or not valid JSON read as their defaults and stay as they are in the store.
class Defaults {
public:
    static inline const QString INIT_COMPLETED = QStringLiteral("Defaults_init_completed");

    // The app's service, on the app's stores.
    explicit Defaults(Initialize& app);
    // The logic alone, on the given stores.
    Defaults(KeyValueStore& store, SecureStore& secrets, const Helper& helper, DebugFn debug = {});

    bool firstLaunch = false; // first run after installation
    bool update = false;      // first run of a new version over an installed one
    bool geoEnabled = true;
    bool messageEnabled = true;
    bool vibrationEnabled = true;
    bool audioEnabled = true;
    bool keepMeLogged = false;
    QString userid;   // "" for none
    QString email;
    QString password; // plain; never logged, traced or shown
    QString webtoken; // never logged, traced or shown
    QString userbarcode;
    QString barcodeBtnLabel;
    // The user's groups, comma-joined. Empty until the configuration gives its
    // default (defaultUsergroups) or the user check replaces it.
    QString usergroups;
    bool userLogged = false;
    QString gdprStatus; // "accepted", "declined", "expired" or ""
    bool gdprEnabled = false;
    QString authorisationStatus;
    QJsonObject activeFavorites;
    QJsonObject activeNotifications;
    QJsonObject readNotifications;
    QJsonObject lockedTutorials;
    static constexpr bool reloadConfig = true;

    // Whether requests carry the user id (`u`): a logged-in user that has one.
    bool sendsUserId() const { return userLogged && !userid.isEmpty() && userid != QLatin1String("null"); }

    // The start-up step: restore(), then "Defaults_init_completed" on the root.
    void init();

    // Detects a first run or an update, writes or reads the stored values and, when
    // the user did not ask to stay logged in, forgets the user.
    void restore();

    // The configuration's public and guest groups, comma-joined (an absent one left out).
    static QString defaultUsergroups(const Record& users);

    // Each sets the field, writes its key and saves the store.
    void storeUserid(const QString& value);
    void storeEmail(const QString& value);
    void storePassword(const QString& plain);
    void storeWebtoken(const QString& value);
    void storeUserbarcode(const QString& value);
    void storeBarcodeBtnLabel(const QString& value);
    void storeKeepMeLogged(bool value);
    enum class Switch { Geo, Message, Vibration, Audio };
    void storeSwitch(Switch which, bool value);
    enum class Map { ActiveFavorites, ActiveNotifications, ReadNotifications, LockedTutorials };
    // Writes the field's current content.
    void storeMap(Map which);
    // The raw configuration answer, kept in a file of its own beside the settings
    // (CONFIG_DOCUMENT), written only when it changed; never read back.
    void storeConfig(const QByteArray& raw);
    static inline const QString CONFIG_DOCUMENT = QStringLiteral("config.json");

    // Empties the stored user: id, e-mail, password, web token, barcode and its label.
    void forgetUser();

    // The tracking authorisation (iOS): reads the platform's status into the consent
    // state, asks the user when it isn't decided yet and, on an answer, sends the
    // consent update and a new user check. Does nothing without the service (Android).
    void checkIdfa();

private:
    void firstRunSequence();
    void readStored();
    void moveLegacySecrets();
    void save();
    void writeSecret(const QString& key, const QString& value);
    void storeText(QString& field, QLatin1String key, const QString& value);
    QJsonObject readMap(const QString& key) const;
    bool readFlag(const QString& key, bool fallback) const;
    QString readText(const QString& key) const;
    QJsonObject& mapField(Map which);
    static QString mapKey(Map which);
    void debug(const QString& text) const;

    void applyAuthorisation(int status, bool answered);

    // While one lives, saves are held and made once when the last one goes.
    class OneSave {
    public:
        explicit OneSave(Defaults& d);
        ~OneSave();
        OneSave(const OneSave&) = delete;
        OneSave& operator=(const OneSave&) = delete;

    private:
        Defaults& d_;
    };
    int holdSaves_ = 0;
    bool savePending_ = false;

    ListenerId authorisationListener_ = 0;
    KeyValueStore& store_;
    SecureStore& secrets_;
    const Helper& helper_;
    DebugFn debug_;
    Initialize* app_ = nullptr;
};
