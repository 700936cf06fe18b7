/*
 * Drives the App service on a manual clock: the user check at start-up and its retries, login and
 * logout, the Android back key, and the moves between background and foreground. A test builds a
 * fresh app with the answer its server will give, creates the service, which sends the check at
 * once, then advances the clock so that the answer arrives. Results are read from what the fakes
 * recorded: requests, stored values, push tags, toasts and navigation calls. Answer rules and
 * prepared settings must be in place before the clock delivers the answer, and whatever a test
 * sets on the app is lost at the next build().
 */
#include "AppFixture.h"

#include "Startup/AlertContents.h"
#include "Startup/App.h"
#include "Startup/AppNotifications.h"
#include "Startup/Conn.h"
#include "Startup/Geo.h"

#include <gtest/gtest.h>

namespace {

using namespace StoreKeys;

// The guest's groups are the configuration's public group 1 and guest group 9. The barcode is
// empty rather than missing.
const QByteArray kLoggedOut = R"({"logged": false, "gdprConsent": "", "userid": "0", "userbarcode": "",
                                  "usergroups": "1,9", "status": "guest"})";
// The groups 1,3,4 differ from the default 1,9, so a test can tell that they came from the answer.
const QByteArray kLoggedIn = R"({"logged": true, "gdprConsent": "accepted", "userid": "55",
                                 "userbarcode": "8001234567890", "usergroups": "1,3,4", "status": "active"})";

// A user who asked to stay logged in.
void seedKeptLogin(MemoryKeyValueStore& store, MemorySecureStore& secrets)
{
    // The seed runs before the settings are restored, so the restore finds these values as an
    // earlier run would have left them.
    store.setString(VERSION, AppConfig::appVersion());
    store.setBool(INSTALLED, true);
    store.setBool(KEEP_ME_LOGGED, true);
    store.setString(USERID, QStringLiteral("55"));
    store.setString(EMAIL, QStringLiteral("giulia@example.it"));
    // The password holds characters that a form body must encode: a raw & would end the field and
    // a raw + would read as a space.
    secrets.write(PASSWORD, QStringLiteral("s3gr€to&+"));
    secrets.write(WEBTOKEN, QStringLiteral("wt-abc"));
}

// Holds the app under test together with what its hook and listener report. The debug lines and
// the userChecked count belong to the test, not to the fixture, so they outlive a build() and a
// test that builds several apps has to reset them in between.
struct AppTest : ::testing::Test {
    std::unique_ptr<AppFixture> fx;
    QStringList debug;
    int userChecked = 0;

    // Replaces the whole app; references into the previous one are dead afterwards. The answer
    // stays in force for later checks too, beneath the rules a test adds afterwards, because the
    // newest matching rule wins.
    void build(const std::function<void(MemoryKeyValueStore&, MemorySecureStore&)>& seed = {},
               const QByteArray& answer = kLoggedOut, const FakePlatformOptions& options = {})
    {
        fx = std::make_unique<AppFixture>(seed, options);
        fx->app.setDebugHook([this](const QString&, const QString& text) { debug << text; });
        fx->fake.http->onView(QStringLiteral("user"), QStringLiteral("check"), FakeAnswer::json(answer));
        // The answered start-up check is announced on the stage; counting the events shows a
        // missing announcement as well as a repeated one.
        fx->stage->addListener(App::UserChecked, [this](Event&) { ++userChecked; });
    }
    // The check is already recorded when this returns, but its answer waits for the next advance
    // of the clock.
    App& create() { return fx->app.create<App>(); }
    // Gives copies of the requests to the user view, the oldest first, whatever their task.
    std::vector<HttpRequest> checks() const { return fx->fake.http->requestsToView(QStringLiteral("user")); }
};

