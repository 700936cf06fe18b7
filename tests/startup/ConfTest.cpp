/*
 * Tests Conf by itself, without a clock or network: first the three requests it builds, then what
 * apply() makes of the answers passed in as bytes. A call to apply() either takes over the
 * configuration, language and style sheet and passes the label, user groups and raw document on to
 * Defaults, or returns false with a reason and changes nothing. Oddities that do not prevent
 * loading go to a debug callback. The fixture collects those messages, so a test can ask for
 * silence or for a certain warning.
 */
#include "Startup/Conf.h"

#include <gtest/gtest.h>

namespace {

// A complete configuration that must load without a debug message, so the home preset "10" is
// among the presets. The "createdOn" value is there to be overwritten.
const QByteArray kConfig = R"({
  "views": {"screen": "1", "itemlist": "2"},
  "users": {"public_usergroup": "1", "guest_usergroup": "9"},
  "params": {"tap_time": "250", "default_preset": "10", "default_indent": "10", "screen_cache": "5",
             "splash_button_label": "La mia carta", "createdOn": "1999", "app_debug": "application"},
  "home": {"name": "Home||Benvenuti", "preset": "10"},
  "presets": {"10": {"id": "10", "name": "home", "headerbar_type": "main_left"},
              "11": {"id": "11", "name": "news", "headerbar_type": "sub"}},
  "extrafields": {"12": {"name": "Indirizzo"}, "13": {"name": "Orari"}},
  "directEf": [4, 5]
})";
const QByteArray kLanguage = R"({"OK": "OK", "CANCEL": "Annulla", "FAVORITE_ADDED": "Aggiunto ai preferiti"})";
const QByteArray kCss = "body { color: #333333; }\nh1 { font-size: 22px; }\n";

// The order of the members matters: they are built from top to bottom, and the later ones are
// given references to the earlier ones.
struct Fixture {
    AppConfig config;
    Helper helper{config};
    MemoryKeyValueStore store;
    MemorySecureStore secrets;
    QStringList debug;
    Defaults defaults{store, secrets, helper};
    Conf conf{[this](const QString&, const QString& text) { debug << text; }};

    // Restores from empty stores, so a test begins with the settings of an application that has
    // saved nothing.
    Fixture() { defaults.restore(); }
};

// Compares the requests as sequences, so the order of the variables counts. The version is not set
// here and comes from the defaults of AppConfig.
TEST(ConfTest, RequestsCarryTheirVariablesInOrder)
{
    AppConfig config;
    config.DOMAIN_ROOT = QStringLiteral("http://127.0.0.1:8123/");
    config.OPERATING_SYSTEM = QStringLiteral("Android");
    const FormVars expected = {{"appkey", config.APP_KEY}, {"option", "com_vennot"}, {"os", "Android"},
                               {"view", "config"}, {"version", "4.0.105"}};
    const HttpRequest c = Conf::configRequest(config);
    EXPECT_EQ(c.method, HttpRequest::Method::Post);
    EXPECT_EQ(c.url, QUrl(QStringLiteral("http://127.0.0.1:8123/index.php")));
    EXPECT_EQ(c.vars, expected);

    FormVars lang = expected;
    // Index 3 is the "view" pair, the only one in which the two requests differ.
    lang[3].second = QStringLiteral("language");
    const HttpRequest l = Conf::languageRequest(config);
    EXPECT_EQ(l.method, HttpRequest::Method::Get);
    EXPECT_EQ(l.vars, lang);
    // A GET request has no body, so its variables have to appear in the query of the address that
    // is really sent.
    EXPECT_EQ(l.wireUrl().path(), QStringLiteral("/index.php"));
    EXPECT_TRUE(l.wireUrl().query().contains(QLatin1String("view=language")));

    const HttpRequest s = Conf::styleSheetRequest(config);
    EXPECT_EQ(s.method, HttpRequest::Method::Get);
    EXPECT_EQ(s.url, QUrl(QStringLiteral("http://127.0.0.1:8123/components/com_vennot/assets/css/app_text.css")));
    // The style sheet is a static file, and the application key is not sent along for it.
    EXPECT_TRUE(s.vars.isEmpty());
}

