/*
 * Checks the header bar in its main, main_left, main_right and main_shifted variants: what the
 * four configurable buttons do, where they and the logo box sit, and how the counter, the logged
 * flag and the tints react. The tests build a HeaderBarApp, set parameters and slots, and only
 * then show a bar from the JSON that preset returns. Results are read from outside the bar: the
 * recorded calls, the tap count, the image requests and the node tree. User data, unlike the
 * slots, also changes while a bar is on show, followed by an explicit refresh call on its icons.
 */
#include "support/HeaderBarApp.h"

#include "display/TextField.h"
#include "display/TwoStateView.h"
#include "views/headerbars/HeaderBar_main.h"

#include <gtest/gtest.h>

namespace {

// The ids, titles and system icons here come back in the expected screen records: "8" and "21" for
// the user, "7" and "20" for the settings. Change a value here and the expectations in
// UserAndSettingsOpenAFreshElementScreenAtEveryTap must change with it. Icon paths have no leading
// slash here, but gain one in the requested URL paths.
const char* const kParams = R"({"users_enabled":"1",
    "icon_main_scanner":"images/icons/main_scanner.png","icon_main_notifications":"images/icons/main_notifications.png",
    "icon_main_notifications_badge":"images/icons/main_notifications_badge.png",
    "icon_main_user":"images/icons/main_user.png","icon_main_user_logged_flag":"images/icons/main_user_logged_flag.png",
    "icon_main_settings":"images/icons/main_settings.png","icon_main_favorites":"images/icons/main_favorites.png",
    "icon_main_barcode":"images/icons/main_barcode.png",
    "user_screen_title":"Il mio profilo","user_preset":"8","user_screen":"21","user_system_icon":"images/icons/system_user.png",
    "settings_screen_title":"Impostazioni","settings_preset":"7","mainpage_settings_screen":"20",
    "settings_system_icon":"images/icons/system_settings.png"})";

QByteArray preset(const char* type, const char* logo = "images/logo/selvor_logo.png")
{
    // Both placeholders are filled in one arg call, so a percent sign inside the type or the logo
    // path is not taken for a placeholder. The result is returned by value: callers that pass
    // constData() of it straight to show rely on the temporary living until that full expression
    // ends.
    return QStringLiteral(R"({"headerbar_type":"%1","headerbar_icon":"%2","headerbar_background_color":"#E30613",
        "headerbar_icons_color":"#FFFFFF","headerbar_main_color":"#E30613","headerbar_colorize_ui":"0"})")
        .arg(type, logo)
        .toUtf8();
}

void setSlots(HeaderBarApp& t, const char* one, const char* two, const char* three, const char* four)
{
    // Slots are numbered by parameter, not by position: the variant decides where slot one lands.
    // "0" leaves a slot without a button. The tests call this before show, so that the bar finds
    // its slots when it is built.
    t.m.conf->Params.set("mainpage_btn_one_function", one);
    t.m.conf->Params.set("mainpage_btn_two_function", two);
    t.m.conf->Params.set("mainpage_btn_three_function", three);
    t.m.conf->Params.set("mainpage_btn_four_function", four);
}

QStringList requestedImages(HeaderBarApp& t)
{
    QStringList out;
    // Only the path is kept, so comparisons do not depend on host or query. Requests stay in the
    // order they were made, and repeated ones stay in the list.
    for (const ImageRequest& r : t.m.fakes.images->requests())
        out << r.url.path();
    return out;
}

