/*
 * Checks when the app may use the position, when it asks for updates and what it sends to the
 * server. The fixture's fake authorisation and location source play the system, and f.checked
 * counts the events that report a finished permission check. A check reports at once if the system
 * already has an answer; otherwise it asks, and reports when the answer or the time-out comes.
 * Updates run only with both the permission and the app's own location switch on, and the position
 * goes into requests only while that switch is on and a position is known.
 */
#include "location/LocationFixture.h"

#include "Startup/App.h"
#include "Startup/Conn.h"

#include <gtest/gtest.h>

using Status = LocationAuthorisation::Status;

namespace {

// The events are split in two because a known state is reported inside checkPermissions(), while a
// question is reported after the clock has moved. A row that expects 0 and 1 would also catch a
// check that reports too early.
struct PermissionCase {
    const char* what;
    Status initial;
    Status answer;  // what the user answers when asked
    bool geoEnabled;
    const char* context;
    int checks;     // how many times the screen (or row) checks before the answer comes
    // expected
    bool authorised;
    bool updating;
    int eventsAtOnce; // raised inside the checks
    int eventsLater;  // raised once the answer has come
    int questions;    // questions the user saw
    bool alert;
};

// Two checks while the question is open share it: one question, one event. In the denied rows the
// prepared answer is Granted, yet the user is not asked again, so the state stays denied. Only the
// "settings" context adds an alert to that.
const PermissionCase kPermissionCases[] = {
    {"granted, location on", Status::Granted, Status::Granted, true, "", 1, true, true, 1, 0, 0, false},
    {"granted, location off", Status::Granted, Status::Granted, false, "", 1, true, false, 1, 0, 0, false},
    {"asked, yes", Status::NotDetermined, Status::Granted, true, "", 1, true, true, 0, 1, 1, false},
    {"asked, no", Status::NotDetermined, Status::Denied, true, "", 1, false, false, 0, 1, 1, false},
    {"asked twice, one question", Status::NotDetermined, Status::Granted, true, "", 2, true, true, 0, 1, 1, false},
    {"denied, screen", Status::Denied, Status::Granted, true, "", 1, false, false, 1, 0, 0, false},
    {"denied, settings", Status::Denied, Status::Granted, true, "settings", 1, false, false, 1, 0, 0, true},
    {"denied for ever, settings", Status::DeniedForever, Status::Granted, true, "settings", 1, false, false, 1, 0, 0,
     true},
};

} // namespace

TEST(GeoPermissionTest, StatesAsTheSystemReportsThem)
{
    for (const auto& c : kPermissionCases) {
        LocationFixture f;
        f.fx->defaults->geoEnabled = c.geoEnabled;
        // Changing the state can itself raise the event and start updates, as a later test shows.
        // The two lines below undo that, so that what follows comes from the checks alone.
        f.auth().change(c.initial); // as the system had it before the run
        f.geo->stopLocationUpdates();
        f.checked = 0;
        f.auth().setAnswer(c.answer);
        for (int i = 0; i < c.checks; ++i)
            f.geo->checkPermissions(c.context);
        EXPECT_EQ(f.checked, c.eventsAtOnce) << c.what;
        // One millisecond is enough to bring the prepared answer.
        f.fx->advance(1);
        EXPECT_EQ(f.checked, c.eventsAtOnce + c.eventsLater) << c.what;
        EXPECT_EQ(f.permissions->GeolocationAuthorized, c.authorised) << c.what;
        EXPECT_EQ(f.geo->updating(), c.updating) << c.what;
        EXPECT_EQ(f.auth().questionsShown(), c.questions) << c.what;
        EXPECT_EQ(f.alerts(), c.alert ? QStringList{"geosettings"} : QStringList{}) << c.what;
        if (c.alert) {
            // The alert is opened as a screen, so its texts are read from the last navigation
            // call.
            const Record shown = f.fx->navigation().screens.back().args.screen.record("staticContents");
            EXPECT_EQ(shown.str("title"), "Permesso necessario") << c.what;
            EXPECT_FALSE(shown.value("cancelable").toBool()) << c.what;
        }
        // The question's time-out has nothing left to report.
        f.fx->advance(Geo::QUESTION_TIMEOUT_MS);
        EXPECT_EQ(f.checked, c.eventsAtOnce + c.eventsLater) << c.what;
    }
}