// Compares the complete field list of the first request, once for a guest and once for a kept
// login, then looks for the secrets in the debug lines.
TEST_F(AppTest, StartUpCheckSendsTheStoredUserInOrderAndKeepsThePasswordOutOfTheLogs)
{
    struct Case {
        const char* what;
        bool keptLogin;
        FormVars user; // userid .. password
        const char* waslogged;
    };
    const Case cases[] = {
        {"no stored login", false, {{"userid", ""}, {"webtoken", ""}, {"username", ""}, {"password", ""}}, "0"},
        {"kept login", true,
         {{"userid", "55"}, {"webtoken", "wt-abc"}, {"username", "giulia@example.it"}, {"password", "s3gr€to&+"}},
         "1"},
    };
    for (const Case& c : cases) {
        debug.clear();
        // Both branches need one type, hence the explicit empty std::function; the fixture skips
        // an empty seed.
        build(c.keptLogin ? seedKeptLogin : std::function<void(MemoryKeyValueStore&, MemorySecureStore&)>());
        create();
        EXPECT_FALSE(fx->fake.appState->backgroundExecution()) << c.what;
        ASSERT_EQ(checks().size(), 1u) << c.what;
        // A copy, because checks() returns a temporary vector and a reference into it would dangle
        // after this line.
        const HttpRequest r = checks().front();
        EXPECT_EQ(r.method, HttpRequest::Method::Post);
        EXPECT_EQ(r.url, QUrl(QStringLiteral("http://127.0.0.1:8080/index.php")));
        EXPECT_EQ(r.userAgent, QByteArray("vennot"));
        // The expected list is put together in the order of sending: app fields and device id, the
        // user's fields, then task and waslogged.
        FormVars expected{{"appkey", fx->app.config().APP_KEY}, {"option", "com_vennot"}, {"view", "user"},
                          {"id", fx->dev->deviceId}};
        expected += c.user;
        expected += FormVars{{"task", "check"}, {"waslogged", QString::fromLatin1(c.waslogged)}};
        EXPECT_EQ(r.vars, expected) << c.what;
        // The secret is percent-encoded on the wire, never raw.
        if (c.keptLogin) {
            // The € is the three UTF-8 bytes E2 82 AC, & becomes %26 and + becomes %2B, so
            // s3gr€to&+ gives s3gr%E2%82%ACto%26%2B.
            EXPECT_TRUE(r.wireBody().contains("password=s3gr%E2%82%ACto%26%2B")) << r.wireBody().constData();
        }
        fx->advance();
        EXPECT_EQ(userChecked, 1) << c.what;
        // Proves that the hook was recording, as the searches below would also pass on an empty
        // list.
        EXPECT_TRUE(debug.contains(QStringLiteral("User Check")));
        // The search uses the start of the password, which is the same in its encoded form, so a
        // logged request body would be caught too.
        for (const QString& line : debug) {
            EXPECT_FALSE(line.contains(QStringLiteral("s3gr"))) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("wt-abc"))) << line.toStdString();
        }
        userChecked = 0;
    }
}

// Covers what changes after start-up: where waslogged comes from, and which server addresses get
// the password and the token.
TEST_F(AppTest, LaterChecksSendTheLoggedStateAndSecretsOnlyToATrustedServer)
{
    build(seedKeptLogin, kLoggedIn);
    App& app = create();
    fx->advance();
    // The login is still kept and the answer has just marked the user as logged in. Clearing this
    // flag shows that a later check takes waslogged from it, not from the kept login that gave 1
    // at start-up.
    fx->defaults->userLogged = false;
    app.userCheck();
    EXPECT_EQ(checks().back().var(QStringLiteral("waslogged")), QStringLiteral("0"));
    fx->advance();
    EXPECT_EQ(userChecked, 1); // only the start-up check raises it

    // An address that is neither https nor loopback never gets the password or token.
    fx->app.config().DOMAIN_ROOT = QStringLiteral("http://example.com/");
    // The changed address takes effect without a new app, so it is looked up when a request is
    // built. The userid still goes out; the two secrets read as empty.
    const HttpRequest plain = app.userCheckRequest(false);
    EXPECT_EQ(plain.var(QStringLiteral("password")), QString());
    EXPECT_EQ(plain.var(QStringLiteral("webtoken")), QString());
    EXPECT_EQ(plain.var(QStringLiteral("userid")), QStringLiteral("55"));
    fx->app.config().DOMAIN_ROOT = QStringLiteral("https://app.selvor.it/");
    // With https the password is back, which shows that the plain request left the stored one
    // alone.
    EXPECT_EQ(app.userCheckRequest(false).var(QStringLiteral("password")), QStringLiteral("s3gr€to&+"));
}

