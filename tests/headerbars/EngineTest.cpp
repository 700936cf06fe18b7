// The bars in the screen engine's header-bar slot: what the screens measure from them
// and where their buttons lead, on the engine itself.
#include "support/ScreenApp.h"

#include "display/TextField.h"
#include "views/headerbars/HeaderBar_default.h"
#include "views/headerbars/HeaderBar_main.h"

#include <gtest/gtest.h>

namespace {

// Runs one home screen through several bar types on screen 20. Every round must end on home at
// level 0, since the next one starts from there.
TEST(HeaderBarsOnScreens, FixedHeadersComeFromTheBarAndTheBackKeyLeavesEveryKind)
{
    ScreenApp t;
    const double scale = t.stg->stageScale;
    // Unlike the bar's own coordinates, this is not scaled: the expected height is 56 times the
    // scale with the inset added afterwards.
    const double inset = t.dev->deviceTopCorrection;
    ASSERT_GT(inset, 0) << "a profile with a cut-out";
    t.answerScreen("home");
    t.answerScreen("20");
    t.openHome();
    const ScreenPtr home = t.screens->current();
    ASSERT_EQ(home->headerBar->kind(), "HeaderBar_main");
    EXPECT_NEAR(home->fixedHeadersH, 56 * scale + inset, 1e-6);

    struct Case {
        const char* type;
        const char* kind;
        // True when the bar takes room from the content, so its height counts in fixedHeadersH. A
        // bar that lies over the content reports 0 there.
        bool pushesContent;
    };
    const Case cases[] = {
        {"default", "HeaderBar_default", true},
        {"close", "HeaderBar_close", false},
        {"tutorial", "HeaderBar_tutorial", false},
        {"main_left", "HeaderBar_main_left", true}, // no back control: the key leaves all the same
        {"main", "HeaderBar_main", true},
        {"nonsense", "HeaderBar_default", true},
    };
    for (const Case& c : cases) {
        // Preset 1 is rewritten for each case while screen 20 stays the same, so the bar has to be
        // built from the new preset and not kept from the visit before.
        t.preset("1", QStringLiteral(R"({"headerbar_type":"%1","recreate_screen":"1"})").arg(c.type).toUtf8().constData());
        t.open(ScreenApp::target("Offerte||Settimana", "screen", "20", "1"));
        t.settle(1500);
        const ScreenPtr s = t.screens->current();
        // Without a stop here the checks would read the home bar, and the back key would be
        // pressed on home.
        ASSERT_NE(s, home) << c.type;
        EXPECT_EQ(s->headerBar->kind(), c.kind) << c.type;
        EXPECT_NEAR(s->fixedHeadersH, c.pushesContent ? 56 * scale + inset : 0, 1e-6) << c.type;
        EXPECT_NEAR(s->headerBar->scaleX(), scale, 1e-9);
        t.backKey();
        t.settle(1500);
        EXPECT_EQ(t.screens->current(), home) << c.type;
        EXPECT_EQ(t.router->navLevel, 0) << c.type;
    }
}

// Goes two levels deep to tell the two ways out apart: the home control drops both levels at once,
// the back control leaves one screen.
TEST(HeaderBarsOnScreens, SubScreenBarLeavesAndGoesHome)
{
    ScreenApp t;
    t.answerScreen("home");
    t.answerScreen("20");
    t.answerScreen("21");
    t.openHome();
    const ScreenPtr home = t.screens->current();
    t.open(ScreenApp::target("Offerte||Settimana", "screen", "20", "1"));
    t.settle(1500);
    t.open(ScreenApp::target("Negozi", "screen", "21", "1"));
    t.settle(1500);
    ASSERT_EQ(t.router->navLevel, 2);
    auto bar = std::dynamic_pointer_cast<HeaderBar_default>(t.screens->current()->headerBar);
    ASSERT_TRUE(bar);
    t.tap(bar->child("menuBtn"));
    // The home control sits in the sub menu, which takes input only once it is fully open, so the
    // slide must finish before the tap.
    t.settle(500);
    ASSERT_EQ(bar->menuState(), HeaderBar_default::MenuState::Open);
    t.tap(bar->find("subMenu.homeBtn"));
    t.settle(1500);
    EXPECT_EQ(t.screens->current(), home);
    // Level 0 and not 1: home skips screen 20, which lay between.
    EXPECT_EQ(t.router->navLevel, 0);

    t.open(ScreenApp::target("Offerte||Settimana", "screen", "20", "1"));
    t.settle(1500);
    // Only one level is open this time, so going back one step also ends on home.
    t.tap(t.screens->current()->headerBar->child("backBtn"));
    t.settle(1500);
    EXPECT_EQ(t.screens->current(), home);
}

TEST(HeaderBarsOnScreens, HomeButtonsOpenTheirScreensAndNeverLeaveThePreloaderUp)
{
    ScreenApp t;
    // Gives each of the four home buttons a function, and the three that open a screen a title and
    // preset of their own. Screens 30 and 31 also get answers below; the barcode one is a system
    // call and is given none.
    t.params(R"({"mainpage_btn_one_function":"scanner","mainpage_btn_two_function":"barcode",
                 "mainpage_btn_three_function":"settings","mainpage_btn_four_function":"user",
                 "user_screen":"31","user_screen_title":"Il mio profilo","user_preset":"1",
                 "mainpage_settings_screen":"30","settings_screen_title":"Impostazioni","settings_preset":"1",
                 "barcode_screen_title":"La mia carta","barcode_preset":"1",
                 "scanner_screen_title":"Scansiona","scanner_preset":"1"})");
    t.answerScreen("home");
    t.answerScreen("30");
    t.answerScreen("31");
    t.openHome();
    const ScreenPtr home = t.screens->current();
    // Taken once and used for every case, which works because each round returns to the same home
    // screen with the same bar.
    auto bar = std::dynamic_pointer_cast<HeaderBar_main>(home->headerBar);
    ASSERT_TRUE(bar);
    struct Case {
        const char* button;
        // The barcode and scanner buttons take the tap on an inner Btn node, the settings and user
        // buttons on themselves.
        const char* path; // the tap area
        const char* targetView;
        const char* systemCall;
        const char* title;
    };
    const Case cases[] = {
        {"barcodeBtn", "barcodeBtn.Btn", "system", "barcode", "La mia carta"},
        {"settingsBtn", "settingsBtn", "screen", "", "Impostazioni"},
        {"userBtn", "userBtn", "screen", "", "Il mio profilo"},
    };
    for (const Case& c : cases) {
        t.tap(bar->mainIcons()->find(c.path));
        t.settle(1500);
        const ScreenPtr s = t.screens->current();
        ASSERT_NE(s, home) << c.button;
        EXPECT_EQ(s->targetView(), c.targetView) << c.button;
        EXPECT_EQ(s->systemCall(), c.systemCall) << c.button;
        EXPECT_EQ(std::dynamic_pointer_cast<TextField>(s->headerBar->child("TitleTF"))->text(), c.title) << c.button;
        EXPECT_FALSE(t.messages->preloaderShown()) << c.button;
        // Screens opened from the home buttons must have the sub menu switched off.
        EXPECT_EQ(s->presets.str("headerbar_menu"), "0") << c.button;
        t.backKey();
        t.settle(1500);
        EXPECT_EQ(t.screens->current(), home) << c.button;
    }

    // The scanner opens no screen: the scan starts over the home screen.
    t.fakes.scanner->setAuthorisation(Scanner::Authorisation::Authorised);
    // Authorisation is granted before the tap, so the scan can begin straight away; exactly one
    // start is expected.
    t.tap(bar->mainIcons()->find("scannerBtn.Btn"));
    t.settle(300);
    EXPECT_EQ(t.screens->current(), home);
    EXPECT_EQ(t.fakes.scanner->starts().size(), 1);
    EXPECT_FALSE(t.messages->preloaderShown());
}

} // namespace
