/*
 * Runs the application's start-up sequence from its first event to the main screen, with fake
 * services in place of the network, device and storage. A test usually builds a ChainApp, puts its
 * canned answers or stored settings in place, calls start() and then moves a manual clock forward.
 * Time passes only through that clock, so a test can stop one millisecond before a time-out or
 * retry and check that nothing has happened yet. Results are read from the recorded events, the
 * sent requests, the trace and the nodes on the stage. Answers and settings have to be in place
 * before start(), which sends the first request itself without any clock movement.
 */
#include "Startup/Conf.h"
#include "Startup/Defaults.h"
#include "Startup/Dev.h"
#include "Startup/App.h"
#include "Startup/Conn.h"
#include "Startup/Messages.h"
#include "Startup/NavigationPort.h"
#include "display/TextField.h"
#include "Startup/Stg.h"
#include "support/ChainApp.h"
#include "support/FakeNavigation.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The order matters: tests compare a prefix to check a half-finished start. For example mid(0, 5)
// ends with "Conn_Available" and mid(0, 7) with "Firebase_init_completed". A step added to the
// chain in the middle shifts those prefixes and the counts used with them.
const QStringList kChain = {
    "StgLoad",           "DevLoad",           "Defaults_init_completed",    "Conn_init_completed",
    "Conn_Available",    "Conf_init_completed", "Firebase_init_completed", "On_Messages_Init_completed",
    "userChecked",       "notificationsResponseSend", "notificationsChecked", "MainScreen_Entered",
};

