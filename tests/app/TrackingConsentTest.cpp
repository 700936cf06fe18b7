/*
 * Checks how the tracking authorisation status turns into the stored consent, and which requests
 * follow from it. The tests drive a fake tracking service and a fake clock, then read the defaults
 * and the HTTP record. An undecided status leads to one question and one consent update, while a
 * status already decided is applied with neither.
 */
#include "AppFixture.h"

#include "Startup/App.h"

#include <gtest/gtest.h>

namespace {

using S = TrackingAuthorisation::Status;

// An iOS app whose settings service runs on the app (so it can ask the tracking service).
struct TrackingConsent : ::testing::Test {
    std::unique_ptr<AppFixture> fx;
    Defaults* defaults = nullptr;

    // Builds a new app with the given status; answer is what the fake service will reply if asked.
    // The status is set before Defaults and App are created. The HTTP record is cleared last, so
    // the counts below leave out the startup requests. The defaults pointer belongs to the app in
    // fx and is renewed with it on each call.
    void start(S initial, S answer)
    {
        FakePlatformOptions o;
        o.profile = *DeviceProfiles::byName(QStringLiteral("ios-phone"));
        fx = std::make_unique<AppFixture>(std::function<void(MemoryKeyValueStore&, MemorySecureStore&)>{}, o);
        fx->fake.tracking->setAnswer(answer);
        if (initial != S::NotDetermined)
            fx->fake.tracking->change(initial);
        defaults = &fx->app.create<Defaults>();
        defaults->restore();
        fx->app.create<App>();
        fx->advance(20);
        fx->fake.http->clearRecord();
    }
    int userChecks() const { return fx->fake.http->requestsWith(QStringLiteral("task"), QStringLiteral("check")).size(); }
    int consentUpdates() const { return fx->fake.http->requestsToView(QStringLiteral("gdpr")).size(); }
};

TEST_F(TrackingConsent, UndecidedAsksThenAppliesTheAnswerOnce)
{
    struct Case {
        S answer;
        const char* status;
        bool enabled;
    };
    for (const Case c : {Case{S::Authorised, "accepted", true}, Case{S::Denied, "declined", false},
                         Case{S::Restricted, "declined", false}}) {
        start(S::NotDetermined, c.answer);
        fx->messages->checkGdpr(QStringLiteral("")); // not Android: no consent alert, the tracking question
        EXPECT_EQ(fx->fake.tracking->requests(), 1);
        // The answer arrives only when the clock advances, so the consent is still off here.
        EXPECT_FALSE(defaults->gdprEnabled);
        fx->messages->checkGdpr(QStringLiteral("")); // asked again before the answer: one listener only
        fx->advance(100);
        EXPECT_EQ(defaults->gdprStatus, c.status);
        EXPECT_EQ(defaults->gdprEnabled, c.enabled);
        EXPECT_EQ(consentUpdates(), 1) << c.status;
        EXPECT_GE(userChecks(), 1) << c.status;
    }
}

TEST_F(TrackingConsent, DecidedStatusAppliesWithoutAskingOrUpdating)
{
    // The prepared answer differs from the current status on purpose: "declined" can then come
    // only from the status, not from a question.
    start(S::Denied, S::Authorised);
    defaults->checkIdfa();
    EXPECT_EQ(fx->fake.tracking->requests(), 0);
    EXPECT_EQ(defaults->gdprStatus, "declined");
    EXPECT_EQ(defaults->authorisationStatus, "denied");
    fx->advance(100);
    EXPECT_EQ(consentUpdates(), 0);
    EXPECT_EQ(userChecks(), 1);
}

TEST_F(TrackingConsent, AndroidHasNoTrackingQuestion)
{
    // Uses the fixture's default profile instead of the iOS one, and creates no App: checkIdfa
    // alone must leave the consent status empty.
    fx = std::make_unique<AppFixture>();
    defaults = &fx->app.create<Defaults>();
    defaults->restore();
    defaults->checkIdfa();
    EXPECT_EQ(fx->fake.tracking->requests(), 0);
    EXPECT_EQ(defaults->gdprStatus, "");
}

} // namespace