TEST_F(AppTest, AnswersSetLoggedStateConsentUserBarcodeAndGroups)
{
    struct Case {
        QByteArray answer;
        bool logged;
        const char* status;
        bool enabled;
        const char* userid;
        const char* barcode;
        const char* label;
        const char* groups;
    };
    // The rows mix the forms a field may take: logged comes as true, "1" or 0, userid as text or
    // number. Consent is enabled by accepted alone: declined and expired are kept as status but
    // stay off, and maybe is not a known status and leaves it empty. The last row's empty groups
    // fall back to 1,9.
    const Case cases[] = {
        {kLoggedIn, true, "accepted", true, "55", "8001234567890", "La mia carta", "1,3,4"},
        {kLoggedOut, false, "", false, "0", "", "", "1,9"},
        {R"({"logged": "1", "gdprConsent": "declined", "userid": 56, "usergroups": "1,2", "status": "x"})", true,
         "declined", false, "56", "", "", "1,2"},
        {R"({"logged": 0, "gdprConsent": "expired", "userid": "", "usergroups": "1,9"})", false, "expired", false,
         "", "", "", "1,9"},
        {R"({"gdprConsent": "maybe", "usergroups": ""})", false, "", false, "", "", "", "1,9"},
    };
    for (const Case& c : cases) {
        build({}, c.answer);
        auto& push = *fx->fake.push;
        // Created before the check, so that the groups of the answer can reach the push service as
        // a tag within this advance.
        fx->app.create<AppNotifications>().init();
        // The label starts empty: the first row's barcode brings the configuration's La mia carta,
        // while the rows without a barcode leave it empty.
        fx->datas->updateBarcodeBtnLabel(QString()); // the configuration's label
        create();
        fx->advance();
        const QString what = QString::fromUtf8(c.answer);
        EXPECT_EQ(fx->defaults->userLogged, c.logged) << what.toStdString();
        EXPECT_EQ(fx->defaults->gdprStatus, QString::fromLatin1(c.status)) << what.toStdString();
        EXPECT_EQ(fx->defaults->gdprEnabled, c.enabled) << what.toStdString();
        // string() gives an optional, so an expected empty text means that the key is there and
        // empty; a missing key would fail.
        EXPECT_EQ(fx->fake.store->string(USERID), QString::fromLatin1(c.userid)) << what.toStdString();
        EXPECT_EQ(fx->fake.store->string(USERBARCODE), QString::fromLatin1(c.barcode)) << what.toStdString();
        EXPECT_EQ(fx->defaults->barcodeBtnLabel, QString::fromLatin1(c.label)) << what.toStdString();
        EXPECT_EQ(fx->defaults->usergroups, QString::fromLatin1(c.groups)) << what.toStdString();
        // value(0) gives a default pair when no tag was sent, so a missing tag fails the
        // comparison instead of reading past the end of the list.
        EXPECT_EQ(push.tags().value(0), (QPair<QString, QString>{"usergroups", c.groups})) << what.toStdString();
        // The whole answer stays readable after the check. Parsing the same bytes again gives the
        // expected status, also for the rows that have none.
        EXPECT_EQ(fx->app.need<App>().contentResponse.str(QStringLiteral("status")),
                  Record::parse(c.answer)->str(QStringLiteral("status")));
        EXPECT_EQ(userChecked, 1);
        userChecked = 0;
    }
}

