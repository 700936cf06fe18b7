/*
 * Shows default-type header bars in a test app and checks their layout, title handling, sub menu,
 * favourites, sharing and way back. The tests follow one path: a preset and a JSON string of
 * screen data go into HeaderBarApp, whose show returns the bar on a screen, and the parts are then
 * looked up by name. Time moves only where a test runs the clock, so slides and the automatic
 * close are checked at chosen moments. Router calls, feedback taps and toasts pile up in the app
 * and its fakes, so later expectations in a test count on the steps before them. Positions are in
 * the bar's own units, before scaling.
 */
#include "support/HeaderBarApp.h"

#include "display/TextField.h"
#include "display/TwoStateView.h"
#include "views/headerbars/HeaderBar_default.h"
#include "support/FakeNavigation.h"

#include <gtest/gtest.h>

namespace {

const char* const kPreset = R"({"headerbar_type":"default","icons_folder":"icons","headerbar_menu":"1",
    "headerbar_background_color":"#093167","headerbar_main_color":"#FFFFFF","headerbar_sub_color":"#D6E0EF",
    "headerbar_icon":"images/icons/system_settings.png","headerbar_edge_shadow_width":"6",
    "headerbar_edge_shadow_alpha":"0.3","can_be_favorite":"1"})";

// Gives null when the name is not found or the node is no text field. The callers dereference the
// result at once, so a renamed field stops the test run instead of failing one expectation.
std::shared_ptr<TextField> field(const NodePtr& bar, const char* name)
{
    return std::dynamic_pointer_cast<TextField>(bar->find(QString::fromLatin1(name)));
}

// Works out the middle of the text rather than of the fields, by taking the gutter off at the top
// and the bottom. With a subtitle the block runs from the top of the title to the bottom of the
// subtitle; pass null when the subtitle is hidden, or its box would pull the centre down.
double glyphCentre(const TextField& title, const TextField* subtitle)
{
    const double top = title.y() + TextField::Gutter;
    const double bottom = subtitle ? subtitle->y() + subtitle->height() - TextField::Gutter
                                   : title.y() + title.height() - TextField::Gutter;
    return (top + bottom) / 2;
}

TEST(HeaderBarChoice, EveryTypeGetsItsBarAndAnUnknownOneTheDefault)
{
    HeaderBarApp t;
    t.m.params(R"({"app_debug":"all"})");
    struct Case {
        const char* type;
        const char* kind;
        bool reported;
    };
    // The last three types are meant to miss: "left" is only part of a known type, the empty
    // string names nothing and the last looks like a path. Each must give the default bar and a
    // report, while "default" itself gives the same bar without one.
    const Case cases[] = {
        {"default", "HeaderBar_default", false},      {"close", "HeaderBar_close", false},
        {"main", "HeaderBar_main", false},            {"main_left", "HeaderBar_main_left", false},
        {"main_right", "HeaderBar_main_right", false}, {"main_shifted", "HeaderBar_main_shifted", false},
        {"tutorial", "HeaderBar_tutorial", false},    {"left", "HeaderBar_default", true},
        {"", "HeaderBar_default", true},              {"../EdgeShadow_b", "HeaderBar_default", true},
    };
    for (const Case& c : cases) {
        // Toasts pile up over the cases, so without this a report from one type would still be
        // found when the next is checked.
        t.m.fakes.toasts->clear();
        const QString preset = QStringLiteral(R"({"headerbar_type":"%1"})").arg(c.type);
        auto bar = t.show(preset.toUtf8().constData());
        ASSERT_TRUE(bar) << c.type;
        EXPECT_EQ(bar->kind(), c.kind) << c.type;
        EXPECT_EQ(bar->name(), "headerBar");
        // What the screen factory measures for the fixed headers: the template at the bar's scale.
        EXPECT_NEAR(t.measuredHeight, HeaderBar::AuthoredHeight * t.scale(), 1e-6) << c.type;
        EXPECT_NEAR(bar->scaleX(), t.scale(), 1e-9) << c.type;
        const bool reported = t.m.fakes.toasts->texts().join("|").contains("no header bar of type");
        EXPECT_EQ(reported, c.reported) << c.type;
    }
}