TEST(HeaderBarMain, EachButtonOpensWhatItsFunctionNames)
{
    struct Case {
        const char* type;
        const char* function;
        QStringList calls; // empty: an inert button
        const char* iconPath; // "" when it loads none
    };
    // The same function can act in one variant and be inert in another: barcode opens its screen
    // in main but does nothing in main_left, main_right and main_shifted. The inert button must
    // still exist, since the loop asserts the child before it taps.
    const Case cases[] = {
        {"main", "scanner", {"startScan"}, "/images/icons/main_scanner.png"},
        {"main", "notifications", {"getSystemScreen:notifications"}, "/images/icons/main_notifications.png"},
        {"main", "favorites", {"getSystemScreen:favorites"}, "/images/icons/main_favorites.png"},
        {"main", "barcode", {"getSystemScreen:barcode"}, "/images/icons/main_barcode.png"},
        {"main", "user", {"getScreen"}, "/images/icons/main_user.png"},
        {"main", "settings", {"getScreen"}, "/images/icons/main_settings.png"},
        {"main_left", "barcode", {}, ""},
        {"main_right", "barcode", {}, ""},
        {"main_shifted", "barcode", {}, ""},
        {"main_left", "favorites", {"getSystemScreen:favorites"}, "/images/icons/main_favorites.png"},
        {"main_right", "scanner", {"startScan"}, "/images/icons/main_scanner.png"},
    };
    for (const Case& c : cases) {
        // A new app for each case keeps the call log, the tap count and the image requests from
        // carrying over, so the exact comparisons below see one tap only.
        HeaderBarApp t;
        t.m.params(kParams);
        setSlots(t, c.function, "0", "0", "0");
        auto bar = t.show<HeaderBar_main>(preset(c.type).constData());
        ASSERT_TRUE(bar);
        // Buttons are found by function name plus "Btn", such as "scannerBtn", whichever slot they
        // are in.
        const QString name = QString::fromLatin1(c.function) + "Btn";
        const NodePtr button = bar->mainIcons()->child(name);
        ASSERT_TRUE(button) << c.type << " " << c.function;
        // A real tap in the middle of the icon.
        const QPointF centre = button->boundsIn(t.m.stage.get()).center();
        // The bounds are in stage coordinates, so the centre is divided by the scale before touch
        // gets it. Going through touch rather than a direct dispatch also proves that nothing
        // above the icon swallows the tap.
        t.touch(centre.x() / t.scale(), centre.y() / t.scale());
        EXPECT_EQ(t.recorded().log(), c.calls) << c.type << " " << c.function;
        // A tap is counted only when the button acts: an inert button leaves the count at 0 as
        // well as the log empty.
        EXPECT_EQ(t.taps(), c.calls.isEmpty() ? 0 : 1) << c.type << " " << c.function;
        if (!c.calls.isEmpty() && c.calls.first().startsWith("getSystemScreen")) {
            EXPECT_EQ(t.recorded().last().node, t.screen) << "the bar's screen opens it";
        }
        EXPECT_EQ(requestedImages(t).contains(c.iconPath), QString(c.iconPath) != "") << c.type << " " << c.function;
    }
}