// The fallback 1,9 is the configuration's public_usergroup 1 followed by its guest_usergroup 9.
TEST_F(AppTest, AnAnswerWithoutGroupsGivesTheDefaultGroupsNotThePreviousUsers)
{
    build({}, R"({"logged": false, "userid": "", "usergroups": ""})");
    fx->defaults->usergroups = QStringLiteral("1,3,4"); // a user logged in before
    create();
    fx->advance();
    EXPECT_EQ(fx->defaults->usergroups, QStringLiteral("1,9"));
}

TEST_F(AppTest, MissingUserTextsAreEmptyNeverTheirKeysName)
{
    build();
    // The language answer lacks some texts and sends others as null.
    QString why;
    // Loads the configuration a second time with fewer texts; a null value must not make the load
    // fail.
    ASSERT_TRUE(fx->conf->apply(AppFixture::configAnswer(), R"({"OK": null, "USER_LOGGED_MESSAGE": "Benvenuto"})",
                                QByteArray(), 0, *fx->defaults, &why));
    App& app = create();
    fx->advance();
    // Drops what start-up reported, so that the counts below belong to the calls that follow.
    fx->fake.toasts->clear();
    debug.clear();

    fx->datas->addToFavorite(QStringLiteral("Mele"), {}, {}, {}, QStringLiteral("item"), QStringLiteral("7"));
    fx->datas->removeFromFavorite(QStringLiteral("item"), QStringLiteral("7"));
    // This first login finds its text and gives the one toast expected below.
    app.vennotLogin(QStringLiteral("55"), {}, {}, QJsonValue(0));
    app.vennotLogin(QStringLiteral("55"), {}, {}, QJsonValue(0)); // already logged in: that text is missing
    app.vennotLogout();
    EXPECT_EQ(fx->toasts(), QStringList{"Benvenuto"}) << "toasts without text are skipped";
    // Four calls had no text to show, and each left one log line that names its key.
    for (const char* key : {"FAVORITE_ADDED", "FAVORITE_REMOVED", "USER_ALREADY_LOGGED_IN_MESSAGE",
                            "USER_LOGGED_OUT_MESSAGE"})
        EXPECT_TRUE(debug.filter(QLatin1String(key)).size() == 1) << key << ": " << debug.join('\n').toStdString();

    // An alert's button keeps its place with the app's own text, never the key's name.
    fx->app.config().OPERATING_SYSTEM = QStringLiteral("Android");
    fx->navigation().isMainLoaded = true;
    app.checkNativeKeypressHandler();
    fx->fake.appState->raise(AppState::BackKey);
    ASSERT_EQ(fx->navigation().screens.size(), 1u);
    // The alert travels to its screen as JSON in staticContents; reading it back checks what the
    // screen receives.
    const AlertContents alert = AlertContents::fromJson(
        fx->navigation().screens.back().args.screen.value(QStringLiteral("staticContents")).toObject());
    ASSERT_EQ(alert.options.size(), 2);
    // CANCEL is absent and OK is null in the loaded texts, yet both buttons have words.
    EXPECT_EQ(alert.options[0].label, QStringLiteral("Annulla"));
    EXPECT_EQ(alert.options[1].label, QStringLiteral("OK"));
    EXPECT_EQ(alert.options[1].id, AlertOptionIds::ExitConfirm);
}

// The empty userbarcode of kLoggedOut counts as none, so it must not wipe the stored card or its
// label.
TEST_F(AppTest, AnAnswerWithoutBarcodeLeavesTheStoredOneAndItsLabel)
{
    build({}, kLoggedOut);
    fx->datas->updateUserbarcode(QStringLiteral("111"));
    fx->datas->updateBarcodeBtnLabel(QStringLiteral("Carta"));
    App& app = create();
    fx->advance();
    EXPECT_EQ(fx->fake.store->string(USERBARCODE), QStringLiteral("111"));
    EXPECT_EQ(fx->fake.store->string(BARCODE_BTN_LABEL), QStringLiteral("Carta"));
    Q_UNUSED(app);
}