TEST(HeaderBarDefault, TitleAloneOrWithSubtitleSitsCentredBelowTheInset)
{
    for (const QString profile : {"android-phone", "ios-tablet"}) {
        HeaderBarApp t(profile);
        const double T = t.inset();
        auto bar = t.show(kPreset, R"({"screenTitle":"Offerte||Settimana 12"})");
        auto title = field(bar, "TitleTF");
        auto subtitle = field(bar, "SubtitleTF");
        EXPECT_EQ(title->text(), "Offerte");
        EXPECT_EQ(subtitle->text(), "Settimana 12");
        EXPECT_TRUE(subtitle->visible());
        EXPECT_GT(subtitle->y(), title->y());
        // The inset only shifts the centre: the text is centred in the authored height and then
        // moved down by T, not centred in the taller background.
        EXPECT_NEAR(glyphCentre(*title, subtitle.get()), HeaderBar::AuthoredHeight / 2 + T, 0.01) << profile.toStdString();

        // A title without the separator and one with nothing after it must end the same way: empty
        // subtitle text, hidden field, and the title centred alone.
        for (const char* alone : {"Offerte", "Offerte||"}) {
            bar = t.show(kPreset, QStringLiteral(R"({"screenTitle":"%1"})").arg(alone).toUtf8().constData());
            title = field(bar, "TitleTF");
            subtitle = field(bar, "SubtitleTF");
            EXPECT_EQ(title->text(), "Offerte");
            EXPECT_EQ(subtitle->text(), "") << "content reads it for favourites";
            EXPECT_FALSE(subtitle->visible());
            EXPECT_NEAR(glyphCentre(*title, nullptr), HeaderBar::AuthoredHeight / 2 + T, 0.01) << alone;
        }
    }
}

TEST(HeaderBarDefault, TitlesAreCutAtTheirLimitsAndFitTheRow)
{
    HeaderBarApp t;
    // The limit counts the characters kept, and the dots come on top. "Offerte!" has 8 against a
    // limit of 7, so 7 stay and the shown text is 10 long.
    t.m.params(R"({"hb_title_maxlength":"7","hb_subtitle_maxlength":"5"})");
    struct Case {
        const char* screenTitle;
        const char* title;
        const char* subtitle;
    };
    const Case cases[] = {
        {"Offerte||Promo", "Offerte", "Promo"},          // exactly the limits: whole
        {"Offerte!||Promo!", "Offerte...", "Promo..."},  // one more: cut and "..."
    };
    for (const Case& c : cases) {
        auto bar = t.show(kPreset, QStringLiteral(R"({"screenTitle":"%1"})").arg(c.screenTitle).toUtf8().constData());
        EXPECT_EQ(field(bar, "TitleTF")->text(), c.title);
        EXPECT_EQ(field(bar, "SubtitleTF")->text(), c.subtitle);
    }
    // A web page's title takes the same cut; the subtitle stays as it was.
    auto web = t.show<HeaderBar_default>(kPreset, R"({"screenTitle":"Volantino||Promo!"})");
    // The first 7 characters are "Volanti". The subtitle already reads "Promo..." from the first
    // show and must not be cleared or cut a second time.
    web->setTitle("Volantino settimanale");
    EXPECT_EQ(field(web, "TitleTF")->text(), "Volanti...");
    EXPECT_EQ(field(web, "SubtitleTF")->text(), "Promo...");
    // A title that comes before the bar is first shown is the one it shows.
    auto early = std::dynamic_pointer_cast<HeaderBar_default>(HeaderBarView::create(t.app(), t.presets));
    // Built by hand because show would already have put the bar on its screen. The title has to be
    // set before bind and addChild for this case to mean anything. "Pagina" has 6 characters, so
    // the limit of 7 leaves it whole.
    early->setTitle("Pagina");
    ScreenBound::bind(*early, t.screen);
    t.screen->addChild(early);
    t.run(17);
    EXPECT_EQ(field(early, "TitleTF")->text(), "Pagina");
    // Missing or empty limits mean 1000 characters; a text that still won't fit the row
    // loses its end for "..." so it never runs under the menu toggle.
    t.m.conf->Params.remove("hb_title_maxlength");
    t.m.params(R"({"hb_subtitle_maxlength":""})");
    // 11 characters times 12 make 132, far below 1000, so the dots expected here can only come
    // from the width of the row.
    const QString longTitle = QString("Promozioni ").repeated(12);
    auto bar = t.show(kPreset, QStringLiteral(R"({"screenTitle":"%1"})").arg(longTitle).toUtf8().constData());
    auto title = field(bar, "TitleTF");
    EXPECT_TRUE(title->text().endsWith("...")) << title->text().toStdString();
    // With the old limit of 7 the text would be 10 characters long, so more than 20 shows that the
    // limit is really gone.
    EXPECT_GT(title->text().size(), 20);
    EXPECT_LE(title->x() + title->width(), bar->find("menuToggle")->x() + 0.01);
}