// Passes three good answers and checks both Conf itself and what it hands on to Defaults and the
// store.
TEST(ConfTest, ValidAnswersFillEverythingAtOnce)
{
    Fixture fx;
    QString why;
    ASSERT_TRUE(fx.conf.apply(kConfig, kLanguage, kCss, 1718000000123, fx.defaults, &why)) << why.toStdString();
    const Conf& c = fx.conf;
    EXPECT_TRUE(c.confLoaded);
    EXPECT_EQ(c.Params.str(QStringLiteral("tap_time")), QStringLiteral("250"));
    EXPECT_EQ(c.Params.str(QStringLiteral("createdOn")), QStringLiteral("1718000000123")); // the server's is replaced
    EXPECT_EQ(c.preset(QStringLiteral("11")).str(QStringLiteral("headerbar_type")), QStringLiteral("sub"));
    // An unknown id gives an empty record, so callers can read from it without checking first.
    EXPECT_TRUE(c.preset(QStringLiteral("404")).isEmpty());
    EXPECT_EQ(c.HomeScreenParams.str(QStringLiteral("name")), QStringLiteral("Home||Benvenuti"));
    EXPECT_EQ(c.HomeScreenParams.str(QStringLiteral("preset")), QStringLiteral("10"));
    EXPECT_EQ(c.Extrafields.record(QStringLiteral("12")).str(QStringLiteral("name")), QStringLiteral("Indirizzo"));
    EXPECT_EQ(c.Users.str(QStringLiteral("guest_usergroup")), QStringLiteral("9"));
    EXPECT_TRUE(c.Views.isObject());
    EXPECT_TRUE(c.DirectExtrafields.isArray());
    EXPECT_EQ(c.Language.str(QStringLiteral("CANCEL")), QStringLiteral("Annulla"));
    EXPECT_FALSE(c.Language.contains(QStringLiteral("UPDATE_NOW"))); // not sent: no value
    EXPECT_EQ(c.mainStyleSheet, QString::fromUtf8(kCss));

    EXPECT_EQ(fx.defaults.barcodeBtnLabel, QStringLiteral("La mia carta"));
    // The label is written to the store as well as the member, so it is there at the next start.
    EXPECT_EQ(fx.store.string(StoreKeys::BARCODE_BTN_LABEL), QStringLiteral("La mia carta"));
    EXPECT_EQ(fx.store.document(Defaults::CONFIG_DOCUMENT), kConfig);
    EXPECT_FALSE(fx.store.contains(StoreKeys::CONFIG)) << "not among the settings, which every save rewrites";
    // The public group "1" and the guest group "9" joined by a comma, as no groups were set
    // before.
    EXPECT_EQ(fx.defaults.usergroups, QStringLiteral("1,9"));
    EXPECT_TRUE(fx.debug.isEmpty()) << fx.debug.join(QLatin1Char('\n')).toStdString();
}