// A failed check is sent again 3000 ms after the failure is known, whether that was a time-out, a
// broken body or a server error, and userChecked waits for the first usable answer.
TEST_F(AppTest, AStartUpCheckThatFailsIsRetriedEveryThreeSecondsUntilAnswered)
{
    build();
    // A rule marked once() serves one request and is then used up, which lets the next older rule
    // answer the following check.
    fx->fake.http->onView(QStringLiteral("user"), FakeAnswer::httpStatus(500).once());
    fx->fake.http->onView(QStringLiteral("user"), FakeAnswer::text("<html>not json").once());
    fx->fake.http->onView(QStringLiteral("user"), FakeAnswer::silence().once());
    fx->app.create<Conn>();
    create();
    // Rules are matched last-added first: silence (time-out after 15 s), then the
    // broken body, then the server error, then the real answer.
    fx->advance(15000);
    EXPECT_EQ(checks().size(), 1u);
    EXPECT_EQ(userChecked, 0);
    // The time-out came at 15000 ms, so the second check is due at 18000: still absent at 17999,
    // there one millisecond later.
    fx->advance(2999);
    EXPECT_EQ(checks().size(), 1u);
    fx->advance(1);
    EXPECT_EQ(checks().size(), 2u);
    fx->advance(3001);
    EXPECT_EQ(checks().size(), 3u);
    EXPECT_EQ(userChecked, 0);
    fx->advance(3001);
    EXPECT_EQ(checks().size(), 4u);
    EXPECT_EQ(userChecked, 1);
    EXPECT_EQ(fx->defaults->usergroups, QStringLiteral("1,9"));

    // Offline at the retry: it waits behind the overlay for the network.
    userChecked = 0;
    // A new app without the rules above, so the request count starts again from nothing.
    build();
    fx->fake.http->onView(QStringLiteral("user"), FakeAnswer::failure(QStringLiteral("connection refused")).once());
    fx->fake.reachability->setReachable(false);
    fx->app.create<Conn>();
    create();
    // The retry falls due at about 3000 ms but finds no network; after 12001 ms in all there is
    // still just the first request.
    fx->advance(3001);
    EXPECT_EQ(checks().size(), 1u);
    fx->advance(9000);
    EXPECT_EQ(checks().size(), 1u);
    fx->fake.reachability->setReachable(true);
    // The network is noticed within 3001 ms and the waiting check goes out; its answer gets one
    // more millisecond below.
    fx->advance(3001);
    EXPECT_EQ(checks().size(), 2u);
    fx->advance();
    EXPECT_EQ(userChecked, 1);
}

