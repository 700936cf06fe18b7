/*
 * Checks how the stage scale, the phone or tablet choice, the frame rate and the registration
 * request follow from a device's facts. Each App holds a Stg and a Dev that write into one shared
 * AppConfig. Starting it sizes the stage, then classifies the device, which settles the base width
 * of 400 or 700 and with it the scale, and sets the quality last. The registration test builds its
 * requests from the config and device that such a start has filled.
 */
#include "Startup/Dev.h"
#include "Startup/Stg.h"

#include <gtest/gtest.h>

namespace {

// Resolution and display size are the same, as are both densities; a test that needs them to
// differ changes the fields afterwards.
DeviceFacts facts(const char* os, const char* code, int w, int h, double dpi)
{
    DeviceFacts f;
    f.osName = QString::fromLatin1(os);
    f.device = QString::fromLatin1(code);
    f.resolutionWidth = f.displayWidth = w;
    f.resolutionHeight = f.displayHeight = h;
    f.xdpi = f.ydpi = dpi;
    f.yearClass = 2016;
    return f;
}

DeviceFacts withDensities(DeviceFacts f, double xdpi, double ydpi)
{
    f.xdpi = xdpi;
    f.ydpi = ydpi;
    return f;
}

// The members' order matters: config is built first because stg takes it, and dev takes both.
struct App {
    AppConfig config;
    Stg stg{config};
    Dev dev{config, stg};