TEST(HeaderBarMain, UserAndSettingsOpenAFreshElementScreenAtEveryTap)
{
    for (const char* type : {"main", "main_left"}) {
        HeaderBarApp t;
        t.m.params(kParams);
        setSlots(t, "user", "settings", "0", "0");
        auto bar = t.show<HeaderBar_main>(preset(type).constData());
        // Two rounds of user then settings give four calls: indexes 0 and 2 are the user's, 1 and
        // 3 the settings'. Checking index 3 below shows that a second tap still sends complete
        // arguments.
        for (int i = 0; i < 2; ++i) {
            HeaderBarApp::tap(bar, "mainIcons.userBtn");
            HeaderBarApp::tap(bar, "mainIcons.settingsBtn");
        }
        // This has to be an ASSERT, because the code below indexes calls 0 and 3 and would read
        // out of range if a tap were lost.
        ASSERT_EQ(t.recorded().log(), (QStringList{"getScreen", "getScreen", "getScreen", "getScreen"}));
        const Record user = t.recorded().calls[0].args.screen;
        const Record userOverride = t.recorded().calls[0].args.preset_override;
        // The whole object is compared, so an extra key fails the test just as a missing one does.
        EXPECT_EQ(user.json(), QJsonObject({{"name", "Il mio profilo"}, {"preset", "8"}, {"targetView", "screen"},
                                            {"targetViewId", "21"}}));
        EXPECT_EQ(userOverride.json(),
                  QJsonObject({{"can_be_favorite", "0"}, {"headerbar_menu", "0"},
                               {"headerbar_icon", "images/icons/system_user.png"}, {"recreate_screen", "1"}}));
        const Record settings = t.recorded().calls[3].args.screen;
        EXPECT_EQ(settings.str("targetViewId"), "20");
        EXPECT_EQ(settings.str("preset"), "7");
        // Only main takes settings_screen_title from the parameters; main_left shows a fixed title
        // of its own, although the parameter is set for it too.
        EXPECT_EQ(settings.str("name"), QString(type) == "main" ? "Impostazioni" : "Le mie impostazioni");
        EXPECT_EQ(t.recorded().calls[3].args.preset_override.str("recreate_screen"), "1");
        EXPECT_EQ(t.recorded().calls[3].args.preset_override.str("headerbar_icon"), "images/icons/system_settings.png");
    }

    // With users off the user button is there, without icon or action, and its flag never switches.
    HeaderBarApp t;
    t.m.params(kParams);
    // Applied after kParams so that this "0" replaces the "1" set there; the user icon path stays
    // configured, so its absence from the requests is due to the switch.
    t.m.params(R"({"users_enabled":"0"})");
    setSlots(t, "user", "0", "0", "0");
    auto bar = t.show<HeaderBar_main>(preset("main").constData());
    ASSERT_TRUE(bar->find("mainIcons.userBtn"));
    HeaderBarApp::tap(bar, "mainIcons.userBtn");
    t.m.defaults->userLogged = true;
    t.datas->checkUserLoggedFlag(bar->mainIcons());
    // Time passes before the absence checks, so that an image load started late would still be
    // caught.
    t.run(100);
    EXPECT_TRUE(t.recorded().calls.empty());
    EXPECT_EQ(t.taps(), 0);
    EXPECT_FALSE(requestedImages(t).contains("/images/icons/main_user.png"));
    EXPECT_FALSE(requestedImages(t).contains("/images/icons/main_user_logged_flag.png"));
}

TEST(HeaderBarMain, SlotsFollowTheVariantAndEachButtonsOwnWidth)
{
    // A wider settings button (64) beside the others (48): each slot uses its own button's width.
    struct Case {
        const char* type;
        double x1, x2, x3, x4; // settings, scanner, favorites, notifications
    };
    const double W = 400, w = 48, s = 64;
    // Each x is the slot number times the button's own width, not the sum of its neighbours'
    // widths. In main_left, settings in slot one gives 400 - 64 = 336 and scanner in slot two
    // gives 400 - 2 * 48 = 304. In main, slots one and two count from the left (0 and 48) and
    // slots three and four from the right (304 and 352).
    const Case cases[] = {
        {"main", 0, w, W - 2 * w, W - w},
        {"main_shifted", 0, w, W - 2 * w, W - w},
        {"main_left", W - s, W - 2 * w, W - 3 * w, W - 4 * w},
        {"main_right", 0, w, 2 * w, 3 * w},
    };
    for (const Case& c : cases) {
        HeaderBarApp t;
        t.m.params(kParams);
        // Works on a copy of the registered template and adds it back under the same name. This
        // must come before show, as the bar's buttons are made from the registry. The registration
        // point at half of the 56 height is what makes the expected y 28 for a button that starts
        // at the top.
        Template wide = *t.m.app->need<TemplateRegistry>().find("settings_HeaderBarButton");
        wide.width = 64;
        wide.registration = QPointF(0, 28);
        wide.children[0].width = 64;
        t.m.app->need<TemplateRegistry>().add(wide);
        setSlots(t, "settings", "scanner", "favorites", "notifications");
        auto bar = t.show<HeaderBar_main>(preset(c.type).constData());
        const NodePtr icons = bar->mainIcons();
        // Confirms that the widened template was really used; without it, the positions below
        // could be compared against the wrong width.
        EXPECT_DOUBLE_EQ(icons->child("settingsBtn")->width(), 64);
        EXPECT_DOUBLE_EQ(icons->child("settingsBtn")->x(), c.x1) << c.type;
        EXPECT_DOUBLE_EQ(icons->child("scannerBtn")->x(), c.x2) << c.type;
        EXPECT_DOUBLE_EQ(icons->child("favoritesBtn")->x(), c.x3) << c.type;
        EXPECT_DOUBLE_EQ(icons->child("notificationsBtn")->x(), c.x4) << c.type;
        for (const char* b : {"settingsBtn", "scannerBtn", "favoritesBtn", "notificationsBtn"})
            EXPECT_DOUBLE_EQ(icons->child(b)->y(), 28) << "half the holder's height";
    }
}

