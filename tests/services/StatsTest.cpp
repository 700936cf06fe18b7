#include "ServicesApp.h"
#include "Startup/Stats.h"

#include <gtest/gtest.h>

namespace {

struct StatsApp : ServicesApp {
    StatsApp()
    {
        stats.setConsentPrompt([this](const QString& status) { prompts.append(status); });
    }
    void consent(bool on)
    {
        defaults->gdprEnabled = on;
        defaults->gdprStatus = on ? QStringLiteral("accepted") : QStringLiteral("declined");
    }
    // One of every kind of recording.
    void recordAll()
    {
        stats.trackScreenView(QStringLiteral("Android 4.0.105"), QStringLiteral("2-news"), QStringLiteral("itemlist"),
                              QStringLiteral("12"));
        stats.trackEvent(QStringLiteral("Slide"), QStringLiteral("View"), QStringLiteral("summer"));
        stats.trackPageView(QStringLiteral("search"));
    }
    Stats stats{app};
    QStringList prompts;
};

} // namespace

TEST(StatsTest, NothingWithoutConsentAndEverythingAfter)
{
    StatsApp t;
    t.defaults->gdprStatus.clear();
    t.stats.enableCollection();
    EXPECT_FALSE(t.stats.collectionEnabled);
    EXPECT_FALSE(t.fake.analytics->collectionEnabled());

    for (int i = 0; i < 5; ++i)
        t.stats.trackEvent(QStringLiteral("Slide"), QStringLiteral("View"), QStringLiteral("slide %1").arg(i));
    t.recordAll();
    EXPECT_TRUE(t.fake.analytics->events().isEmpty());
    EXPECT_TRUE(t.fake.analytics->userProperties().isEmpty());
    // One consent check per refused recording, with the current status.
    EXPECT_EQ(t.prompts, QStringList(8, QString()));

    t.consent(true);
    t.prompts.clear();
    t.recordAll();
    EXPECT_TRUE(t.prompts.isEmpty());
    EXPECT_TRUE(t.stats.collectionEnabled);
    ASSERT_EQ(t.fake.analytics->events().size(), 3);
    EXPECT_EQ(t.fake.analytics->userProperty(QStringLiteral("Build")), QStringLiteral("not-set-4.0.105"));

    const auto& view = t.fake.analytics->events()[0];
    EXPECT_EQ(view.name, QStringLiteral("screen_view"));
    EXPECT_EQ(view.param(QStringLiteral("screen_name")), QStringLiteral("2-news itemlist  12"));
    EXPECT_EQ(view.param(QStringLiteral("screen_class")), QStringLiteral("itemlist"));
    const auto& event = t.fake.analytics->events()[1];
    EXPECT_EQ(event.name, QStringLiteral("select_content"));
    EXPECT_EQ(event.param(QStringLiteral("item_category")), QStringLiteral("Slide"));
    EXPECT_EQ(event.param(QStringLiteral("character")), QStringLiteral("View"));
    EXPECT_EQ(event.param(QStringLiteral("item_name")), QStringLiteral("summer"));
    EXPECT_EQ(event.param(QStringLiteral("value")), QStringLiteral("0"));
    const auto& page = t.fake.analytics->events()[2];
    EXPECT_EQ(page.params, (AnalyticsParams{{QStringLiteral("screen_name"), QStringLiteral("search")}}));

    // Withdrawn: collection goes off at once and nothing more is kept.
    t.consent(false);
    t.recordAll();
    EXPECT_EQ(t.fake.analytics->events().size(), 3);
    EXPECT_FALSE(t.fake.analytics->collectionEnabled());
    EXPECT_FALSE(t.stats.collectionEnabled);
    EXPECT_EQ(t.prompts, QStringList(3, QStringLiteral("declined")));
}

TEST(StatsTest, DefaultsAndLimits)
{
    StatsApp t;
    t.consent(true);
    t.stats.enableCollection();
    t.stats.trackScreenView({}, QStringLiteral("home"));
    t.stats.trackEvent(QStringLiteral("External URL"), QStringLiteral("https://example.com/") + QString(200, u'a'),
                       QStringLiteral("[ From: home ]"), 2.5);
    const QString emoji = QString(99, u'x') + QString::fromUtf8("\xF0\x9F\x98\x80"); // 101 code units
    t.stats.trackPageView(emoji);

    ASSERT_EQ(t.fake.analytics->events().size(), 3);
    EXPECT_EQ(t.fake.analytics->events()[0].param(QStringLiteral("screen_name")),
              QStringLiteral("home General  NOT SET"));
    EXPECT_EQ(t.fake.analytics->events()[0].param(QStringLiteral("screen_class")), QStringLiteral("General"));
    const auto& event = t.fake.analytics->events()[1];
    EXPECT_EQ(event.param(QStringLiteral("character")).size(), 100);
    EXPECT_EQ(event.param(QStringLiteral("value")), QStringLiteral("2.5"));
    // A cut never leaves half of a surrogate pair.
    EXPECT_EQ(t.fake.analytics->events()[2].param(QStringLiteral("screen_name")), QString(99, u'x'));
    EXPECT_TRUE(t.fake.analytics->problems().isEmpty()) << t.fake.analytics->problems().join('\n').toStdString();
}

TEST(StatsTest, WithoutTheAnalyticsServiceOnlyTheConsentCheckRuns)
{
    StatsApp t;
    t.consent(true);
    t.app.platform().analytics.reset();
    t.stats.enableCollection();
    EXPECT_FALSE(t.stats.collectionEnabled);
    t.recordAll();
    EXPECT_EQ(t.prompts.size(), 3);
}