TEST(GeoPermissionTest, AQuestionLeftUnansweredStillReports)
{
    LocationFixture f;
    f.auth().setAnswer(Status::NotDetermined); // dismissed: the system sends no change
    f.geo->checkPermissions();
    // Stops one millisecond short of the limit, so the pair of checks pins the event to the exact
    // moment.
    f.fx->advance(Geo::QUESTION_TIMEOUT_MS - 1);
    EXPECT_EQ(f.checked, 0);
    f.fx->advance(1);
    EXPECT_EQ(f.checked, 1);
    EXPECT_FALSE(f.permissions->GeolocationAuthorized);
    // A later answer in the system settings is still taken.
    f.auth().change(Status::Granted);
    // The new state raises a second event without another check, and updates start with it.
    EXPECT_EQ(f.checked, 2);
    EXPECT_TRUE(f.geo->updating());
}

TEST(GeoPermissionTest, WithoutServicesADevelopmentRunAllowsEverything)
{
    FakePlatformOptions options;
    LocationFixture f(options);
    // No location source: only the event.
    f.source().setAvailable(false);
    // Location is switched off and the context is the one that would bring up the alert, so
    // neither may have an effect when there is no source.
    f.fx->defaults->geoEnabled = false;
    f.geo->checkPermissions("settings");
    EXPECT_EQ(f.checked, 1);
    EXPECT_FALSE(f.permissions->GeolocationAuthorized);
    EXPECT_TRUE(f.alerts().isEmpty());

    // No device service either: a development run.
    f.fx->app.platform().device.reset();
    // Created after the device service is gone, because the new object has to start out with its
    // three permissions granted.
    Permissions& dev = f.fx->app.create<Permissions>();
    EXPECT_TRUE(dev.NotificationsAuthorized && dev.GeolocationAuthorized && dev.CameraAuthorized);
    // Cleared by hand, like geoEnabled above, to prove that the check itself turns both on again
    // and does not just find them so.
    dev.GeolocationAuthorized = false;
    f.geo->checkPermissions();
    EXPECT_EQ(f.checked, 2);
    EXPECT_TRUE(dev.GeolocationAuthorized);
    EXPECT_TRUE(f.fx->defaults->geoEnabled);
    EXPECT_TRUE(f.geo->sendsPosition());
}

TEST(GeoPermissionTest, NotificationAndCameraChecksReportOnTheStage)
{
    LocationFixture f;
    QStringList events;
    // The name is captured by value: the loop's reference is gone by the time the listeners run,
    // while the list outlives them in use.
    for (const QString& name : {Permissions::NotificationsChecked, Permissions::CameraChecked})
        f.fx->stage->addListener(name, [&events, name](Event&) { events << name; });
    // The notification check waits for the response event and reports the first one only. The
    // camera check reports straight away, which gives the order expected below.
    f.permissions->checkAppNotificationsPermission();
    EXPECT_TRUE(events.isEmpty()); // waits for the push service's answer
    f.fx->stage->dispatch(Permissions::NotificationsResponseSend);
    f.fx->stage->dispatch(Permissions::NotificationsResponseSend); // once only
    f.permissions->checkCameraPermission();
    EXPECT_EQ(events, QStringList({Permissions::NotificationsChecked, Permissions::CameraChecked}));
}

TEST(GeoUpdatesTest, TheIntervalIsNeverTooShort)
{
    struct Case {
        const char* given; // nullptr: the key is missing
        qint64 intervalMs;
        bool debug;
    };
    // The parameter is in seconds and the request in milliseconds, so "7.5" gives 7500. Anything
    // under 5 seconds, missing or not a number is raised to 5000 and mentioned in a debug text:
    // "2" becomes 5000, not 2000.
    const Case cases[] = {{nullptr, 5000, true}, {"0", 5000, true},   {"-3", 5000, true},   {"ogni tanto", 5000, true},
                          {"2", 5000, true},     {"7.5", 7500, false}, {"60", 60000, false}};
    LocationFixture f;
    f.auth().change(Status::Granted);
    for (const auto& c : cases) {
        if (c.given)
            f.fx->conf->Params.set("geo_update_interval", c.given);
        else
            f.fx->conf->Params.remove("geo_update_interval");
        // The cases share one fixture, so old toasts would otherwise count for the next value. The
        // list of starts keeps growing too, which is why its last entry is read.
        f.fx->fake.toasts->clear();
        f.geo->startLocationUpdates();
        ASSERT_FALSE(f.source().starts().isEmpty());
        const LocationRequest r = f.source().starts().back();
        EXPECT_EQ(r.intervalMs, c.intervalMs) << (c.given ? c.given : "missing");
        EXPECT_DOUBLE_EQ(r.accuracyM, 100);
        EXPECT_EQ(r.priority, LocationRequest::Priority::Balanced);
        EXPECT_EQ(f.fx->toasts().join("|").contains("geo_update_interval"), c.debug) << (c.given ? c.given : "missing");
    }
}