// Follows one app through a login, a second login while logged in, a logout, and a login and
// logout with texts of their own. The order matters, because the later steps check what the
// earlier ones left behind.
TEST_F(AppTest, LoginThenLogoutRoundTrip)
{
    build();
    fx->app.create<AppNotifications>().init();
    App& app = create();
    fx->advance();
    fx->fake.toasts->clear();
    fx->defaults->messageEnabled = false; // these toasts show anyway
    auto& nav = fx->navigation();

    // The public group 1 is put in front of the given 3,4, which makes 1,3,4. The last text is
    // empty, so the toast shows the language's USER_LOGGED_MESSAGE, and the barcode brings its
    // label from the configuration.
    app.vennotLogin(QStringLiteral("55"), QStringLiteral("giulia@example.it"), QStringLiteral("pw è"), QJsonValue(1),
                    QStringLiteral("3,4"), QStringLiteral("800"), QString());
    EXPECT_TRUE(fx->defaults->userLogged);
    EXPECT_EQ(fx->fake.store->string(USERID), QStringLiteral("55"));
    EXPECT_EQ(fx->fake.store->string(EMAIL), QStringLiteral("giulia@example.it"));
    EXPECT_EQ(fx->fake.secrets->read(PASSWORD), QStringLiteral("pw è"));
    // The password belongs in the secure store; the plain one must not even have the key.
    EXPECT_FALSE(fx->fake.store->contains(PASSWORD));
    EXPECT_EQ(fx->fake.store->boolean(KEEP_ME_LOGGED), true);
    EXPECT_EQ(fx->fake.store->string(USERBARCODE), QStringLiteral("800"));
    EXPECT_EQ(fx->fake.store->string(BARCODE_BTN_LABEL), QStringLiteral("La mia carta"));
    EXPECT_EQ(fx->defaults->usergroups, QStringLiteral("1,3,4"));
    EXPECT_EQ(fx->fake.push->tags().last(), (QPair<QString, QString>{"usergroups", "1,3,4"}));
    ASSERT_EQ(nav.backToMains.size(), 1u);
    EXPECT_TRUE(nav.backToMains[0].rebuild);
    EXPECT_TRUE(nav.backToMains[0].removeAll);

    // Logged in already: the other text, still stored and rebuilt. Empty fields keep theirs.
    app.vennotLogin(QStringLiteral("56"), QString(), QString(), QJsonValue(QStringLiteral("0")), QString());
    EXPECT_EQ(fx->fake.store->string(USERID), QStringLiteral("56"));
    EXPECT_EQ(fx->fake.store->string(EMAIL), QStringLiteral("giulia@example.it"));
    EXPECT_EQ(fx->fake.secrets->read(PASSWORD), QStringLiteral("pw è"));
    // The flag came as the text "0", which reads as false, just as the number 1 above read as
    // true.
    EXPECT_EQ(fx->fake.store->boolean(KEEP_ME_LOGGED), false);
    // No groups were given: the logged-in user gets the public group alone, without the guest
    // group 9 and without the 3,4 of the login before.
    EXPECT_EQ(fx->defaults->usergroups, QStringLiteral("1"));
    EXPECT_EQ(nav.backToMains.size(), 2u);

    const int tagsBefore = static_cast<int>(fx->fake.push->tags().size());
    app.vennotLogout();
    EXPECT_FALSE(fx->defaults->userLogged);
    // Logout empties these keys but keeps them in the store, while the secrets below are removed
    // outright.
    for (QLatin1String key : {USERID, EMAIL, USERBARCODE, BARCODE_BTN_LABEL})
        EXPECT_EQ(fx->fake.store->string(key), QString()) << key.data();
    EXPECT_FALSE(fx->fake.secrets->read(PASSWORD).has_value());
    EXPECT_FALSE(fx->fake.secrets->read(WEBTOKEN).has_value());
    EXPECT_EQ(fx->fake.store->boolean(KEEP_ME_LOGGED), false);
    EXPECT_EQ(fx->defaults->usergroups, QStringLiteral("1,9"));
    EXPECT_EQ(fx->fake.push->tags().size(), tagsBefore); // the next check sends it
    EXPECT_EQ(nav.backToMains.size(), 3u);

    // After the logout this counts as a first login again, but the text passed in replaces the
    // welcome.
    app.vennotLogin(QStringLiteral("57"), {}, {}, QJsonValue(true), {}, {}, QStringLiteral("Ciao Giulia"));
    EXPECT_EQ(fx->fake.store->boolean(KEEP_ME_LOGGED), true);
    app.vennotLogout(QStringLiteral("A presto"));
    // Five calls gave five toasts in their order, although messages are switched off.
    EXPECT_EQ(fx->toasts(), (QStringList{"Benvenuto", "Sei già dentro", "Arrivederci", "Ciao Giulia", "A presto"}));
    for (const auto& t : fx->fake.toasts->toasts())
        EXPECT_EQ(t.duration, 3);
}