TEST(HeaderBarDefault, WithoutScreenIconTheTitleStartsAfterTheChevronAndIsWider)
{
    HeaderBarApp t;
    const QString longTitle = QString("Promozioni ").repeated(12);
    const QByteArray datas = QStringLiteral(R"({"screenTitle":"%1"})").arg(longTitle).toUtf8();
    auto withIcon = t.show(kPreset, datas.constData());
    ASSERT_TRUE(withIcon->find("iconContainer"));
    const double iconW = withIcon->find("iconContainer")->width();
    // The authored boxes: chevron 28 wide at half an indent, screen icon 36 wide after it.
    EXPECT_DOUBLE_EQ(withIcon->find("chevronContainer")->x(), 5);
    EXPECT_DOUBLE_EQ(withIcon->find("iconContainer")->x(), 5 + 28);
    EXPECT_DOUBLE_EQ(field(withIcon, "TitleTF")->x(), 5 + 28 + 36 + 5);
    const double widthWithIcon = field(withIcon, "TitleTF")->width();

    // The key stays in the preset with an empty value, and that alone must leave the container out
    // of the bar, not just hide it.
    QByteArray noIcon = QByteArray(kPreset).replace("images/icons/system_settings.png", "");
    auto bar = t.show(noIcon.constData(), datas.constData());
    EXPECT_FALSE(bar->find("iconContainer"));
    EXPECT_DOUBLE_EQ(field(bar, "TitleTF")->x(), 5 + 28 + 5);
    // The title starts 36 units further left, at 38 instead of 74. The text is cut to fit in both
    // bars, so the gain need not be the full icon width; the check lets it fall short by less than
    // 12.
    EXPECT_GT(field(bar, "TitleTF")->width(), widthWithIcon + iconW - 12) << "the icon's room goes to the title";
}

TEST(HeaderBarDefault, TheCutOutInsetMovesControlsDownAndGrowsTheBackground)
{
    HeaderBarApp phone; // a cut-out of 63 px
    HeaderBarApp tablet(QStringLiteral("ios-tablet"));
    // The loop below needs one device with an inset and one without. If both were 0, nearly every
    // check would pass without showing that the inset is used.
    ASSERT_GT(phone.inset(), 20);
    ASSERT_EQ(tablet.inset(), 0);
    for (HeaderBarApp* t : {&phone, &tablet}) {
        const double T = t->inset();
        const double W = t->stg().baseW;
        auto bar = t->show(kPreset, R"({"screenTitle":"Offerte"})");
        EXPECT_NEAR(bar->find("fullColorContainer")->height(), 56 + T, 1e-6);
        EXPECT_NEAR(bar->find("fullColorContainer")->width(), W, 1e-6);
        // The tap areas start at the top of the display and take in the inset, whereas the drawn
        // controls further down are moved by T and keep their size.
        EXPECT_NEAR(bar->find("backBtn")->height(), 56 + T, 1e-6);
        EXPECT_NEAR(bar->find("backBtn")->width(), W / 3, 1e-6);
        EXPECT_NEAR(bar->find("menuBtn")->height(), 56 + T, 1e-6);
        EXPECT_NEAR(bar->find("chevronContainer")->y(), 14 + T, 1e-6);
        EXPECT_NEAR(bar->find("iconContainer")->y(), 10 + T, 1e-6);
        EXPECT_NEAR(bar->find("menuToggle")->y(), 14 + T, 1e-6);
        EXPECT_NEAR(bar->find("menuToggle")->x(), W - 28 - 5, 1e-6);
        // The tap area begins 5 units left of the drawn toggle: 38 from the right edge against 33.
        EXPECT_NEAR(bar->find("menuBtn")->x(), W - 28 - 10, 1e-6);
        // Closed, the menu lies at T, right behind the bar. Opening moves it down by the bar's 56
        // units to 56 + T.
        EXPECT_NEAR(bar->find("subMenu")->y(), T, 1e-6);
        EXPECT_NEAR(bar->find("subMenu.iconHome")->x(), W - 10 - 28, 1e-6);
        // Counted from the right edge: home starts at 38, then come a gap of 20 and another 28 for
        // the icon, so share starts at 86.
        EXPECT_NEAR(bar->find("subMenu.iconShare")->x(), W - 10 - 28 - 20 - 28, 1e-6);
        EXPECT_NEAR(bar->find("subMenu.fullColorContainer")->width(), W, 1e-6);
    }
}