    // The stage must know its pixel size before the device is classified. It gets no densities
    // itself, so the base width can come only from the device step.
    void start(const DeviceFacts& f)
    {
        stg.setUp(f.resolutionWidth, f.resolutionHeight);
        dev.setUp(f);
        stg.setStageQuality();
    }
};

// On Android the diagonal in inches decides, with 7.0 already a tablet: 420 x 560 px has a
// diagonal of 700 px, so 100 dpi gives 7.0 in and a scale of 420 / 700, while a slightly higher
// density gives 6.99 in and 420 / 400. On iOS only the device code counts: 2000 x 3000 px at 100
// dpi is about 36 in and still a phone.
TEST(DevTest, PhoneOrTabletAndScaleTable)
{
    struct Case {
        const char* what;
        DeviceFacts f;
        bool tablet;
        double scale;
        const char* os;
    };
    const Case cases[] = {
        {"android 7.0 in exactly", facts("Android", "x", 420, 560, 100), true, 420.0 / 700, "Android"},
        {"android 6.99 in", facts("Android", "x", 420, 560, 700 / 6.99), false, 420.0 / 400, "Android"},
        {"android 1400 px tablet", facts("Android", "x", 1400, 2240, 280), true, 2.0, "Android"},
        {"android phone named iPad", facts("Android", "iPad", 1080, 2340, 420), false, 1080.0 / 400, "Android"},
        {"iPad, small", facts("iOS", "iPad", 600, 800, 300), true, 600.0 / 700, "iOS"},
        {"iPad hardware code", facts("iOS", "iPad7,11", 1620, 2160, 264), true, 1620.0 / 700, "iOS"},
        {"big iPhone", facts("iOS", "iPhone13,2", 2000, 3000, 100), false, 2000.0 / 400, "iOS"},
        {"iPadOS is not a code", facts("iOS", "iPadOS", 1620, 2160, 264), false, 1620.0 / 400, "iOS"},
        {"unknown system uses the iOS rule", facts("Linux", "pc", 2000, 3000, 100), false, 5.0, "iOS"},
        {"no density: 160 dpi", facts("Android", "x", 800, 1280, 0), true, 800.0 / 700, "Android"},
        // Each side in inches by its own density: 3 x 6 in is a phone, 6 x 6 in a tablet.
        {"3 x 6 in", withDensities(facts("Android", "x", 300, 1200, 0), 100, 200), false, 300.0 / 400, "Android"},
        {"6 x 6 in", withDensities(facts("Android", "x", 600, 1200, 0), 100, 200), true, 600.0 / 700, "Android"},
    };
    // A new App for each case keeps the scale and config of one device from reaching the next.
    for (const Case& c : cases) {
        App app;
        app.start(c.f);
        EXPECT_EQ(app.dev.isTablet(), c.tablet) << c.what;
        EXPECT_EQ(app.dev.deviceType, c.tablet ? QStringLiteral("Tablet") : QStringLiteral("Phone")) << c.what;
        EXPECT_EQ(app.dev.devSuffix, c.tablet ? QStringLiteral("_T") : QStringLiteral("_P")) << c.what;
        EXPECT_EQ(app.stg.baseW, c.tablet ? 700 : 400) << c.what;
        EXPECT_DOUBLE_EQ(app.stg.stageScale, c.scale) << c.what;
        EXPECT_DOUBLE_EQ(app.stg.stagePixel, c.scale) << c.what;
        EXPECT_EQ(app.config.OPERATING_SYSTEM, QString::fromLatin1(c.os)) << c.what;
        // The reported name is kept as it came, while the config holds the system whose rule was
        // used: "Linux" here against "iOS" there.
        EXPECT_EQ(app.dev.deviceOs, c.f.osName) << c.what;
    }
}

TEST(DevTest, SimulatedProfilesAndMetrics)
{
    struct Case {
        const char* profile;
        bool tablet;
        unsigned top;
    };
    for (const Case& c : {Case{"android-phone", false, 63}, Case{"android-tablet", true, 0}, Case{"ios-phone", false, 141},
                          Case{"ios-tablet", true, 0}}) {
        App app;
        const ProfileDeviceInfo device(*DeviceProfiles::byName(QString::fromLatin1(c.profile)), QStringLiteral("id1"));
        app.start(DeviceFacts::from(device));
        EXPECT_EQ(app.dev.isTablet(), c.tablet) << c.profile;
        EXPECT_EQ(app.dev.deviceTopCorrection, c.top) << c.profile;
        // Display and resolution widths agree in these profiles, so dividing the width by width /
        // baseW gives the base width back.
        EXPECT_DOUBLE_EQ(app.stg.stageWs, app.stg.baseW) << c.profile;
        EXPECT_EQ(app.dev.deviceId, QStringLiteral("id1"));
    }

    // A 1400-pixel tablet: scale 2, 700 base units wide, width in inches from the density.
    App tab;
    DeviceFacts f = facts("Android", "x", 1400, 2240, 280);
    f.yearClass = 2012;
    tab.start(f);
    EXPECT_DOUBLE_EQ(tab.stg.stageWs, 700);
    EXPECT_DOUBLE_EQ(tab.stg.stageHs, 1120);
    EXPECT_DOUBLE_EQ(tab.dev.floatDp, 5.0);
    EXPECT_EQ(tab.dev.dp, 5u);
    // An old device still starts at high quality.
    EXPECT_TRUE(tab.stg.highQuality);
    EXPECT_EQ(tab.config.FRAME_RATE, 60u);

    // The scale stays from the resolution when the display metrics report another width.
    App odd;
    DeviceFacts g = facts("Android", "x", 1440, 2560, 320);
    g.displayWidth = 1400;
    odd.start(g);
    EXPECT_DOUBLE_EQ(odd.stg.stageScale, 1440.0 / 700);
    EXPECT_DOUBLE_EQ(odd.stg.stageW, 1400);
    // About 680.6 base units, not 700: the scale is 1440 / 700, but the stage is only 1400 px
    // wide.
    EXPECT_DOUBLE_EQ(odd.stg.stageWs, 1400 / (1440.0 / 700));

    // A stage without width doesn't divide by zero.
    App zero;
    zero.start(facts("Android", "x", 0, 0, 0));
    // The scale falls back to 1; 0 / 400 would give 0, and dividing the stage width by that is not
    // a number.
    EXPECT_DOUBLE_EQ(zero.stg.stageScale, 1);
    EXPECT_DOUBLE_EQ(zero.stg.stageWs, 0);
}

TEST(DevTest, CutoutQualityAndDevelopmentRun)
{
    EXPECT_EQ(Dev::topCorrection(true, 80), 80u);
    EXPECT_EQ(Dev::topCorrection(false, 80), 0u);
    // The result is unsigned, so a negative inset has to be cut to 0 or it would wrap to a huge
    // correction.
    EXPECT_EQ(Dev::topCorrection(true, -5), 0u);

    App app;
    unsigned applied = 0;
    // Hooked up before the start, because the start itself sets the quality and must already
    // announce 60.
    app.stg.frameRateChanged = [&](unsigned fps) { applied = fps; };
    app.start(facts("Android", "x", 1080, 2340, 420));
    EXPECT_EQ(applied, 60u);
    EXPECT_EQ(app.stg.setStageQuality(QStringLiteral("LOW")), 40u);
    EXPECT_FALSE(app.stg.highQuality);
    EXPECT_EQ(app.config.FRAME_RATE, 40u);
    EXPECT_EQ(applied, 40u);
    app.stg.setStageQuality(QStringLiteral("high")); // only "HIGH" is high
    EXPECT_EQ(app.config.FRAME_RATE, 40u);
    app.stg.setStageQuality();
    // The answer is in lower case, though the setter takes only "HIGH" as high, so the two strings
    // aren't interchangeable.
    EXPECT_EQ(app.stg.quality(), QStringLiteral("high"));

    App local;
    local.stg.setUp(800, 1600);
    // With no device facts, only the stage size set before counts. The device is taken as an
    // Android phone, so the scale is 800 / 400 = 2 and the height 1600 / 2 = 800.
    local.dev.setUpWithoutService();
    EXPECT_TRUE(local.dev.localTesting);
    EXPECT_EQ(local.dev.devSuffix, QStringLiteral("_P"));
    EXPECT_DOUBLE_EQ(local.stg.stageScale, 2);
    EXPECT_DOUBLE_EQ(local.stg.stageHs, 800);
    EXPECT_EQ(local.dev.yearClass, 2014u);
    EXPECT_EQ(local.config.OPERATING_SYSTEM, QStringLiteral("Android"));
    EXPECT_EQ(local.dev.dp, 1u);
    // Only its presence is checked, as no service supplied an id to compare with.
    EXPECT_FALSE(local.dev.deviceId.isEmpty());
}

TEST(DeviceRegistrationTest, VariablesAndOrder)
{
    App app;
    app.config.DOMAIN_ROOT = QStringLiteral("http://127.0.0.1:8123/");
    const DeviceFacts f = DeviceFacts::from(ProfileDeviceInfo(DeviceProfiles::defaultProfile(), QStringLiteral("dev-42")));
    app.start(f);

    // At the start neither a push token nor a user is known, hence "na", "0" and empty groups in
    // the list below.
    const HttpRequest start = DeviceRegistration::atStart().request(app.config, app.dev);
    EXPECT_EQ(start.method, HttpRequest::Method::Post);
    EXPECT_EQ(start.url, QUrl(QStringLiteral("http://127.0.0.1:8123/index.php")));
    // A list of pairs, not a map, so the comparison also fixes the order in which the variables
    // are sent.
    const QList<QPair<QString, QString>> expected = {
        {"option", "com_vennot"},          {"view", "device"},          {"token", "na"},
        {"serviceToken", "na"},            {"os", "Android"},           {"version", "4.0"},
        {"build", "105"},                  {"userid", "0"},             {"groups", ""},
        {"appkey", app.config.APP_KEY},    {"deviceName", f.name},      {"deviceBrand", f.brand},
        {"deviceManufacturer", f.manufacturer}, {"deviceDevice", f.device}, {"deviceModel", f.model},
        {"deviceProduct", f.product},      {"deviceId", "dev-42"},      {"devSuffix", "_P"},
    };
    EXPECT_EQ(start.vars, expected);

    // The later registrations differ only in the push tokens, the user and the groups.
    const auto push = DeviceRegistration::afterPushRegistration(QStringLiteral("tok"), QStringLiteral("player"),
                                                                QStringLiteral("77"), QStringLiteral("1,9"))
                          .vars(app.config, app.dev);
    const auto denied =
        DeviceRegistration::pushNotAuthorised(QStringLiteral("77"), QStringLiteral("1,9")).vars(app.config, app.dev);
    // The loop indexes all three lists by the expected size, so a shorter one must stop the test
    // here.
    ASSERT_EQ(push.size(), expected.size());
    ASSERT_EQ(denied.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(push[i].first, expected[i].first);
        EXPECT_EQ(denied[i].first, expected[i].first);
        const QString& name = expected[i].first;
        // These four may differ from the first registration; their values are checked by position
        // after the loop.
        if (name == QLatin1String("token") || name == QLatin1String("serviceToken") ||
            name == QLatin1String("userid") || name == QLatin1String("groups"))
            continue;
        EXPECT_EQ(push[i].second, expected[i].second) << name.toStdString();
        EXPECT_EQ(denied[i].second, expected[i].second) << name.toStdString();
    }
    // Positions follow the expected list: 2 is token, 3 serviceToken, 7 userid and 8 groups.
    EXPECT_EQ(push[2].second, QStringLiteral("tok"));
    EXPECT_EQ(push[3].second, QStringLiteral("player"));
    // A refused push permission leaves the token at "na" but still sends the user and groups.
    EXPECT_EQ(denied[2].second, QStringLiteral("na"));
    EXPECT_EQ(denied[7].second, QStringLiteral("77"));
    EXPECT_EQ(denied[8].second, QStringLiteral("1,9"));
}

} // namespace