// Follows one undisturbed start in small clock steps and checks at each stop which events have
// come and what the splash looks like. The stops depend on each other, so changing one advance()
// moves the ones after it.
TEST(ChainTest, EventsComeInOrderAndTheSplashShowsOnlyAfterTheRegistration)
{
    // Nothing is configured here, so this start runs on the answers the fake server gives by
    // default.
    ChainApp a;
    a.app->start();

    // The registration is on its way: its answer is what raises "DevLoad".
    EXPECT_EQ(a.events(), QStringList{"StgLoad"});
    // The root view is still empty although the stage already has a child and the registration
    // request is out.
    EXPECT_EQ(a.app->view()->numChildren(), 0) << "nothing is shown before \"DevLoad\"";
    EXPECT_EQ(a.stage->numChildren(), 1);
    EXPECT_EQ(a.http().count(), 1);

    // Long enough for the registration answer and the steps up to "Conn_Available". Only the first
    // five events are compared, so later ones may already be there.
    a.clock.advance(40);
    ASSERT_EQ(a.events().mid(0, 5), kChain.mid(0, 5));
    // Has to stop the test on failure, because the lines below dereference these nodes.
    ASSERT_TRUE(a.app->backgroundClip() && a.app->foregroundClip() && a.app->splashSpinner());
    const auto& stg = a.app->need<Stg>();
    const NodePtr fg = a.app->foregroundClip(), sp = a.app->splashSpinner();
    // A quarter of the height above and half of it for the clip puts it in the vertical middle.
    // With a stage height of 1001 the position is floor(250.25) = 250 and the height 500.5, so the
    // position is rounded down and the height is not.
    EXPECT_EQ(fg->y(), std::floor(stg.stageH / 4));
    EXPECT_DOUBLE_EQ(fg->height(), stg.stageH / 2);
    EXPECT_DOUBLE_EQ(a.app->backgroundClip()->width(), stg.stageW);
    // The spinner's position is the bottom right corner of the stage, taken from the full stage
    // width and height.
    EXPECT_EQ(sp->x(), stg.stageW);
    EXPECT_EQ(sp->y(), stg.stageH);
    // Half a unit of tolerance, as the width need not hit an eighth of the stage exactly.
    EXPECT_NEAR(sp->width(), stg.stageW / 8, 0.5);
    EXPECT_EQ(sp->tintColor(), QColor::fromRgb(0x093167));
    EXPECT_EQ(sp->tintAmount(), 1.0);
    // Order on the root view: background, foreground, spinner on top.
    EXPECT_EQ(a.app->view()->childIndex(a.app->backgroundClip().get()), 0);
    // Index 2 is the third child, drawn above the background at 0 and the foreground between them.
    EXPECT_EQ(a.app->view()->childIndex(sp.get()), 2);

    // The foreground image fades in over a second; the background has none.
    a.clock.advance(5);
    ASSERT_TRUE(fg->child("foreground"));
    ASSERT_TRUE(a.app->backgroundClip()->child("background"));
    // Weak on purpose: a shared pointer held here would keep the node alive and the expired()
    // check near the end could not succeed. The foreground and spinner are held by shared
    // pointers, so their release is not tested this way.
    const std::weak_ptr<Node> background = a.app->backgroundClip();
    // One colour a row (the fake's picture is flat): kept as a strip of its rows, no
    // screen-sized picture.
    const Graphics::Item& picture = a.app->backgroundClip()->child("background")->graphics().items().at(0);
    // The stored image is narrower than the row width it stands for, while the rectangle drawn
    // still spans the whole stage. The reference points into the node's own items, so it must not
    // be read after the splash has been removed.
    EXPECT_GT(picture.rowsWidth, picture.image.width());
    EXPECT_DOUBLE_EQ(picture.rect.width(), stg.stageW);
    // At most 45 ms have passed since the start, so even a linear fade over 1000 ms would be near
    // 0.045. The bound of 0.2 leaves room without accepting an image that appears at once.
    EXPECT_LT(fg->child("foreground")->alpha(), 0.2);
    EXPECT_EQ(a.app->backgroundClip()->child("background")->alpha(), 1.0);

    a.clock.advance(100); // configuration, texts and style sheet
    ASSERT_EQ(a.events().mid(0, 7), kChain.mid(0, 7));
    // The splash wait is measured from this event, not from the start, so the bounds further down
    // do not depend on how long the configuration took.
    const qint64 fadeStart = a.timeOf("Firebase_init_completed");
    EXPECT_EQ(a.fakes.analytics->backEndInitialisations(), 1) << "the analytics back end starts once";

    // The clock is now at 1645 ms after the start. The Firebase event came within the first 145 ms
    // and the fade lasts at least 2000 ms, so the next event cannot be there yet. The following
    // advance reaches 2645 ms, past the latest possible 145 + 2040 = 2185 ms.
    a.clock.advance(1500);
    EXPECT_EQ(a.count("On_Messages_Init_completed"), 0) << "the chain waits for the splash fade";
    EXPECT_FALSE(a.app->splashSpinner()) << "the spinner goes after its second";
    a.clock.advance(1000);
    EXPECT_EQ(a.chainEvents(), kChain);
    const qint64 fade = a.timeOf("On_Messages_Init_completed") - fadeStart;
    EXPECT_GE(fade, 2000);
    // The 40 ms of slack are a little more than two frames at 60 frames a second.
    EXPECT_LE(fade, 2040);
    // Asks the application for its pointer rather than looking at the local one, which still holds
    // the node.
    EXPECT_FALSE(a.app->foregroundClip());
    EXPECT_FALSE(a.app->backgroundClip()) << "the main screen removes what is left of the splash";
    EXPECT_TRUE(background.expired()) << "nothing keeps the splash's screen-sized picture once it is gone";
    // Repeats the list comparison event by event, so that a failure names the event that is
    // missing or doubled.
    for (const QString& e : kChain)
        EXPECT_EQ(a.chainEvents().count(e), 1) << e.toStdString();

    // Ten idle seconds give a leftover timer or retry the chance to fire, which would show as an
    // extra event or a second configuration request.
    a.clock.advance(10000);
    EXPECT_EQ(a.chainEvents(), kChain) << "nothing runs a second time";
    EXPECT_EQ(a.http().requestsToView("config").size(), 1u);
}