// An app with a default bar for item 42 already shown. The app is declared before the bar, so it
// is built first and outlives the fixture's own hold on the bar.
struct MenuFixture {
    HeaderBarApp t;
    std::shared_ptr<HeaderBar_default> bar;
    explicit MenuFixture(const char* preset = kPreset)
    {
        bar = t.show<HeaderBar_default>(preset, R"({"screenTitle":"Offerte","targetView":"item","targetViewId":"42"})");
    }
    NodePtr subMenu() const { return bar->find("subMenu"); }
    // State 1 goes with the closed menu and state 2 with the open one.
    int toggle() const { return std::dynamic_pointer_cast<TwoStateView>(bar->find("menuToggle"))->state(); }
};

TEST(HeaderBarSubMenu, OpensClosesByATapAndClosesByItselfOnTheClock)
{
    using S = HeaderBar_default::MenuState;
    MenuFixture f;
    HeaderBarApp& t = f.t;
    const double T = t.inset();
    EXPECT_EQ(f.bar->menuState(), S::Closed);
    EXPECT_NEAR(f.subMenu()->y(), T, 1e-9);
    EXPECT_FALSE(f.subMenu()->mouseChildren());
    EXPECT_EQ(f.toggle(), 1);

    HeaderBarApp::tap(f.bar, "menuBtn");
    EXPECT_EQ(t.taps(), 1);
    EXPECT_EQ(f.bar->menuState(), S::Opening);
    t.run(150);
    HeaderBarApp::tap(f.bar, "menuBtn"); // during the slide: nothing
    EXPECT_EQ(t.taps(), 1);
    EXPECT_FALSE(f.subMenu()->mouseChildren());
    // 150 + 170 makes 320 ms since the tap, enough for the slide to end. The menu takes input only
    // from then on, not while it moves.
    t.run(170);
    EXPECT_EQ(f.bar->menuState(), S::Open);
    EXPECT_NEAR(f.subMenu()->y(), 56 + T, 1e-9);
    EXPECT_TRUE(f.subMenu()->mouseChildren());
    EXPECT_EQ(f.toggle(), 2);
    EXPECT_TRUE(f.subMenu()->find("menuShadow")->visible());

    // hb_submenu_stop_time is 4: the menu slides back by itself; a tap on the way cancels
    // that slide for a close of its own, with one feedback.
    t.run(4000 + 150);
    // The state still reads Open although the menu is already on its way up. The automatic slide
    // does not count as Closing, which is why the next tap is taken as a close and not ignored.
    EXPECT_EQ(f.bar->menuState(), S::Open);
    EXPECT_LT(f.subMenu()->y(), 56 + T);
    HeaderBarApp::tap(f.bar, "menuBtn");
    EXPECT_EQ(t.taps(), 2);
    EXPECT_EQ(f.bar->menuState(), S::Closing);
    t.run(320);
    EXPECT_EQ(f.bar->menuState(), S::Closed);
    EXPECT_NEAR(f.subMenu()->y(), T, 1e-9);
    EXPECT_FALSE(f.subMenu()->find("menuShadow")->visible()) << "the screen's own strip shows under the bar";

    // Open again with a single feedback; left alone it closes after the stop time.
    HeaderBarApp::tap(f.bar, "menuBtn");
    EXPECT_EQ(t.taps(), 3);
    // Opening slide, stop time and closing slide, one after the other. The feedback count must
    // stay at 3 afterwards, since closing by itself is no tap.
    t.run(320 + 4000 + 320);
    EXPECT_EQ(f.bar->menuState(), S::Closed);
    EXPECT_NEAR(f.subMenu()->y(), T, 1e-9);
    EXPECT_FALSE(f.subMenu()->mouseChildren());
    EXPECT_EQ(f.toggle(), 1);
    EXPECT_EQ(t.taps(), 3);
    // Home spans 38 to 10 units from the right edge, so 20 is well inside it, and 28 is half the
    // height of the menu row. The same point is touched again below with the menu open.
    t.touch(t.stg().baseW - 20, 56 + T + 28); // where home shows when open: the closed menu takes no input
    EXPECT_TRUE(t.recorded().calls.empty());

    HeaderBarApp::tap(f.bar, "menuBtn");
    t.run(320);
    t.touch(t.stg().baseW - 20, 56 + T + 28); // a real tap on home, in the open menu
    EXPECT_EQ(t.recorded().log(), QStringList{"backToMain"});
    // The three from before, one for opening the menu and one for home. The touch on the closed
    // menu added nothing.
    EXPECT_EQ(t.taps(), 5);
}