TEST(HeaderBarMain, LogoBoxFollowsTheSlotsAndTheVariant)
{
    struct Case {
        const char* type;
        const char* two;
        const char* three;
        const char* box;
        double boxW;
        const char* hAlign;
    };
    // Slots one and four are filled in every case, so only two and three decide the size: both
    // empty gives the 240 box, either one filled gives the 180 box.
    const Case cases[] = {
        {"main", "0", "0", "iconContainerXL", 240, "center"},
        {"main", "favorites", "0", "iconContainerL", 180, "center"},
        {"main", "0", "favorites", "iconContainerL", 180, "center"},
        {"main_left", "0", "0", "iconContainerXL", 240, "left"},
        {"main_right", "favorites", "scanner", "iconContainerL", 180, "right"},
        {"main_shifted", "favorites", "scanner", "iconContainerL", 180, "center"},
    };
    for (const QString profile : {"android-phone", "ios-tablet"}) {
        for (const Case& c : cases) {
            HeaderBarApp t(profile);
            const double W = t.stg().baseW, T = t.inset();
            t.m.params(kParams);
            setSlots(t, "scanner", c.two, c.three, "user");
            auto bar = t.show<HeaderBar_main>(preset(c.type).constData());
            const QString other = QString(c.box) == "iconContainerL" ? "iconContainerXL" : "iconContainerL";
            EXPECT_FALSE(bar->child(other)) << c.type;
            const NodePtr box = bar->child(c.box);
            ASSERT_TRUE(box) << c.type;
            // With a width of 400, the centred large box starts at (400 - 240) / 2 = 80 and the
            // right-aligned small one at 400 - 180 - 10 = 210. The real width comes from the
            // device profile.
            const double x = QString(c.hAlign) == "left"    ? 10
                             : QString(c.hAlign) == "right" ? W - c.boxW - 10
                                                            : (W - c.boxW) / 2;
            EXPECT_DOUBLE_EQ(box->x(), x) << c.type;
            EXPECT_NEAR(box->y(), T, 1e-9);
            // Starts with an empty URL, so the assertion after the loop fails if no request asked
            // for the logo. With several matches, the last one counts.
            ImageRequest logo;
            for (const ImageRequest& r : t.m.fakes.images->requests())
                if (r.url.path() == "/images/logo/selvor_logo.png")
                    logo = r;
            ASSERT_FALSE(logo.url.isEmpty());
            EXPECT_EQ(logo.hAlign, ImageFit::hAlign(c.hAlign)) << c.type;
            const bool shifted = QString(c.type) == "main_shifted";
            EXPECT_NEAR(box->ownBounds()->height(), shifted ? 100 : 56, 1e-9) << "taller, not stretched";
            EXPECT_DOUBLE_EQ(box->scaleY(), 1);
            // Background and buttons below the cut-out; the fill reaches the top.
            EXPECT_NEAR(bar->child("fullColorContainer")->height(), 56 + T, 1e-9);
            EXPECT_NEAR(bar->child("fullColorContainer")->width(), W, 1e-9);
            EXPECT_NEAR(bar->mainIcons()->y(), T, 1e-9);
        }
    }
    // No logo, no slots: the background alone.
    HeaderBarApp t;
    setSlots(t, "0", "0", "0", "0");
    auto bar = t.show<HeaderBar_main>(preset("main", "").constData());
    EXPECT_FALSE(bar->child("iconContainerL"));
    EXPECT_FALSE(bar->child("iconContainerXL"));
    EXPECT_EQ(bar->mainIcons()->numChildren(), 1) << "only its authored strip";
    EXPECT_FALSE(requestedImages(t).join(",").contains("/images/logo/"));
}