// Replaces the navigation with a fake to see exactly what the end of the chain asks for when it
// opens the home screen.
TEST(ChainTest, HomeRequestCarriesTheHomeRecord)
{
    ChainApp a;
    auto nav = std::make_shared<FakeNavigation>();
    // The fake builds no screen, so the hook raises the event that a real main screen would. The
    // count of 1 at the end shows that nothing else raises it as well.
    nav->onGetScreen = [&](const FakeNavigation::ScreenCall&) { a.stage->dispatch(QStringLiteral("MainScreen_Entered")); };
    // Adopted before start(), so that the home request goes to the fake.
    a.app->adopt<NavigationPort>(nav);
    // A small configuration that still has the params, presets and home members Conf insists on.
    // The values differ from the demo ones, so the call below can only have got them from here.
    a.http().onView(QStringLiteral("config"), FakeAnswer::json(QByteArray(R"({
        "params": {"default_preset": "3"}, "presets": {"3": {"id": "3"}},
        "home": {"name": "Benvenuti||Selvor", "preset": "3"}})")));
    a.app->start();
    a.clock.advance(3000);

    ASSERT_EQ(nav->screens.size(), 1u);
    const auto& call = nav->screens.front();
    EXPECT_TRUE(call.isMain);
    EXPECT_FALSE(call.recreate);
    // The name and preset come from the served home record; the other three members are added by
    // the application. The name arrives whole, with its "||" not split.
    const QJsonObject expected{{"name", "Benvenuti||Selvor"},
                               {"screenTitle", "Home"},
                               {"preset", "3"},
                               {"targetView", "screen"},
                               {"task", "home"}};
    EXPECT_EQ(call.args.screen.json(), expected);
    EXPECT_TRUE(call.args.preset_override.isEmpty());
    // The elements argument has to be the JSON value false, which differs from a missing value or
    // an empty list.
    EXPECT_EQ(call.args.elements, QJsonValue(false));
    EXPECT_EQ(a.count(QStringLiteral("MainScreen_Entered")), 1);
    EXPECT_FALSE(a.app->backgroundClip());
}

// Pins down the first request of a start: address, time-out, user agent and the variables with
// their order.
TEST(ChainTest, StartRegistrationSendsItsVariablesInOrder)
{
    ChainApp a;
    a.app->start();
    ASSERT_GE(a.http().count(), 1);
    // The first request is the registration, since nothing goes out before it. The clock is not
    // moved afterwards, so the list behind this reference does not change.
    const HttpRequest& r = a.http().requests().front();
    EXPECT_EQ(r.method, HttpRequest::Method::Post);
    EXPECT_EQ(r.url, QUrl(QStringLiteral("http://127.0.0.1:8123/index.php")));
    EXPECT_EQ(r.timeoutMs, 15000);
    EXPECT_EQ(r.userAgent, QByteArray("vennot"));
    const AppConfig& c = a.app->config();
    // A sequence of pairs, so the comparison also fails when two variables swap places. There are
    // 18, with "appkey" at index 9, and the trace checks below rely on both numbers. An empty
    // value such as "groups" is still sent.
    const FormVars expected = {
        {"option", "com_vennot"},          {"view", "device"},
        {"token", "na"},                   {"serviceToken", "na"},
        {"os", "Android"},                 {"version", "4.0"},
        {"build", "105"},                  {"userid", "0"},
        {"groups", ""},                    {"appkey", c.APP_KEY},
        {"deviceName", "Selvor Phone"},    {"deviceBrand", "selvor"},
        {"deviceManufacturer", "Selvor Devices"}, {"deviceDevice", "svphone"},
        {"deviceModel", "SV-P1"},          {"deviceProduct", "svphone_eea"},
        {"deviceId", "0f8e2b7c-4d1a-4c3e-9b6f-2a5d8e1c7b40"}, {"devSuffix", "_P"},
    };
    EXPECT_EQ(r.vars, expected);

    // The trace shows the request with its secrets hidden.
    const QJsonObject line = [&] {
        for (const QJsonObject& l : a.trace->lines())
            if (l.value("kind").toString() == "request")
                return l;
        // An empty object means that no request was traced, and the assertion below then stops the
        // test with a clear cause.
        return QJsonObject();
    }();
    ASSERT_FALSE(line.isEmpty());
    EXPECT_EQ(line.value("method").toString(), "POST");
    const QJsonArray vars = line.value("vars").toArray();
    ASSERT_EQ(vars.size(), 18);
    EXPECT_EQ(vars.at(9).toArray().at(0).toString(), "appkey");
    // The variable's name stays readable in the trace and just its value is replaced.
    EXPECT_EQ(vars.at(9).toArray().at(1).toString(), "[redacted]");
}

// Goes through phone and tablet profiles for both systems and checks the metrics derived from
// them. No clock step is needed: they are set inside start(), before the registration that already
// carries the device suffix.
TEST(ChainTest, DeviceStepSetsMetricsForTheProfile)
{
    struct Case {
        const char* profile;
        const char* suffix;
        double baseW;
        const char* os;
    };
    for (const Case& c : {Case{"android-phone", "_P", 400, "Android"}, Case{"android-tablet", "_T", 700, "Android"},
                          Case{"ios-phone", "_P", 400, "iOS"}, Case{"ios-tablet", "_T", 700, "iOS"}}) {
        FakePlatformOptions o;
        // The result is dereferenced directly, so every name in the table has to be a known
        // profile.
        o.profile = *DeviceProfiles::byName(QString::fromLatin1(c.profile));
        ChainApp a(o);
        a.app->start();
        const Dev& dev = a.app->need<Dev>();
        const Stg& stg = a.app->need<Stg>();
        EXPECT_EQ(dev.devSuffix, c.suffix) << c.profile;
        EXPECT_EQ(stg.baseW, c.baseW) << c.profile;
        // The scale is real pixels over the base width: 800 pixels on a phone give 800 / 400 = 2.
        // Dividing the stage width by that scale leads back to the base width, which is what
        // stageWs holds.
        EXPECT_DOUBLE_EQ(stg.stageScale, o.profile.widthPx / c.baseW) << c.profile;
        EXPECT_DOUBLE_EQ(stg.stageWs, c.baseW) << c.profile;
        EXPECT_EQ(a.app->config().OPERATING_SYSTEM, c.os) << c.profile;
        EXPECT_EQ(dev.deviceTopCorrection, unsigned(o.profile.cutoutTopPx)) << c.profile;
        EXPECT_EQ(dev.currentDisplayMode, "Immersive") << c.profile;
        EXPECT_EQ(stg.appStage, a.stage.get());
        EXPECT_TRUE(stg.highQuality);
        EXPECT_EQ(a.app->config().FRAME_RATE, 60u);
        EXPECT_EQ(a.stage->frameRate(), 60);
        EXPECT_EQ(a.http().requests().front().var("devSuffix"), c.suffix);
    }
}

// One call has to change three places together: the configured frame rate, the rate of the stage
// and its quality. A normal start leaves the rate at 60, so 40 can only come from the call.
TEST(ChainTest, LowQualityDrivesTheStageFrameRate)
{
    ChainApp a;
    a.app->start();
    a.app->need<Stg>().setStageQuality(QStringLiteral("LOW"));
    EXPECT_EQ(a.app->config().FRAME_RATE, 40u);
    EXPECT_EQ(a.stage->frameRate(), 40);
    EXPECT_EQ(a.stage->quality(), StageQuality::Low);
}

// The answer to the registration does not decide whether the start goes on. A refused connection
// and a server that stays silent both have to lead to "DevLoad", the first at once and the second
// after the time-out.
TEST(ChainTest, FailedOrSilentRegistrationStillCompletes)
{
    {
        ChainApp a;
        a.http().onView(QStringLiteral("device"), FakeAnswer::failure(QStringLiteral("connection refused")));
        a.app->start();
        a.clock.advance(1);
        EXPECT_EQ(a.events().mid(0, 2), (QStringList{"StgLoad", "DevLoad"}));
        EXPECT_TRUE(a.app->backgroundClip());
    }
    {
        ChainApp a;
        a.http().onView(QStringLiteral("device"), FakeAnswer::silence());
        a.app->start();
        // One millisecond short of the 15000 ms the registration request allows, so the next
        // single step has to be the one that raises the event.
        a.clock.advance(14999);
        EXPECT_EQ(a.count("DevLoad"), 0);
        EXPECT_FALSE(a.app->backgroundClip());
        a.clock.advance(1);
        EXPECT_EQ(a.count("DevLoad"), 1) << "the time-out counts as completed";
        // Enough for the rest of the chain, including the two seconds of the splash fade.
        a.clock.advance(5000);
        EXPECT_EQ(a.chainEvents(), kChain);
    }
}

// Without a device service the application falls back on the size of the stage. It is put together
// by hand here, as the service must be gone before the platform is handed over.
TEST(ChainTest, DevelopmentRunWithoutDeviceService)
{
    // Clock and scheduler are declared first so that they are destroyed last, after the
    // application and the stage that are built on them.
    ManualClock clock(0);
    Scheduler scheduler(clock);
    FakePlatform fakes = makeFakePlatform(scheduler);
    fakes.platform.device.reset();
    // The platform is moved into the application. The fakes keep their own handle on the HTTP
    // service, which is why answers can still be set and requests read below.
    Initialize app(std::move(fakes.platform), scheduler);
    auto stage = Stage::create(scheduler, QSize(800, 1600));
    app.adopt<Stage>(stage);
    fakes.http->onView(QStringLiteral("device"), FakeAnswer::json(QByteArray("{}")));
    app.start();
    const Dev& dev = app.need<Dev>();
    const Stg& stg = app.need<Stg>();
    EXPECT_TRUE(dev.localTesting);
    EXPECT_EQ(stg.stageW, 800);
    // 800 pixels over the phone base width of 400.
    EXPECT_EQ(stg.stageScale, 2);
    EXPECT_EQ(dev.devSuffix, "_P");
    EXPECT_EQ(app.config().OPERATING_SYSTEM, "Android");
    ASSERT_EQ(fakes.http->count(), 1);
    // The test does not fix an id; it asks that the request carries the one the application holds.
    EXPECT_EQ(fakes.http->last().var("deviceId"), dev.deviceId);
}

// Seven state events are raised and six hook calls expected: activate and foreground report the
// foreground, the next four the background, and the back key neither.
TEST(ChainTest, StateEventsReachTheApplicationHooks)
{
    ChainApp a;
    a.app->start();
    Dev& dev = a.app->need<Dev>();
    QStringList seen;
    dev.onAppForeground = [&] { seen << "fg"; };
    dev.onAppBackground = [&] { seen << "bg"; };
    // Switched off by hand first, otherwise the check at the end would pass without the foreground
    // event doing anything.
    a.fakes.device->setImmersive(false);
    for (const QString& e : {AppState::Activate, AppState::Foreground, AppState::Background, AppState::Deactivate,
                             AppState::HomeKey, AppState::LockKey, AppState::BackKey})
        a.fakes.appState->raise(e);
    EXPECT_EQ(seen, (QStringList{"fg", "fg", "bg", "bg", "bg", "bg"}));
    EXPECT_TRUE(a.fakes.device->immersive()) << "the foreground sets the display mode again";
}

// Fills the store before start() and looks at the settings after 40 ms, when the configuration
// request is out.
TEST(ChainTest, StoredSettingsAreRestoredBeforeTheConfiguration)
{
    ChainApp a;
    // The same version and build that the registration sends, 4.0 and 105, joined by a dot.
    a.fakes.store->setString("version", "4.0.105");
    a.fakes.store->setBool("installed", true);
    a.fakes.store->setBool("keepMeLogged", false);
    a.fakes.store->setString("userid", "77");
    // Stored as JSON text and expected back as a record that can be asked for the key "5".
    a.fakes.store->setString("lockedTutorials", "{\"5\":true}");
    a.app->start();
    a.clock.advance(40);
    const Defaults& d = a.app->need<Defaults>();
    EXPECT_FALSE(d.firstLaunch);
    EXPECT_EQ(d.userid, "") << "without keep-me-logged the user is forgotten at start";
    EXPECT_TRUE(d.lockedTutorials.contains("5"));
    EXPECT_EQ(a.http().requestsToView("config").size(), 1u);
}

// Looks at the state 200 ms after the start, when the configuration is loaded but the splash still
// holds up the later steps.
TEST(ChainTest, ConfigurationFillsConfAndIsStored)
{
    ChainApp a;
    a.app->start();
    a.clock.advance(200);
    const Conf& conf = a.app->need<Conf>();
    ASSERT_TRUE(conf.confLoaded);
    EXPECT_EQ(conf.HomeScreenParams.str("name"), "Home||Selvor");
    EXPECT_FALSE(conf.Presets.isEmpty());
    EXPECT_FALSE(conf.Language.str("CANCEL").isEmpty());
    EXPECT_FALSE(conf.Extrafields.isEmpty());
    EXPECT_TRUE(conf.mainStyleSheet.contains("body"));
    // The value is a time in milliseconds with 13 digits; one written in seconds would have 10 and
    // fail here.
    EXPECT_GT(conf.Params.str("createdOn").toLongLong(), 1600000000000LL);
    // The body is stored as it was received, not written anew from the parsed values.
    EXPECT_EQ(a.fakes.store->document("config.json"), ChainApp::demo("views/config.json"));
    const Defaults& d = a.app->need<Defaults>();
    EXPECT_EQ(d.barcodeBtnLabel, conf.Params.str("splash_button_label"));
    // Four requests are out and none of them is the user check, so these groups come from the
    // configuration.
    EXPECT_EQ(d.usergroups, "1,9");

    // The three went out together, each with the start-up time-out.
    const auto& rs = a.http().requests();
    // Index 0 is the registration and 1 to 3 are the configuration, the language and the style
    // sheet, in that order.
    ASSERT_EQ(rs.size(), 4u);
    EXPECT_EQ(rs[1].var("view"), "config");
    EXPECT_EQ(rs[1].method, HttpRequest::Method::Post);
    EXPECT_EQ(rs[2].var("view"), "language");
    EXPECT_EQ(rs[2].method, HttpRequest::Method::Get);
    EXPECT_TRUE(rs[3].url.path().endsWith("/components/com_vennot/assets/css/app_text.css"));
    for (const auto& r : rs)
        EXPECT_EQ(r.timeoutMs, 15000);
}

// Whatever goes wrong with one of the answers, the whole load counts as failed, leaves nothing
// behind and is tried again after three seconds.
TEST(ChainTest, FailedConfigurationRetriesEveryThreeSeconds)
{
    struct Case {
        const char* what;
        FakeAnswer bad;
        bool cssRule;
    };
    const Case cases[] = {
        {"broken JSON", FakeAnswer::json(QByteArray("{\"params\": {")), false},
        {"partial: no presets", FakeAnswer::json(QByteArray(R"({"params": {"a": "1"}, "home": {"name": "H", "preset": "1"}})")), false},
        {"HTTP 500", FakeAnswer::httpStatus(500), false},
        {"no answer", FakeAnswer::silence(), false},
        {"style sheet missing", FakeAnswer::httpStatus(404), true},
    };
    for (const Case& c : cases) {
        ChainApp a;
        // The style sheet is a plain file requested without a "view" variable, so its bad answer
        // is matched by path.
        if (c.cssRule)
            a.http().onPath(QStringLiteral("app_text.css"), c.bad.limited(2));
        else
            a.http().onView(QStringLiteral("config"), c.bad.limited(2));
        a.app->start();
        // A silent server takes up the full time-out before an attempt fails; the other faults are
        // known as soon as the answer arrives.
        const qint64 wait = c.bad.never ? 15000 : 0;
        // 90 ms for an answered request and 15090 ms for a silent one, in both cases less than the
        // three seconds to the next attempt.
        a.clock.advance(40 + wait + 50);
        EXPECT_EQ(a.count("Conf_init_problem"), 1) << c.what;
        EXPECT_EQ(a.count("Conf_init_completed"), 0) << c.what;
        const Conf& conf = a.app->need<Conf>();
        EXPECT_FALSE(conf.confLoaded) << c.what;
        // Holds for the missing style sheet too: a good configuration is not kept when another of
        // the answers failed.
        EXPECT_TRUE(conf.Params.isEmpty()) << c.what;
        EXPECT_FALSE(conf.lastProblem().isEmpty()) << c.what;
        EXPECT_FALSE(a.fakes.store->document("config.json")) << c.what;

        // Counted from the time of the failure, not from the start, so the same step fits both the
        // quick and the silent cases.
        a.clock.advanceTo(a.timeOf("Conf_init_problem") + 2999);
        EXPECT_EQ(conf.attempts(), 1) << c.what;
        a.clock.advance(1);
        EXPECT_EQ(conf.attempts(), 2) << c.what << ": tried again after 3 s";
        // For the silent case this is 15000 + 3000 + 200 = 18200 ms: the second time-out, the
        // pause and the third answer. For the others it is 3200 ms.
        a.clock.advance(wait + 3000 + 200); // the second fails too, the third succeeds
        EXPECT_EQ(a.count("Conf_init_problem"), 2) << c.what;
        EXPECT_EQ(a.count("Conf_init_completed"), 1) << c.what;
        EXPECT_EQ(conf.attempts(), 3) << c.what;
        EXPECT_TRUE(conf.confLoaded) << c.what;
        // Longer than six retry periods, so a retry timer still running after the success would
        // raise the count.
        a.clock.advance(20000);
        EXPECT_EQ(conf.attempts(), 3) << c.what;
        EXPECT_EQ(a.chainEvents().last(), "MainScreen_Entered") << c.what;
    }
}

// Sends secrets through each way they could reach the trace and then searches the complete trace
// text for them in several spellings.
TEST(ChainTest, TraceNeverHoldsSecretsOrPersonalData)
{
    // Passwords that JSON escapes (quote, backslash, tab) and one too short to be
    // looked for in the text: each is taken out by field, before the JSON is written.
    const QString passwords[] = {"s3gret-è!", "a\"b\\c\td", "x9"};
    for (const QString& password : passwords) {
        SCOPED_TRACE(password.toStdString());
        ChainApp a;
        a.fakes.store->setString("version", "4.0.105");
        a.fakes.store->setBool("installed", true);
        // Needed for the stored login to survive the start; without it the password would not be
        // loaded and the search would prove little.
        a.fakes.store->setBool("keepMeLogged", true);
        a.fakes.store->setString("email", "giulia.rossi@example.it");
        a.fakes.secrets->write("password", password);
        a.fakes.secrets->write("webtoken", "tok-123456");
        a.http().onPath(QStringLiteral("broken"),
                        FakeAnswer::failure(QStringLiteral("Error transferring /broken?pw=") + password + " - refused"));
        a.app->start();
        a.clock.advance(40);
        ASSERT_EQ(a.app->need<Defaults>().password, password);
        const QString deviceId = a.app->need<Dev>().deviceId;
        ASSERT_FALSE(deviceId.isEmpty());
        // Requests that carry them by name, by value and inside an address and an error.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(password));
        HttpRequest r = HttpRequest::get(QUrl("http://127.0.0.1:8123/page?pw=" + encoded + "&x=tok-123456"),
                                         {{"webtoken", "tok-123456"}, {"note", password}, {"appinfo", "QkJD"},
                                          {"id", deviceId}, {"contact", "giulia.rossi@example.it"}});
        a.app->platform().http->send(r, [](const HttpResponse&) {});
        a.app->platform().http->send(HttpRequest::get(QUrl("http://127.0.0.1:8123/broken")), [](const HttpResponse&) {});
        a.clock.advance(5000);
        ASSERT_TRUE(a.events().contains("MainScreen_Entered")) << "the trace's own words are untouched";
        QString all;
        for (const QJsonObject& l : a.trace->lines())
            all += QString::fromUtf8(QJsonDocument(l).toJson(QJsonDocument::Compact));
        // Gets the JSON spelling of the password by writing a list with that one text and cutting
        // two characters off both ends. For example ["x9"] becomes x9, while a quote inside the
        // password keeps its added backslash.
        const QString jsonEscaped =
            QString::fromUtf8(QJsonDocument(QJsonArray{password}).toJson(QJsonDocument::Compact)).mid(2).chopped(2);
        // A plain search over the whole trace, so with the password "x9" no other traced text may
        // happen to contain those two characters either.
        for (const QString& secret : {password, jsonEscaped, encoded, QStringLiteral("tok-123456"),
                                      a.app->config().APP_KEY, QStringLiteral("QkJD"), deviceId,
                                      QStringLiteral("giulia.rossi@example.it"), QStringLiteral("giulia.rossi%40example.it")})
            EXPECT_FALSE(all.contains(secret)) << secret.toStdString() << " in " << all.toStdString();
        // Without this an empty trace would pass the search above.
        EXPECT_TRUE(all.contains("[redacted]"));
    }
}

// Checks that the back key works once the chain has run, first opening the exit alert and then
// leaving it.
TEST(ChainTest, TheBackKeyAnswersAfterANormalStart)
{
    ChainApp a; // an Android phone
    // Consent given: no consent prompt comes up with the main screen.
    a.http().onView(QStringLiteral("user"), QStringLiteral("check"),
                    FakeAnswer::json(QByteArray(R"({"logged":false,"gdprConsent":"accepted","userid":"0",
                                                    "usergroups":"1,9"})")));
    a.app->start();
    a.clock.advance(5000);
    ASSERT_TRUE(a.events().contains("MainScreen_Entered"));
    Messages& messages = a.app->need<Messages>();
    // The alert must be closed beforehand, or the check after the key press would say nothing.
    ASSERT_FALSE(messages.alertActive);

    // Nobody attached it by hand: the main screen's entry did.
    a.fakes.appState->raise(AppState::BackKey);
    EXPECT_TRUE(messages.alertActive) << "the exit alert";
    a.clock.advance(2000);
    EXPECT_EQ(a.app->need<NavigationPort>().navLevel(), 1);
    // A second press leaves the alert, one level deeper, as a screen.
    a.fakes.appState->raise(AppState::BackKey);
    a.clock.advance(2000);
    EXPECT_FALSE(messages.alertActive);
    EXPECT_EQ(a.app->need<NavigationPort>().navLevel(), 0);
    // Neither press may end the application: opening and leaving the alert ask for no exit.
    EXPECT_EQ(a.fakes.appState->exitRequests(), 0);
}

// The first two user checks fail and the third gets the normal answer. The overlay has to stay in
// over both failures, and the chain has to wait for the good answer before it goes on.
TEST(ChainTest, AFailedUserCheckShowsTheOverlayWhileItRetries)
{
    ChainApp a;
    a.http().onView(QStringLiteral("user"), QStringLiteral("check"), FakeAnswer::httpStatus(500).limited(2));
    a.app->start();
    a.clock.advance(2500); // up to the start-up user check
    const auto& conn = a.app->need<Conn>();
    // While hidden the overlay is parked one stage width to the right; at x = 0 it covers the
    // stage.
    const double hidden = a.app->need<Stg>().stageW;
    ASSERT_EQ(a.http().requestsToView("user").size(), 1u);
    a.clock.advance(300);
    EXPECT_EQ(conn.noConnMc->x(), 0) << "the overlay is in while the check is tried again";
    // The pause before the next check fits into this step, so exactly one more request goes out.
    // The next step does the same for the third.
    a.clock.advance(3000);
    EXPECT_EQ(a.http().requestsToView("user").size(), 2u);
    EXPECT_EQ(conn.noConnMc->x(), 0);
    EXPECT_EQ(a.count("userChecked"), 0);
    a.clock.advance(3300);
    EXPECT_EQ(a.http().requestsToView("user").size(), 3u);
    EXPECT_EQ(a.count("userChecked"), 1);
    EXPECT_EQ(conn.noConnMc->x(), hidden) << "the answer takes it away";
    EXPECT_TRUE(a.events().contains("MainScreen_Entered"));
}

// Destroys the application halfway through the start while the clock, the scheduler and the stage
// live on. Callbacks that are still due must not reach into it, and its view has to leave the
// stage.
TEST(ChainTest, AppGoneWhileAnswersAreOnTheirWay)
{
    ChainApp a;
    a.app->start();
    a.clock.advance(45); // configuration requests out, splash image loads done
    a.app.reset();
    a.clock.advance(10000); // answers, tweens and timers find nothing to act on
    EXPECT_EQ(a.stage->numChildren(), 0);
}

} // namespace