TEST(HeaderBarSubMenu, MenuOffShowsNoToggleAndKeepsTheControlsByName)
{
    MenuFixture f(R"({"headerbar_type":"default","headerbar_menu":"0","can_be_favorite":"1"})");
    EXPECT_FALSE(f.bar->find("menuToggle")->visible());
    EXPECT_FALSE(f.subMenu()->visible());
    HeaderBarApp::tap(f.bar, "menuBtn");
    // Longer than the 320 ms given to a slide elsewhere, so a menu that had wrongly begun to open
    // would be caught.
    f.t.run(400);
    EXPECT_EQ(f.bar->menuState(), HeaderBar_default::MenuState::Closed);
    EXPECT_EQ(f.t.taps(), 0);
    // Content wiring the favourite control finds it and nothing shows.
    ASSERT_TRUE(f.bar->find("subMenu.iconFav"));
    ASSERT_TRUE(f.bar->find("subMenu.favBtn"));
    EXPECT_TRUE(f.bar->enableFavorite());
    // Asks for real visibility, parents included: the control may be switched on, but the hidden
    // sub menu above it keeps it off the display.
    EXPECT_FALSE(f.bar->find("subMenu.iconFav")->shownOnStage());
}

TEST(HeaderBarFavorite, TogglesTheStoredFavouriteWithToastsAndTheCallersMark)
{
    HeaderBarApp t;
    auto row = Node::create("row");
    // The two children stand for states 1 and 2, in that order. The mark sits in the calling row,
    // which is handed to the app before the bar is shown.
    auto mark = TwoStateView::create("favoriteMC");
    mark->addChild(Node::create("off"));
    mark->addChild(Node::create("on"));
    row->addChild(mark);
    t.caller = row;
    auto bar = t.show<HeaderBar_default>(
        kPreset, R"({"screenTitle":"Mele||Golden","targetView":"item","targetViewId":"42","preset":"12"})");
    auto fav = std::dynamic_pointer_cast<TwoStateView>(bar->find("subMenu.iconFav"));
    EXPECT_FALSE(fav->visible()) << "hidden until content shows it";
    ASSERT_TRUE(bar->enableFavorite());
    EXPECT_TRUE(fav->visible());
    EXPECT_TRUE(bar->find("subMenu.favBtn")->visible());
    EXPECT_EQ(fav->state(), 1);

    HeaderBarApp::tap(bar, "subMenu.favBtn");
    EXPECT_EQ(fav->state(), 2);
    EXPECT_EQ(mark->state(), 2);
    // The key joins the target view and its id with an underscore. The entry keeps both halves of
    // the title as well as the unsplit form with its separator.
    const QJsonObject stored = t.m.defaults->activeFavorites.value("item_42").toObject();
    EXPECT_EQ(stored.value("fav_title"), "Mele");
    EXPECT_EQ(stored.value("fav_subtitle"), "Golden");
    EXPECT_EQ(stored.value("fav_target_hb_title"), "Mele||Golden");
    EXPECT_EQ(stored.value("fav_preset"), "12");

    HeaderBarApp::tap(bar, "subMenu.favBtn");
    EXPECT_EQ(fav->state(), 1);
    EXPECT_EQ(mark->state(), 1);
    EXPECT_FALSE(t.m.defaults->activeFavorites.contains("item_42"));
    EXPECT_EQ(t.m.fakes.toasts->texts(), (QStringList{"Aggiunto ai preferiti", "Rimosso dai preferiti"}));
    EXPECT_EQ(t.taps(), 2);

    // A stored favourite starts in state 2; content that knows better says so.
    HeaderBarApp::tap(bar, "subMenu.favBtn");
    // A fresh bar for the same item, so state 2 has to come from the store and not from the bar
    // that was tapped.
    bar = t.show<HeaderBar_default>(kPreset, R"({"screenTitle":"Mele","targetView":"item","targetViewId":"42"})");
    bar->enableFavorite();
    EXPECT_EQ(std::dynamic_pointer_cast<TwoStateView>(bar->find("subMenu.iconFav"))->state(), 2);
    // An explicit false wins over what the store said a moment ago.
    bar->enableFavorite({}, false);
    EXPECT_EQ(std::dynamic_pointer_cast<TwoStateView>(bar->find("subMenu.iconFav"))->state(), 1);
    bar->disableFavorite();
    EXPECT_FALSE(bar->find("subMenu.favBtn")->visible());

    // Only presets that allow favourites show the control.
    bar = t.show<HeaderBar_default>(R"({"headerbar_type":"default","can_be_favorite":"0"})");
    EXPECT_FALSE(bar->enableFavorite());
    EXPECT_FALSE(bar->find("subMenu.iconFav")->visible());
}