TEST(GeoUpdatesTest, TheSwitchStartsAndStopsThemAndPositionsFollowIt)
{
    LocationFixture f;
    // A check with location off: no updates, no listener yet.
    f.fx->defaults->geoEnabled = false;
    f.auth().change(Status::Granted);
    f.geo->checkPermissions();
    EXPECT_FALSE(f.geo->updating());
    EXPECT_EQ(f.geo->geoOn("distance"), "");

    // Turned on in the settings: updates with their listener.
    f.geo->setLocationUse(true);
    EXPECT_TRUE(f.geo->updating());
    EXPECT_EQ(f.fx->fake.store->boolean("geoEnabled"), std::optional<bool>(true));
    EXPECT_EQ(f.geo->geoOn("distance"), "") << "no position yet: the server would measure from 0, 0";
    EXPECT_FALSE(f.geo->hasPosition());
    f.source().push(44.49446, 11.33985);
    EXPECT_TRUE(f.geo->hasPosition());
    EXPECT_DOUBLE_EQ(f.geo->currentLat, 44.49446);
    EXPECT_DOUBLE_EQ(f.geo->currentLon, 11.33985);
    // The text is the order followed by latitude and longitude. With an empty order it stays
    // empty, even though a position is known.
    EXPECT_EQ(f.geo->geoOn("distance"), "distance,44.49446,11.33985");
    EXPECT_EQ(f.geo->geoOn(""), "");
    EXPECT_DOUBLE_EQ(f.geo->latToSend(), 44.49446);

    // Turned off: updates stop and the requests no longer send the position.
    f.geo->setLocationUse(false);
    EXPECT_FALSE(f.geo->updating());
    EXPECT_EQ(f.fx->fake.store->boolean("geoEnabled"), std::optional<bool>(false));
    EXPECT_EQ(f.geo->geoOn("distance"), "");
    EXPECT_DOUBLE_EQ(f.geo->latToSend(), 0);
    // Only what is sent drops to 0; the last position itself stays, so code that builds requests
    // has to use latToSend() and not this field.
    EXPECT_DOUBLE_EQ(f.geo->currentLat, 44.49446); // kept for the run
}

TEST(GeoUpdatesTest, TheyStopInTheBackgroundAndComeBackOnlyWhenAllowed)
{
    LocationFixture f;
    f.fx->app.create<Conn>();
    App& app = f.fx->app.create<App>();
    f.fx->conf->confLoaded = true;
    f.auth().change(Status::Granted);
    ASSERT_TRUE(f.geo->updating());

    f.fx->fake.appState->raise(AppState::Background);
    EXPECT_FALSE(f.geo->updating());
    f.fx->fake.appState->raise(AppState::Foreground);
    EXPECT_TRUE(f.geo->updating());

    // Back from the background with the switch off, or the permission gone: nothing starts.
    f.geo->setLocationUse(false);
    f.fx->fake.appState->raise(AppState::Background);
    f.fx->fake.appState->raise(AppState::Foreground);
    EXPECT_FALSE(f.geo->updating());
    // The switch goes back on before the permission is taken away, so the second half fails to
    // start for that reason alone.
    f.geo->setLocationUse(true);
    f.auth().change(Status::Denied);
    f.fx->fake.appState->raise(AppState::Background);
    f.fx->fake.appState->raise(AppState::Foreground);
    EXPECT_FALSE(f.geo->updating());
    EXPECT_TRUE(app.appActive);
}
