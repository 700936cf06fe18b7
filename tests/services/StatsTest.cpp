/*
 * Checks that usage recordings reach the analytics service only with the user's consent. Stats
 * looks at the consent stored in the defaults, asks for it through an alert when it is missing,
 * and otherwise hands events to a fake that records them. The tests change the stored consent
 * between recordings and then compare alerts, events and the collection switch. They also cover
 * default texts, length limits and an app without an analytics service.
 */
#include "Startup/Messages.h"
#include "Startup/Stats.h"
#include "support/MessagingApp.h"

#include <gtest/gtest.h>

namespace {

// Sets up the consent texts and marks the main screen as loaded before Messages and Stats are
// created. Alerts open as navigation screens, which is why consentAlerts() can count them there.
struct StatsApp : MessagingApp {
    StatsApp()
    {
        params(R"({"alert_preset":"5","alert_useSystemDialog":"0","gdpr_title":"Privacy?","gdpr_message":"Ci aiuti?"})");
        navigation().isMainLoaded = true;
        messages = &app->create<Messages>();
        stats = &app->create<Stats>();
        analytics = fakes.analytics;
    }
    // Changes the stored answer only and does not call Stats, so a test can show that the next
    // recording notices the change by itself.
    void consent(bool on)
    {
        defaults->gdprEnabled = on;
        defaults->gdprStatus = on ? QStringLiteral("accepted") : QStringLiteral("declined");
    }
    // One of every kind of recording.
    void recordAll()
    {
        stats->trackScreenView(QStringLiteral("Android 4.0.105"), QStringLiteral("2-news"), QStringLiteral("itemlist"),
                               QStringLiteral("12"));
        stats->trackEvent(QStringLiteral("Slide"), QStringLiteral("View"), QStringLiteral("summer"));
        stats->trackPageView(QStringLiteral("search"));
    }
    // Consent alerts opened so far.
    int consentAlerts() const { return int(const_cast<StatsApp*>(this)->navigation().screens.size()); }

    Messages* messages = nullptr;
    Stats* stats = nullptr;
    RecordingAnalytics* analytics = nullptr;
};

} // namespace

TEST(StatsTest, NothingWithoutConsentAndEverythingAfter)
{
    StatsApp t;
    t.defaults->gdprStatus.clear(); // no answer yet: the consent alert on Android
    t.stats->enableCollection();
    EXPECT_FALSE(t.stats->collectionEnabled);
    EXPECT_FALSE(t.analytics->collectionEnabled());

    // A slideshow of five labelled slides: five consent checks, one alert at a time.
    for (int i = 0; i < 5; ++i)
        t.stats->trackEvent(QStringLiteral("Slide"), QStringLiteral("View"), QStringLiteral("slide %1").arg(i));
    // The first alert is still active during the remaining four events, so they must not open
    // another.
    EXPECT_EQ(t.consentAlerts(), 1);
    EXPECT_EQ(t.navigation().screens[0].args.screen.str(QStringLiteral("name")), QStringLiteral("Privacy?"));
    // Once the user has answered, refused recordings ask no more in this start.
    for (int i = 0; i < 3; ++i) {
        // Clearing the flag acts as closing the alert. From here an open alert no longer holds
        // back a new one, so the unchanged count shows that the question is asked once per start.
        t.messages->alertActive = false;
        t.recordAll();
    }
    EXPECT_EQ(t.consentAlerts(), 1);
    EXPECT_TRUE(t.analytics->events().isEmpty());
    EXPECT_TRUE(t.analytics->userProperties().isEmpty());

    t.consent(true);
    t.messages->alertActive = false;
    // enableCollection() is not called again: recording checks the consent itself and switches
    // collection on before the first event is kept.
    t.recordAll();
    EXPECT_EQ(t.consentAlerts(), 1);
    EXPECT_TRUE(t.stats->collectionEnabled);
    ASSERT_EQ(t.analytics->events().size(), 3);
    // The space in the text given to trackScreenView becomes a hyphen in the user property.
    EXPECT_EQ(t.analytics->userProperty(QStringLiteral("Build")), QStringLiteral("Android-4.0.105"));

    const auto& view = t.analytics->events()[0];
    EXPECT_EQ(view.name, QStringLiteral("screen_view"));
    // The screen name is joined from three parts, with one space after the first and two after the
    // second.
    EXPECT_EQ(view.param(QStringLiteral("screen_name")), QStringLiteral("2-news itemlist  12"));
    EXPECT_EQ(view.param(QStringLiteral("screen_class")), QStringLiteral("itemlist"));
    const auto& event = t.analytics->events()[1];
    EXPECT_EQ(event.name, QStringLiteral("select_content"));
    EXPECT_EQ(event.param(QStringLiteral("item_category")), QStringLiteral("Slide"));
    EXPECT_EQ(event.param(QStringLiteral("character")), QStringLiteral("View"));
    EXPECT_EQ(event.param(QStringLiteral("item_name")), QStringLiteral("summer"));
    // The event was recorded without a value, which is sent as 0.
    EXPECT_EQ(event.param(QStringLiteral("value")), QStringLiteral("0"));
    const auto& page = t.analytics->events()[2];
    EXPECT_EQ(page.params, (AnalyticsParams{{QStringLiteral("screen_name"), QStringLiteral("search")}}));

    // Withdrawn: collection goes off at once and nothing more is kept.
    t.consent(false);
    t.recordAll();
    EXPECT_EQ(t.analytics->events().size(), 3);
    EXPECT_FALSE(t.analytics->collectionEnabled());
    EXPECT_FALSE(t.stats->collectionEnabled);
}