TEST(HeaderBarShare, OpensTheShareSheetAtTheControl)
{
    HeaderBarApp t;
    auto bar = t.show<HeaderBar_default>(kPreset, R"({"screenTitle":"Mele"})");
    EXPECT_FALSE(bar->find("subMenu.shareBtn")->visible());
    bar->enableShare("Guarda le mele", "https://app.selvor.it/mele");
    EXPECT_TRUE(bar->find("subMenu.iconShare")->visible());
    HeaderBarApp::tap(bar, "menuBtn");
    t.run(320);
    const NodePtr btn = bar->find("subMenu.shareBtn");
    HeaderBarApp::tap(bar, "subMenu.shareBtn");
    // This has to stop the test when nothing was shared, because first() needs a list that is not
    // empty.
    ASSERT_EQ(t.m.fakes.share->shared().size(), 1);
    const ShareRequest& r = t.m.fakes.share->shared().first();
    EXPECT_EQ(r.message, "Guarda le mele");
    EXPECT_EQ(r.address, "https://app.selvor.it/mele");
    EXPECT_NEAR(r.anchor.left(), btn->boundsIn(nullptr).left(), 0.5);
    // The anchor mixes two boxes: its left edge comes from the share control, its bottom from the
    // whole sub menu. Both are measured with no reference node, not in the bar's units.
    EXPECT_NEAR(r.anchor.bottom(), bar->find("subMenu")->boundsIn(nullptr).bottom(), 0.5);
    EXPECT_EQ(bar->menuState(), HeaderBar_default::MenuState::Open) << "a share tap leaves the menu open";
    EXPECT_EQ(t.taps(), 2);
}

TEST(HeaderBarBack, FollowsAPagesBackLinkOrLeavesTheScreenOnce)
{
    HeaderBarApp t;
    auto bar = t.show<HeaderBar_default>(kPreset, R"({"screenTitle":"Volantino","targetView":"webview"})");
    bar->backLink = "https://app.selvor.it/volantino/pagina-1";
    HeaderBarApp::tap(bar, "backBtn");
    ASSERT_EQ(t.recorded().log(), QStringList{"followBackLink"});
    EXPECT_EQ(t.recorded().last().node, t.screen);
    EXPECT_EQ(t.taps(), 0) << "no feedback when following a back link";
    EXPECT_TRUE(t.screen->mouseChildren()) << "the screen stays";

    // Without a link: the menu closes, the screen's input goes off and it is left, once.
    bar->backLink.clear();
    HeaderBarApp::tap(bar, "menuBtn");
    // Stops in the middle of the opening slide. The clock is not run again after the back tap, so
    // the menu must be shut and in place at once, without a closing slide.
    t.run(100);
    HeaderBarApp::tap(bar, "backBtn");
    EXPECT_EQ(bar->menuState(), HeaderBar_default::MenuState::Closed);
    EXPECT_NEAR(bar->find("subMenu")->y(), t.inset(), 1e-9);
    EXPECT_FALSE(t.screen->mouseEnabled());
    EXPECT_FALSE(t.screen->mouseChildren());
    EXPECT_EQ(t.recorded().log(), (QStringList{"followBackLink", "screenExit"}));
    EXPECT_EQ(t.recorded().last().node, t.screen);
    EXPECT_EQ(t.taps(), 2); // the menu tap and the back tap
    // A second tap on a screen that is already being left must add neither a router call nor a
    // feedback.
    HeaderBarApp::tap(bar, "backBtn");
    EXPECT_EQ(t.recorded().calls.size(), 2u);
    EXPECT_EQ(t.taps(), 2);
}

} // namespace