TEST(HeaderBarMain, CounterAndLoggedFlagFollowTheUserData)
{
    HeaderBarApp t;
    t.m.params(kParams);
    setSlots(t, "notifications", "0", "0", "user");
    auto bar = t.show<HeaderBar_main>(preset("main").constData());
    const NodePtr counter = bar->find("mainIcons.notificationsBtn.notificationCounter");
    auto total = std::dynamic_pointer_cast<TextField>(counter->child("totalNotifications"));
    EXPECT_FALSE(counter->visible()) << "nothing before the first answer";
    EXPECT_EQ(total->text(), ".");
    EXPECT_NEAR(total->y() + total->height() / 2, 0, 1e-9) << "centred on the counter's origin";

    // The fake answer must be in place before the refresh asks for it. The counter shows the
    // number of entries in activeNotifications, here the keys "1" and "2".
    t.m.fakes.http->onView("notifications", "active",
                           FakeAnswer::json(QByteArray(R"({"activeNotifications":{"1":{},"2":{}}})")));
    t.datas->refreshNotificationCounter(bar->mainIcons());
    // The answer arrives while the app runs, so the counter is only checked after this.
    t.run(50);
    EXPECT_TRUE(counter->visible());
    EXPECT_EQ(total->text(), "2");
    EXPECT_NEAR(total->x() + total->width() / 2, 0, 1e-9);
    // An empty object hides the counter instead of showing 0.
    t.m.fakes.http->onView("notifications", "active", FakeAnswer::json(QByteArray(R"({"activeNotifications":{}})")));
    t.datas->refreshNotificationCounter(bar->mainIcons());
    t.run(50);
    EXPECT_FALSE(counter->visible());

    auto flag = std::dynamic_pointer_cast<TwoStateView>(bar->find("mainIcons.userBtn.loggedMC"));
    EXPECT_EQ(flag->state(), 1);
    // Changing the stored login alone does not move the flag; checkUserLoggedFlag reads it and
    // switches the state at once, while the flag's image is looked for after a short run.
    t.m.defaults->userLogged = true;
    t.datas->checkUserLoggedFlag(bar->mainIcons());
    EXPECT_EQ(flag->state(), 2);
    t.run(20);
    EXPECT_TRUE(requestedImages(t).contains("/images/icons/main_user_logged_flag.png"));
}

TEST(HeaderBarMain, TintsFollowColorizeUi)
{
    HeaderBarApp t;
    t.m.params(kParams);
    setSlots(t, "notifications", "0", "0", "user");
    QByteArray p = preset("main");
    // These replacements depend on the exact text that preset produces. If a key or its spacing
    // changes there, replace finds nothing and reports nothing, and the bar is shown with the
    // untinted defaults.
    p.replace(R"("headerbar_colorize_ui":"0")", R"("headerbar_colorize_ui":"1","headerbar_colorize_intensity":"50",)"
                                               R"("headerbar_notification_counter_color":"#00FF00")");
    p.replace(R"("headerbar_icons_color":"#FFFFFF")", R"("headerbar_icons_color":"#808080")");
    auto bar = t.show<HeaderBar_main>(p.constData());
    // Half way from 0x80 to white is 128 + 127 / 2, rounded to 192 or 0xC0; half way to black is
    // 64 or 0x40. The icons take the light shade, the flag and the badge the dark one.
    const QColor light(0xC0, 0xC0, 0xC0), dark(0x40, 0x40, 0x40);
    EXPECT_EQ(bar->find("mainIcons.notificationsBtn.iconCont1")->tintColor(), light);
    EXPECT_EQ(bar->find("mainIcons.userBtn.loggedMC")->tintColor(), dark);
    EXPECT_EQ(bar->find("mainIcons.notificationsBtn.notificationCounter.bkgMc")->tintColor(), dark);
    auto total = std::dynamic_pointer_cast<TextField>(bar->find("mainIcons.notificationsBtn.notificationCounter.totalNotifications"));
    // The configured counter colour #00FF00 is not used for the number while colorizing is on.
    EXPECT_EQ(total->textColor(), 0xE30613u) << "the main colour over the dark badge";
    ASSERT_TRUE(bar->child("iconContainerXL"));
    EXPECT_EQ(bar->child("iconContainerXL")->tintAmount(), 0) << "the logo is never tinted";
}

} // namespace