// Adds a running Android app with its main screen loaded and its back key handler attached. The
// app pointer dies with the fixture, so it must not be used after another build().
struct BackKeyTest : AppTest {
    void SetUp() override
    {
        FakePlatformOptions options;
        build({}, kLoggedOut, options);
        fx->app.config().OPERATING_SYSTEM = QStringLiteral("Android");
        fx->navigation().isMainLoaded = true;
        app = &create();
        fx->advance();
        // A handler attached twice would act twice on one press; the test of the deeper screens
        // would then count two steps back.
        app->checkNativeKeypressHandler();
        app->checkNativeKeypressHandler(); // once only
        fx->fake.appState->addListener(AppState::Exit, [this](Event&) { ++exits; });
    }
    // Reads the newest screen's alert back from its JSON. At least one screen must be open, since
    // back() on an empty vector is undefined.
    AlertContents lastAlert() const
    {
        return AlertContents::fromJson(
            fx->navigation().screens.back().args.screen.value(QStringLiteral("staticContents")).toObject());
    }
    void back() { fx->fake.appState->raise(AppState::BackKey); }
    App* app = nullptr;
    int exits = 0;
};

TEST_F(BackKeyTest, OnTheMainScreenOnlyTheExitAlertsConfirmQuits)
{
    auto& nav = fx->navigation();
    back();
    ASSERT_EQ(nav.screens.size(), 1u);
    const AlertContents alert = lastAlert();
    EXPECT_EQ(alert.action, QStringLiteral("exit"));
    EXPECT_EQ(alert.title, QStringLiteral("Chiudi"));
    EXPECT_EQ(alert.message, QStringLiteral("<p>Vuoi davvero chiudere l'applicazione?</p>"));
    EXPECT_TRUE(alert.cancelable);
    EXPECT_EQ(nav.screens.back().actionVar, QStringLiteral("isAlert"));

    // Cancel closes it and quits nothing.
    fx->messages->chooseOption(alert, 0);
    EXPECT_EQ(exits, 0);

    // Another alert whose option is labelled like the confirm: no quit either.
    AlertContents other = AlertContents::build(QStringLiteral("close"), QStringLiteral("Info"), QStringLiteral("x"),
                                               true, {}, [this](const QString& k) { return fx->conf->userText(k); },
                                               fx->conf->Params, true);
    // The label now matches the confirm's, but the option's id does not. Neither choosing it nor
    // raising an event named after the label may quit.
    other.options[0].label = QStringLiteral("OK");
    fx->messages->chooseOption(other, 0);
    fx->stage->dispatch(QStringLiteral("OK"));
    EXPECT_EQ(exits, 0);

    // Pressed again and confirmed: quits, once.
    back();
    back(); // the alert is up: a second one is not opened
    // Option 0 is the cancel and option 1 the confirm.
    fx->messages->chooseOption(lastAlert(), 1);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(fx->fake.appState->exitRequests(), 1);
    // The confirm has done its work: the same event raised again must not quit a second time.
    fx->stage->dispatch(AlertOptionIds::ExitConfirm);
    EXPECT_EQ(exits, 1);
}

TEST_F(BackKeyTest, DeeperScreensGoOneBackAndOtherSystemsHaveNoHandler)
{
    auto& nav = fx->navigation();
    nav.level = 2;
    back();
    EXPECT_EQ(nav.oneScreenBacks, 1);
    EXPECT_TRUE(nav.screens.empty());

    // The handler of the first app is already attached, so iOS needs a fresh one. The app member
    // still points into the old app from here on, hence the new reference.
    build();
    fx->app.config().OPERATING_SYSTEM = QStringLiteral("iOS");
    App& ios = create();
    ios.checkNativeKeypressHandler();
    EXPECT_FALSE(ios.keyHandlerAttached());
    fx->fake.appState->raise(AppState::BackKey);
    EXPECT_EQ(fx->navigation().oneScreenBacks, 0);
    EXPECT_TRUE(fx->navigation().screens.empty());
}

