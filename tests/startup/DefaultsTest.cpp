/*
 * Checks how Defaults.restore() turns stored settings and secrets into the values the app starts
 * with. A test fills a Fixture's in-memory stores, restores, then compares the returned object
 * with what the stores hold afterwards. The stored version and the installed mark decide between a
 * reset, an update and an ordinary start; keepMeLogged then decides whether the user's login
 * survives. Settings and secrets live in separate stores, and the tests also pin how often the
 * settings are saved, since a restore makes many changes.
 */
#include "Startup/Defaults.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <optional>

namespace {

using namespace StoreKeys;

// Members are initialised in the order they are declared, so config has to stay above helper,
// which is built from it.
struct Fixture {
    AppConfig config;
    Helper helper{config};
    MemoryKeyValueStore store;
    MemorySecureStore secrets;
    QStringList debug;

    // Every call builds a new Defaults over the same two stores, so a second call acts as a
    // restart of the app. The lambda holds the fixture's address, so the returned object must not
    // be used after the fixture is gone. Only the text of a debug message is kept, not its first
    // argument.
    Defaults restore()
    {
        Defaults d(store, secrets, helper, [this](const QString&, const QString& text) { debug << text; });
        d.restore();
        return d;
    }

    // A user who stayed logged in, switched location off and locked a tutorial.
    void seedUser()
    {
        // VERSION and INSTALLED are left out on purpose of this seed: those two choose the kind of
        // start, so a test that needs them sets them itself.
        store.setBool(GEO_ENABLED, false);
        store.setBool(MESSAGE_ENABLED, true);
        store.setBool(VIBRATION_ENABLED, true);
        store.setBool(AUDIO_ENABLED, false);
        store.setBool(KEEP_ME_LOGGED, true);
        store.setString(USERID, QStringLiteral("77"));
        store.setString(EMAIL, QStringLiteral("giulia@example.it"));
        store.setString(USERBARCODE, QStringLiteral("2900000123456"));
        store.setString(BARCODE_BTN_LABEL, QStringLiteral("La mia carta"));
        store.setString(ACTIVE_FAVORITES, QStringLiteral(R"({"item_12":{"id":"12"}})"));
        store.setString(ACTIVE_NOTIFICATIONS, QStringLiteral(R"({"3":{"id":"3"}})"));
        store.setString(READ_NOTIFICATIONS, QStringLiteral(R"({"3":{"id":"3"}})"));
        store.setString(LOCKED_TUTORIALS, QStringLiteral(R"({"5":{"id":"5"}})"));
        secrets.write(PASSWORD, QStringLiteral("pàssword è"));
        secrets.write(WEBTOKEN, QStringLiteral("wt-abc"));
    }
};

TEST(DefaultsRestore, FirstRunAndUpdateTable)
{
    struct Case {
        const char* what;
        std::optional<QVariant> version;   // stored "version"
        std::optional<QVariant> installed; // stored "installed"
        bool firstLaunch;
        bool update;
    };
    // With the same version neither flag is set, even if installed is missing. With a missing or
    // different version, installed decides: missing or false gives a first launch, true gives an
    // update. So 3.9.88 with installed true is an update, and with false a first launch. A version
    // of the wrong type counts as different, and the text "1" in installed counts as installed.
    const Case cases[] = {
        {"fresh install", std::nullopt, std::nullopt, true, false},
        {"same version", QVariant(QStringLiteral("4.0.105")), QVariant(true), false, false},
        {"same version, installed never written", QVariant(QStringLiteral("4.0.105")), std::nullopt, false, false},
        {"new version over installed", QVariant(QStringLiteral("3.9.88")), QVariant(true), false, true},
        {"other version, installed never written", QVariant(QStringLiteral("3.9.88")), std::nullopt, true, false},
        {"other version, installed false", QVariant(QStringLiteral("3.9.88")), QVariant(false), true, false},
        {"version of the wrong type", QVariant(true), QVariant(true), false, true},
        {"installed of the wrong type", QVariant(QStringLiteral("3.9.88")), QVariant(QStringLiteral("1")), false, true},
    };
    for (const Case& c : cases) {
        Fixture fx;
        fx.seedUser();
        // The value goes in through raw() because the typed setters could not store a version that
        // is a truth value.
        if (c.version)
            fx.store.raw().insert(VERSION, *c.version);
        if (c.installed)
            fx.store.raw().insert(INSTALLED, *c.installed);
        const Defaults d = fx.restore();

        EXPECT_EQ(d.firstLaunch, c.firstLaunch) << c.what;
        EXPECT_EQ(d.update, c.update) << c.what;
        // The literal must follow AppConfig::appVersion(): after a version change the "same
        // version" rows would otherwise turn into updates or first launches.
        EXPECT_EQ(fx.store.string(VERSION), QStringLiteral("4.0.105")) << c.what;
        EXPECT_EQ(fx.store.boolean(FIRST_RUN), false) << c.what;
        EXPECT_GE(fx.store.saves(), 1) << c.what;
        // An ordinary start makes no promise about the mark, so the row where installed was never
        // written is not checked here.
        if (c.firstLaunch || c.update) {
            EXPECT_EQ(fx.store.boolean(INSTALLED), true) << c.what;
        }
        // The store's barcode and its label start empty at every start.
        EXPECT_EQ(fx.store.string(USERBARCODE), QString()) << c.what;
        EXPECT_EQ(fx.store.string(BARCODE_BTN_LABEL), QString()) << c.what;
        // Both were seeded with text, so empty values here show that the restore cleared them and
        // did not merely find nothing.
        EXPECT_TRUE(d.userbarcode.isEmpty() && d.barcodeBtnLabel.isEmpty()) << c.what;
        EXPECT_TRUE(d.usergroups.isEmpty() && !d.userLogged && !d.gdprEnabled && d.gdprStatus.isEmpty()) << c.what;

        if (c.firstLaunch) { // everything reset
            EXPECT_TRUE(d.geoEnabled && d.messageEnabled && d.vibrationEnabled && d.audioEnabled) << c.what;
            EXPECT_FALSE(d.keepMeLogged) << c.what;
            EXPECT_TRUE(d.userid.isEmpty() && d.email.isEmpty() && d.password.isEmpty() && d.webtoken.isEmpty());
            EXPECT_TRUE(d.lockedTutorials.isEmpty() && d.activeFavorites.isEmpty()) << c.what;
            EXPECT_EQ(fx.store.boolean(GEO_ENABLED), true) << c.what;
            EXPECT_EQ(fx.store.string(LOCKED_TUTORIALS), QStringLiteral("{}")) << c.what;
            EXPECT_EQ(fx.store.string(ACTIVE_FAVORITES), QStringLiteral("{}")) << c.what;
            // nullopt asks for the entry to be gone; an empty password left in the secure store
            // would fail.
            EXPECT_EQ(fx.secrets.read(PASSWORD), std::nullopt) << c.what;
        } else { // the stored state is kept
            // Location and audio are the two switches seeded against their default of true, so
            // they prove that stored values are read. Messages and vibration would be true after a
            // reset as well.
            EXPECT_FALSE(d.geoEnabled) << c.what;
            EXPECT_FALSE(d.audioEnabled) << c.what;
            EXPECT_TRUE(d.messageEnabled && d.vibrationEnabled) << c.what;
            EXPECT_TRUE(d.keepMeLogged) << c.what;
            EXPECT_EQ(d.userid, QStringLiteral("77")) << c.what;
            EXPECT_EQ(d.email, QStringLiteral("giulia@example.it")) << c.what;
            EXPECT_EQ(d.password, QStringLiteral("pàssword è")) << c.what; // accents survive
            EXPECT_EQ(d.webtoken, QStringLiteral("wt-abc")) << c.what;
            EXPECT_TRUE(d.activeFavorites.contains(QStringLiteral("item_12"))) << c.what;
            EXPECT_TRUE(d.activeNotifications.contains(QStringLiteral("3"))) << c.what;
            EXPECT_TRUE(d.readNotifications.contains(QStringLiteral("3"))) << c.what;
            EXPECT_TRUE(d.lockedTutorials.contains(QStringLiteral("5"))) << c.what;
        }
    }
}

TEST(DefaultsRestore, WithoutKeepMeLoggedTheUserIsForgotten)
{
    Fixture fx;
    fx.seedUser();
    fx.store.setBool(KEEP_ME_LOGGED, false);
    // The current version with installed true makes this an ordinary start, so a first-launch
    // reset cannot be what empties the login.
    fx.store.setString(VERSION, QStringLiteral("4.0.105"));
    fx.store.setBool(INSTALLED, true);
    const Defaults d = fx.restore();
    EXPECT_TRUE(d.userid.isEmpty() && d.email.isEmpty() && d.password.isEmpty() && d.webtoken.isEmpty());
    EXPECT_EQ(fx.store.string(USERID), QString());
    EXPECT_EQ(fx.store.string(EMAIL), QString());
    EXPECT_EQ(fx.secrets.read(PASSWORD), std::nullopt);
    EXPECT_EQ(fx.secrets.read(WEBTOKEN), std::nullopt);
    // Settings and maps are not the user's login: they stay.
    EXPECT_FALSE(d.geoEnabled);
    EXPECT_TRUE(d.lockedTutorials.contains(QStringLiteral("5")));
}

TEST(DefaultsRestore, BadValuesReadAsDefaultsAndStayStored)
{
    Fixture fx;
    fx.store.setString(VERSION, QStringLiteral("4.0.105"));
    fx.store.setBool(INSTALLED, true);
    // The text "false" is not converted: the value has the wrong type, so location falls back to
    // its default, true.
    fx.store.setString(GEO_ENABLED, QStringLiteral("false"));    // a text where a truth value belongs
    fx.store.setString(KEEP_ME_LOGGED, QStringLiteral("true"));  // reads false: the user is forgotten
    fx.store.setBool(USERID, true);                              // a truth value where a text belongs
    fx.store.setString(ACTIVE_FAVORITES, QStringLiteral("{\"item_12\":")); // cut off
    fx.store.setString(ACTIVE_NOTIFICATIONS, QStringLiteral("[1,2]"));     // not an object
    // readNotifications missing
    fx.store.setString(LOCKED_TUTORIALS, QStringLiteral(R"({"5":{"id":"5"}})"));
    const Defaults d = fx.restore();

    EXPECT_TRUE(d.geoEnabled);
    EXPECT_FALSE(d.keepMeLogged);
    EXPECT_TRUE(d.userid.isEmpty());
    EXPECT_TRUE(d.activeFavorites.isEmpty());
    EXPECT_TRUE(d.activeNotifications.isEmpty());
    EXPECT_TRUE(d.readNotifications.isEmpty());
    EXPECT_TRUE(d.lockedTutorials.contains(QStringLiteral("5"))); // a bad neighbour costs nothing
    // An unreadable map gives an empty one in memory, but the stored text is not overwritten by
    // the restore.
    EXPECT_EQ(fx.store.string(ACTIVE_FAVORITES), QStringLiteral("{\"item_12\":"));
    EXPECT_GE(fx.debug.size(), 4);
}

TEST(DefaultsRestore, LockSurvivesRestartAndSecretsStayOutOfSettings)
{
    Fixture fx;
    {
        // The inner scope ends this object before the second restore, so what comes back can only
        // have come through the stores.
        Defaults d = fx.restore(); // first run
        d.lockedTutorials.insert(QStringLiteral("9"), QJsonObject{{QStringLiteral("id"), QStringLiteral("9")}});
        // Inserting changes only the map in memory; storeMap is the step that writes it.
        d.storeMap(Defaults::Map::LockedTutorials);
        // Without this the second restore would forget the user, and the password and token checks
        // below would fail.
        d.storeKeepMeLogged(true);
        d.storePassword(QStringLiteral("caffè&latte+1"));
        d.storeWebtoken(QStringLiteral("tok"));
        d.storeSwitch(Defaults::Switch::Vibration, false);
    }
    for (const QString& key : fx.store.raw().keys())
        EXPECT_FALSE(fx.store.raw().value(key).toString().contains(QLatin1String("caffè"))) << key.toStdString();
    EXPECT_FALSE(fx.store.contains(PASSWORD));
    EXPECT_FALSE(fx.store.contains(WEBTOKEN));

    const Defaults again = fx.restore();
    // The first restore wrote the version and the installed mark, so this one is an ordinary
    // start.
    EXPECT_FALSE(again.firstLaunch);
    EXPECT_TRUE(again.lockedTutorials.contains(QStringLiteral("9")));
    EXPECT_FALSE(again.vibrationEnabled);
    EXPECT_EQ(again.password, QStringLiteral("caffè&latte+1"));
    EXPECT_EQ(again.webtoken, QStringLiteral("tok"));
}

TEST(DefaultsRestore, LegacySecretsMoveToTheSecureStore)
{
    Fixture fx;
    fx.seedUser();
    // The seed put both secrets in the secure store. They are removed so that the restored values
    // can only come from the old settings keys.
    fx.secrets.remove(PASSWORD);
    fx.secrets.remove(WEBTOKEN);
    fx.store.setString(VERSION, QStringLiteral("3.9.88"));
    fx.store.setBool(INSTALLED, true);
    // In the old settings the password is held enciphered and the token as plain text, so only the
    // password has to pass through decrypt.
    fx.store.setString(PASSWORD, fx.helper.encrypt(QStringLiteral("segreto")));
    fx.store.setString(WEBTOKEN, QStringLiteral("wt-old"));
    const Defaults d = fx.restore();
    EXPECT_TRUE(d.update);
    EXPECT_EQ(d.password, QStringLiteral("segreto"));
    EXPECT_EQ(d.webtoken, QStringLiteral("wt-old"));
    EXPECT_FALSE(fx.store.contains(PASSWORD));
    EXPECT_FALSE(fx.store.contains(WEBTOKEN));
}

TEST(DefaultsRestore, TheRestoreIsOneSave)
{
    // Forgetting a stored user changes six values; on disk that is one write.
    Fixture fx;
    fx.seedUser();
    fx.store.setString(VERSION, AppConfig::appVersion());
    fx.store.setBool(KEEP_ME_LOGGED, false);
    const Defaults d = fx.restore();
    EXPECT_EQ(d.userid, QString());
    EXPECT_EQ(fx.store.string(USERID), QString());
    // The count runs from the fixture's creation, so exactly 1 also shows that the seeding setters
    // don't save by themselves.
    EXPECT_EQ(fx.store.saves(), 1);
}

TEST(DefaultsRestore, TheConfigurationOfEarlierBuildsLeavesTheSettings)
{
    Fixture fx;
    fx.seedUser();
    fx.store.setString(VERSION, AppConfig::appVersion());
    fx.store.setString(CONFIG, QString(100000, QLatin1Char('x')));
    Defaults d = fx.restore();
    EXPECT_FALSE(fx.store.contains(CONFIG)) << "every save would write it again";
    d.storeConfig(R"({"params":{}})");
    // The second call carries the same bytes and must not write again, which is why the count
    // below stays at 1.
    d.storeConfig(R"({"params":{}})");
    EXPECT_EQ(fx.store.document(Defaults::CONFIG_DOCUMENT), QByteArray(R"({"params":{}})"));
    EXPECT_EQ(fx.store.documentWrites(), 1) << "written once per change";
}

TEST(DefaultsRestore, DefaultGroupsAndFailingSave)
{
    // The ids are joined with a comma whether they come as text or as a number. A missing one
    // leaves no stray comma, as the next two checks show.
    EXPECT_EQ(Defaults::defaultUsergroups(*Record::parse(R"({"public_usergroup":"1","guest_usergroup":9})")),
              QStringLiteral("1,9"));
    EXPECT_EQ(Defaults::defaultUsergroups(*Record::parse(R"({"public_usergroup":"1"})")), QStringLiteral("1"));
    EXPECT_EQ(Defaults::defaultUsergroups(Record()), QString());

    Fixture fx;
    // The store is empty, so this is a first launch that has values to save, and the failure must
    // be reported without stopping the restore.
    fx.store.setFailSaves(true);
    const Defaults d = fx.restore();
    EXPECT_TRUE(d.firstLaunch); // the run goes on with what it has in memory
    EXPECT_TRUE(fx.debug.contains(QStringLiteral("settings: the store could not be saved")));
}

} // namespace