TEST(StatsTest, DefaultsAndLimits)
{
    StatsApp t;
    t.consent(true);
    t.stats->enableCollection();
    // Only the first part of the screen name is given, so the other two have to be filled in as
    // "General" and "NOT SET".
    t.stats->trackScreenView({}, QStringLiteral("home"));
    t.stats->trackEvent(QStringLiteral("External URL"), QStringLiteral("https://example.com/") + QString(200, u'a'),
                       QStringLiteral("[ From: home ]"), 2.5);
    // The emoji takes two UTF-16 units, at positions 100 and 101. A plain cut at 100 would keep
    // only its first half, so the result has to end at 99.
    const QString emoji = QString(99, u'x') + QString::fromUtf8("\xF0\x9F\x98\x80"); // 101 code units
    t.stats->trackPageView(emoji);

    ASSERT_EQ(t.analytics->events().size(), 3);
    EXPECT_EQ(t.analytics->events()[0].param(QStringLiteral("screen_name")),
              QStringLiteral("home General  NOT SET"));
    EXPECT_EQ(t.analytics->events()[0].param(QStringLiteral("screen_class")), QStringLiteral("General"));
    const auto& event = t.analytics->events()[1];
    // The address is 20 + 200 = 220 characters long and is cut to the limit of 100.
    EXPECT_EQ(event.param(QStringLiteral("character")).size(), 100);
    EXPECT_EQ(event.param(QStringLiteral("value")), QStringLiteral("2.5"));
    // A cut never leaves half of a surrogate pair.
    EXPECT_EQ(t.analytics->events()[2].param(QStringLiteral("screen_name")), QString(99, u'x'));
    EXPECT_TRUE(t.analytics->problems().isEmpty()) << t.analytics->problems().join('\n').toStdString();
}

TEST(StatsTest, WithoutTheAnalyticsServiceOnlyTheConsentCheckRuns)
{
    StatsApp t;
    t.consent(true);
    t.app->platform().analytics.reset();
    t.stats->enableCollection();
    EXPECT_FALSE(t.stats->collectionEnabled);
    // This status is not an acceptance, so the recordings ask for consent even though there is no
    // service to send them to; three recordings still open one alert.
    t.defaults->gdprStatus = QStringLiteral("expired");
    t.recordAll();
    EXPECT_EQ(t.consentAlerts(), 1);
}