// Gives apply() one fault at a time and checks that no part of the answers was taken over.
TEST(ConfTest, BrokenAnswersFailWithoutTouchingAnything)
{
    struct Case {
        const char* what;
        QByteArray config;
        QByteArray language;
    };
    // Most rows spoil a single member and leave the others usable, so the refusal can be traced to
    // it. In the last two the configuration is good and the language is not, which shows that both
    // are checked before anything is stored.
    const Case cases[] = {
        {"not JSON", "<html>500 Internal Server Error</html>", kLanguage},
        {"cut off", kConfig.left(kConfig.size() / 2), kLanguage},
        {"a list", "[1,2,3]", kLanguage},
        {"empty body", "", kLanguage},
        {"no params", R"({"home":{"name":"H","preset":"1"},"presets":{"1":{}}})", kLanguage},
        {"params a text", R"({"params":"x","home":{"name":"H","preset":"1"},"presets":{"1":{}}})", kLanguage},
        {"params null", R"({"params":null,"home":{"name":"H","preset":"1"},"presets":{"1":{}}})", kLanguage},
        {"no presets", R"({"params":{"a":"1"},"home":{"name":"H","preset":"1"}})", kLanguage},
        {"presets a list of values", R"({"params":{},"home":{"name":"H","preset":"1"},"presets":[1]})", kLanguage},
        {"no home", R"({"params":{"a":"1"},"presets":{"1":{}}})", kLanguage},
        {"home a text", R"({"params":{"a":"1"},"home":"Home","presets":{"1":{}}})", kLanguage},
        {"language not JSON", kConfig, "Fatal error"},
        {"language a list", kConfig, R"(["OK"])"},
    };
    for (const Case& c : cases) {
        Fixture fx;
        // A known label set beforehand tells "left alone" apart from "reset to empty" and from the
        // one in the full configuration.
        fx.defaults.storeBarcodeBtnLabel(QStringLiteral("prima"));
        QString why;
        EXPECT_FALSE(fx.conf.apply(c.config, c.language, kCss, 5, fx.defaults, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
        EXPECT_FALSE(fx.conf.confLoaded) << c.what;
        EXPECT_TRUE(fx.conf.Params.isEmpty() && fx.conf.Presets.isEmpty() && fx.conf.Language.isEmpty()) << c.what;
        EXPECT_TRUE(fx.conf.mainStyleSheet.isEmpty()) << c.what;
        EXPECT_FALSE(fx.store.document(Defaults::CONFIG_DOCUMENT)) << c.what;
        EXPECT_EQ(fx.defaults.barcodeBtnLabel, QStringLiteral("prima")) << c.what;
        EXPECT_TRUE(fx.defaults.usergroups.isEmpty()) << c.what;
    }
}

TEST(ConfTest, EmptyMembersAndAnEmptyHomeNameAreAWorkingConfiguration)
{
    // A working server may send these; refusing them would keep the user behind the
    // no-connection overlay for good.
    const char* const valid[] = {
        R"({"params":{},"presets":{},"home":{"name":"","preset":""}})",
        R"({"params":[],"presets":[],"home":{"name":"","preset":"1"}})",
        R"({"params":{"a":"1"},"presets":{"1":{}},"home":{"preset":"1"}})",
        R"({"params":{"a":"1"},"presets":{"1":{}},"home":{}})",
    };
    for (const char* config : valid) {
        Fixture fx;
        QString why;
        EXPECT_TRUE(fx.conf.apply(QByteArray(config), kLanguage, kCss, 5, fx.defaults, &why))
            << config << ": " << why.toStdString();
        EXPECT_TRUE(fx.conf.confLoaded) << config;
    }
}

// Reading a text gives a usable string in every case tried here, and a text that is null or
// missing also leaves a message naming its key.
TEST(ConfTest, MissingOrNullUserTextsReadEmptyWithADebugMessage)
{
    Fixture fx;
    ASSERT_TRUE(fx.conf.apply(kConfig, R"({"OK":"Va bene","LATER":null,"COUNT":3})", kCss, 5, fx.defaults));
    // Drops whatever apply() may have reported, so that the count below covers the lookups alone.
    fx.debug.clear();
    EXPECT_EQ(fx.conf.userText(QStringLiteral("OK")), QStringLiteral("Va bene"));
    // A number is turned into text and does not count as a fault.
    EXPECT_EQ(fx.conf.userText(QStringLiteral("COUNT")), QStringLiteral("3"));
    EXPECT_TRUE(fx.debug.isEmpty());
    EXPECT_EQ(fx.conf.userText(QStringLiteral("LATER")), QString());
    EXPECT_EQ(fx.conf.userText(QStringLiteral("FAVORITE_REMOVED")), QString());
    // Stops the test if the count is wrong, because the next lines index into the list.
    ASSERT_EQ(fx.debug.size(), 2);
    EXPECT_TRUE(fx.debug[0].contains(QLatin1String("\"LATER\" is null")));
    EXPECT_TRUE(fx.debug[1].contains(QLatin1String("\"FAVORITE_REMOVED\" is missing")));
}

// Faults in the less important members do not stop the load: the bad part reads as empty and a
// warning names it.
TEST(ConfTest, PartialAnswersLoadWithWarnings)
{
    Fixture fx;
    fx.defaults.storeBarcodeBtnLabel(QStringLiteral("prima"));
    fx.defaults.usergroups = QStringLiteral("1,4"); // already set by the user check
    // The home preset "77" is not among the presets, preset "11" is a text, and so is "users".
    // These three have to be reported; "views" is simply left out.
    const QByteArray partial = R"({"params":{"tap_time":"250","splash_button_label":""},
        "home":{"name":"Home","preset":"77"},"presets":{"10":{"id":"10"},"11":"junk"},
        "extrafields":[],"users":"none"})";
    QString why;
    // The language is an empty list and the style sheet has no bytes, and both are accepted.
    ASSERT_TRUE(fx.conf.apply(partial, "[]", QByteArray(), 9, fx.defaults, &why)) << why.toStdString();
    EXPECT_TRUE(fx.conf.confLoaded);
    EXPECT_TRUE(fx.conf.Extrafields.isEmpty());
    EXPECT_TRUE(fx.conf.Users.isEmpty());
    EXPECT_TRUE(fx.conf.Language.isEmpty());
    EXPECT_TRUE(fx.conf.Views.isUndefined());
    EXPECT_TRUE(fx.conf.preset(QStringLiteral("11")).isEmpty());
    EXPECT_EQ(fx.defaults.barcodeBtnLabel, QStringLiteral("prima")); // an empty label leaves it
    EXPECT_EQ(fx.defaults.usergroups, QStringLiteral("1,4"));
    // Joined into one text, so the checks depend neither on the order of the warnings nor on their
    // number.
    const QString all = fx.debug.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QLatin1String("\"users\""))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("preset \"11\""))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("\"77\""))) << all.toStdString();

    // Without users the groups stay empty rather than becoming ",".
    Fixture noUsers;
    ASSERT_TRUE(noUsers.conf.apply(R"({"params":{"a":"1"},"home":{"name":"H","preset":"1"},"presets":{"1":{}}})",
                                   kLanguage, kCss, 1, noUsers.defaults));
    EXPECT_TRUE(noUsers.defaults.usergroups.isEmpty());
}

} // namespace