// Walks one app through background and foreground, first with the configuration not loaded, then
// loaded, then without network, and last with a push waiting.
TEST_F(AppTest, ForegroundAndBackgroundOnceTheConfigurationIsLoaded)
{
    build();
    Geo& geo = fx->app.create<Geo>();
    Conn& conn = fx->app.create<Conn>();
    fx->app.config().OPERATING_SYSTEM = QStringLiteral("Android");
    // The fixture has already loaded the configuration, so clearing the flag gives the state
    // before loading, in which neither event may reach navigation.
    fx->conf->confLoaded = false;
    App& app = create();
    fx->advance();
    auto& nav = fx->navigation();
    nav.screen = QStringLiteral("flyer");
    nav.webUrl = QStringLiteral("http://127.0.0.1:8080/index.php?view=flyer");
    nav.webView = true;
    nav.webViewShown = true;

    fx->fake.appState->raise(AppState::Background);
    fx->fake.appState->raise(AppState::Foreground);
    EXPECT_TRUE(nav.log.isEmpty());
    EXPECT_TRUE(app.appActive);
    EXPECT_FALSE(app.keyHandlerAttached());

    fx->conf->confLoaded = true;
    fx->fake.locationAuthorisation->change(LocationAuthorisation::Status::Granted);
    geo.startLocationUpdates();
    EXPECT_TRUE(geo.updating());
    fx->fake.appState->raise(AppState::Background);
    EXPECT_FALSE(app.appActive);
    EXPECT_FALSE(geo.updating());
    EXPECT_EQ(nav.slideshowSignals, QStringList{"StopSlideshow"});
    EXPECT_EQ(nav.webViewHides, 1);
    fx->fake.appState->raise(AppState::Background); // repeated: nothing more to hide
    EXPECT_EQ(nav.webViewHides, 1);

    // Back with the network known: the web view shows once the check finds it.
    conn.deviceOnline = true;
    // Conn already counts the device as online, but the network is out of reach on return, so the
    // web view has to wait for it.
    fx->fake.reachability->setReachable(false);
    fx->fake.appState->raise(AppState::Foreground);
    fx->fake.appState->raise(AppState::Foreground); // repeated: one wait
    EXPECT_TRUE(app.appActive);
    EXPECT_TRUE(geo.updating());
    EXPECT_TRUE(app.keyHandlerAttached());
    EXPECT_TRUE(fx->fake.device->immersive());
    // Location, key handler and immersive mode are back at once; the web view alone still waits.
    EXPECT_EQ(nav.webViewShows, 0);
    fx->fake.reachability->setReachable(true);
    fx->advance(3001);
    EXPECT_EQ(nav.webViewShows, 1);
    // Two background and two foreground events gave four slideshow signals, the repeated ones
    // included, while the web view was hidden once and shown once.
    EXPECT_EQ(nav.slideshowSignals, (QStringList{"StopSlideshow", "StopSlideshow", "StartSlideShow", "StartSlideShow"}));
    // Time for a second wait to end, had the repeated foreground started one.
    fx->advance(6000);
    EXPECT_EQ(nav.webViewShows, 1);

    // A pending push is shown on return.
    auto& notifications = fx->app.create<AppNotifications>();
    // The notifications are created after the earlier returns, so the pending push belongs to the
    // next one alone. Its id 12 becomes the targetViewId of the screen that opens.
    notifications.notificationPending = true;
    notifications.notificationDatas = Record(QJsonObject{{"id", "12"}, {"title", "Promo"}});
    debug.clear();
    fx->fake.appState->raise(AppState::Foreground);
    ASSERT_FALSE(nav.screens.empty());
    EXPECT_EQ(nav.screens.back().actionVar, "isPush");
    EXPECT_EQ(nav.screens.back().args.screen.str("targetViewId"), "12");
    EXPECT_FALSE(notifications.notificationPending);
    EXPECT_TRUE(debug.contains(QStringLiteral("Geolocation service reactivated")));
}

} // namespace
