// The in-row ad row: its height and picture by device, its titles, its tap by target
// kind, and its view event.
#include "support/ListApp.h"

#include "display/Filters.h"
#include "platform/Analytics.h"
#include "platform/UrlOpener.h"
#include "views/itemlists/InrowAdRow.h"

#include <gtest/gtest.h>

namespace {

// Serves a list of three items with ad records and checks the rows that the ads become. ad merges
// a case's keys into a complete default record, and openAds sets consent, preset and parameters
// before it opens the list, since a view event can already be sent during opening. The tests then
// read the row's children by name, and the fakes for picture requests, analytics events, opened
// addresses and haptics. p is the indent unit of the expected positions.
constexpr double p = 10;

// An ad: aspect keys over a 120/180-high banner with a picture, a screen target.
QJsonObject ad(const char* aspectKeys = "{}", const char* navigation = nullptr, const QString& id = "9")
{
    QJsonObject aspect = ListApp::json(R"({"show_in": "all", "k2categoriesId": "", "element_height": "120",
        "element_height_t": "180", "element_image_phone": "images/ads/p.png", "element_image_tablet": "images/ads/t.png",
        "element_background_scale": "proportionalOutside", "element_background_vAlign": "center",
        "element_background_hAlign": "left", "element_rowdiv_color": "", "use_row_div": "1", "title": "Grigliata",
        "subtitle": "Tutto per la brace", "titles_position": "bottom", "titles_drop_shadow": "0"})");
    const QJsonObject extra = ListApp::json(aspectKeys);
    // insert replaces a key that is already there, so a case names only what differs from the
    // defaults, and "{}" changes nothing.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        aspect.insert(it.key(), it.value());
    QJsonObject out{{"id", id}, {"aspect_params", aspect},
                    {"preset_override", QJsonObject{{"headerbar_type", "default"}}}};
    // Null takes the default screen target, while "{}" gives an empty object, for which the key is
    // left out of the record altogether.
    const QJsonObject nav = ListApp::json(navigation ? navigation : R"({"targetView": "screen", "targetViewId": "20",
        "target_headerbar_title": "Barbecue||Offerte", "preset": "1", "Event_label": "bbq-maggio"})");
    if (!nav.isEmpty())
        out.insert("navigation_params", nav);
    return out;
}

// The row handle is declared last and so released first, before the app.
struct Opened {
    std::unique_ptr<ListApp> t;
    std::shared_ptr<inrowad_ItemListRow> row;
};

// A list of three items with `ads` from before the second item on, laid out.
Opened openAds(const char* profile, const QJsonArray& ads, bool consent = true,
               const QJsonValue& categories = ListApp::category("12", "Offerte", 3))
{
    Opened o{std::make_unique<ListApp>(ListApp::on(profile)), nullptr};
    ListApp& t = *o.t;
    // Has to happen before the list opens, or the first view event would be decided with consent
    // still given.
    if (!consent) {
        t.defaults->gdprEnabled = false;
        t.defaults->gdprStatus = "declined";
    }
    // The fonts and colours are the fallback values that the titles test expects, such as size 13
    // and #445566 for a subtitle.
    t.preset("41", R"({"load_adv": "1", "itemlist_show_cat_mainblock": "0", "contents_ui_color": "#336699",
                       "itemlist_items_title_font_type": "option-bold", "itemlist_items_title_font_size": "19",
                       "itemlist_items_title_font_color": "#112233", "itemlist_items_subtitle_font_type": "option-light",
                       "itemlist_items_subtitle_font_size": "13", "itemlist_items_subtitle_font_color": "#445566"})");
    // The first ad follows the first item, and after that one ad follows each item while ads last.
    // Two ads among three items give item, ad, item, ad, item.
    t.params(R"({"inrow_first_row": "1", "inrow_ads_rithm": "1"})");
    t.serveList("12", ListApp::answer(categories, ListApp::items(3), {}, ads));
    t.openList("12");
    // Keeps the first ad row in list order; the pointer stays null when the list has none.
    for (const NodePtr& n : t.listViews())
        if (auto a = std::dynamic_pointer_cast<inrowad_ItemListRow>(n); a && !o.row)
            o.row = a;
    return o;
}

int inrowViews(const ListApp& t)
{
    int n = 0;
    // The comparison adds 1 or 0, so this counts the events that match in both category and
    // character.
    for (const auto& e : t.fakes.analytics->eventsNamed("select_content"))
        n += e.param("item_category") == "Inrow" && e.param("character") == "View";
    return n;
}

// One ad sits right before item-1, so the distance between the two is the slot the list reserved
// for the ad.
TEST(InrowAd, HeightAndPictureByDevice)
{
    struct Case {
        const char* profile;
        const char* keys;
        double H;
        const char* picture; // nullptr: none asked for
    };
    // A tablet without its own picture takes the phone's, but a phone without one does not take
    // the tablet's. Heights have no such fallback: an empty tablet height gives 0 and not the
    // phone's 120.
    for (const Case& c : {Case{"android-phone", "{}", 120, "/ads/p.png"}, Case{"ios-tablet", "{}", 180, "/ads/t.png"},
                          Case{"ios-tablet", R"({"element_image_tablet": ""})", 180, "/ads/p.png"},
                          Case{"android-phone", R"({"element_image_phone": ""})", 120, nullptr},
                          Case{"ios-tablet", R"({"element_height_t": ""})", 0, nullptr}}) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.keys);
        const Opened o = openAds(c.profile, {ad(c.keys)});
        ListApp& t = *o.t;
        ASSERT_TRUE(o.row);
        const double W = t.stg->baseW;
        EXPECT_DOUBLE_EQ(o.row->H, c.H);
        EXPECT_DOUBLE_EQ(t.row("item-1")->y() - o.row->y(), c.H) << "the slot is the record's height";
        // Stays empty when no ad picture was asked for. The folder in the path keeps the items'
        // own pictures out of the comparison.
        QString asked;
        for (const ImageRequest& r : t.fakes.images->requests())
            if (r.url.path().contains("/ads/"))
                asked = r.url.path();
        EXPECT_EQ(asked, c.picture ? QString("/images") + c.picture : QString());
        // A row without height has no tap area and reports no view although its target is valid,
        // and the checks on its parts further down do not apply.
        if (c.H == 0) {
            EXPECT_FALSE(o.row->visible()) << "a row without room shows nothing over its neighbours";
            EXPECT_FALSE(o.row->tapArea());
            EXPECT_EQ(inrowViews(t), 0);
            continue;
        }
        EXPECT_DOUBLE_EQ(o.row->child("fullColorContainer")->width(), W);
        EXPECT_DOUBLE_EQ(o.row->child("fullColorContainer")->height(), c.H);
        const NodePtr divider = o.row->child("rowDiv");
        ASSERT_TRUE(divider);
        // The divider starts at the row's lower edge, at y = 120 on the phone.
        EXPECT_DOUBLE_EQ(divider->y(), c.H);
        // The last child is drawn on top, so the wrapper's picture cannot cover the divider.
        EXPECT_EQ(o.row->childIndex(divider.get()), o.row->numChildren() - 1) << "above the wrapper";
        const NodePtr tap = o.row->tapArea();
        ASSERT_TRUE(tap);
        // The name ends in the ad's id, 9 by default.
        EXPECT_EQ(tap->name(), "ButtonInrowAd9");
        EXPECT_DOUBLE_EQ(tap->width(), W);
        EXPECT_DOUBLE_EQ(tap->height(), c.H);
        if (c.picture) {
            const NodePtr wrapper = o.row->child("wrapper");
            EXPECT_EQ(wrapper->childIndex(wrapper->child("inrowImageBox").get()), 0) << "under titles and tap area";
            // As the last child the tap area lies over picture and titles, so neither can take the
            // tap from it.
            EXPECT_EQ(wrapper->childIndex(tap.get()), wrapper->numChildren() - 1);
        }
    }
    // No divider asked for: none.
    const Opened o = openAds("android-phone", {ad(R"({"use_row_div": "0"})")});
    EXPECT_FALSE(o.row->child("rowDiv"));
}

// The table covers which texts exist and where they go; a single ad after the loop covers formats
// and outlines.
TEST(InrowAd, TitlesPlaceFormatsOutlinesAndShadowBand)
{
    struct Case {
        const char* name;
        const char* keys;
        bool title, subtitle;
        bool top;
        // Below, the name only tells whether a band is expected; its place is checked through its
        // bounds.
        const char* band; // nullptr: none
    };
    const std::vector<Case> cases = {
        {"both at the bottom", "{}", true, true, false, nullptr},
        {"both at the top with a band", R"({"titles_position": "top", "titles_drop_shadow": "1",
            "titles_drop_shadow_color": "#000000"})", true, true, true, "dropshadow_TB"},
        {"subtitle alone, band at the bottom", R"({"title": "", "titles_drop_shadow": "1"})", false, true, false,
         "dropshadow_BT"},
        {"title alone", R"({"subtitle": ""})", true, false, false, nullptr},
        {"no texts: no box and no band", R"({"title": "", "subtitle": "", "titles_drop_shadow": "1"})", false, false,
         false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Opened o = openAds("android-phone", {ad(c.keys)});
        ASSERT_TRUE(o.row);
        // The phone height from the default record, which none of these cases changes.
        const double H = 120;
        const double W = o.t->stg->baseW;
        const NodePtr wrapper = o.row->child("wrapper");
        const NodePtr box = wrapper->child("TitlesBox");
        EXPECT_EQ(bool(box), c.title || c.subtitle);
        const NodePtr band = wrapper->child("titlesShadow");
        EXPECT_EQ(bool(band), bool(c.band));
        // Without texts the missing box and band have been checked already, and there is nothing
        // left to measure.
        if (!box)
            continue;
        const auto title = ListStyle::text(*box, "TitleTF");
        const auto subtitle = ListStyle::text(*box, "SubtitleTF");
        EXPECT_EQ(bool(title), c.title);
        EXPECT_EQ(bool(subtitle), c.subtitle);
        // A missing line counts as 0, so T is the height of the texts that are really there.
        const double T = (title ? title->height() : 0) + (subtitle ? subtitle->height() : 0);
        EXPECT_DOUBLE_EQ(o.row->titlesHeight, T);
        EXPECT_DOUBLE_EQ(box->x(), 2 * p);
        // The box keeps 20 from the edge it belongs to. With T = 40 it starts at 20 at the top, or
        // at 120 - 20 - 40 = 60 at the bottom.
        EXPECT_DOUBLE_EQ(box->y(), c.top ? 2 * p : H - 2 * p - T);
        if (subtitle) {
            // On its own the subtitle moves up to 0 instead of leaving room for a title.
            EXPECT_DOUBLE_EQ(subtitle->y(), title ? title->height() : 0);
            EXPECT_DOUBLE_EQ(subtitle->width(), W - 4 * p);
        }
        if (band) {
            // Taken in the row's coordinates, so any scaling or flipping of the band is already
            // included.
            const QRectF b = band->boundsIn(o.row.get());
            // The band is one indent higher than the texts: 50 for T = 40. It starts from the
            // row's edge and not from the box, so with the box 20 in from that edge it does not
            // reach the far side of the texts.
            EXPECT_NEAR(b.height(), T + p, 1e-9);
            EXPECT_NEAR(b.width(), W, 1e-9);
            EXPECT_NEAR(c.top ? b.top() : b.bottom(), c.top ? 0 : H, 1e-9);
            // A lower index is drawn first, which puts the band behind the titles.
            EXPECT_LT(wrapper->childIndex(band.get()), wrapper->childIndex(box.get()));
        }
    }

    // The ad's own font with an empty colour keeps the preset's colour; a subtitle
    // without the ad's font takes the preset's whole format. Outlines by thickness.
    const Opened o = openAds("android-phone",
                             {ad(R"({"element_title_font_type": "special-font", "element_title_font_size": "24",
                                     "element_title_font_color": "", "element_subtitle_font_size": "30",
                                     "element_subtitle_font_color": "#FF0000", "element_title_drop_shadow": "1",
                                     "element_title_drop_shadow_color": "#000000", "element_subtitle_drop_shadow": "0"})")});
    const NodePtr box = o.row->child("wrapper")->child("TitlesBox");
    const TextFormat title = ListStyle::text(*box, "TitleTF")->defaultTextFormat();
    EXPECT_EQ(title.font, "special-font");
    EXPECT_EQ(title.size, 24);
    // Font and size come from the ad, but its colour is empty, so the preset's #112233 remains.
    EXPECT_EQ(title.color, 0x112233u);
    const TextFormat subtitle = ListStyle::text(*box, "SubtitleTF")->defaultTextFormat();
    EXPECT_EQ(subtitle.font, "option-light");
    // The ad's 30 and #FF0000 are both passed over, because it names no subtitle font; size and
    // colour are not taken singly.
    EXPECT_EQ(subtitle.size, 13);
    EXPECT_EQ(subtitle.color, 0x445566u);
    const auto titleFilters = ListStyle::text(*box, "TitleTF")->filters();
    ASSERT_EQ(titleFilters.size(), 1u);
    // A thickness of 1 is multiplied by the stage scale and rounded to whole pixels, so a scale of
    // 1.5 would give a blur of 2.
    EXPECT_EQ(std::dynamic_pointer_cast<GlowFilter>(titleFilters.front())->blurX, std::round(o.t->stg->stageScale));
    EXPECT_TRUE(ListStyle::text(*box, "SubtitleTF")->filters().empty()) << "thickness 0 draws none";
}

// Views are counted before the tap and everything else after it, so that showing an ad and tapping
// it are judged apart.
TEST(InrowAd, TapByTargetKind)
{
    struct Case {
        const char* name;
        const char* navigation;
        bool tapArea;
        bool viewEvent;
        const char* opens;   // the screen a tap opens, nullptr: none
        const char* browser; // the address a tap opens, nullptr: none
    };
    // Tap area and view event do not go together. An outside target without an address is reported
    // as shown but cannot be tapped. The refused scheme can be tapped yet opens nothing, and with
    // no Event_label it expects no view event. That record needs the R"x( delimiter because its
    // text contains a bracket followed by a quote, which would end a plain raw string.
    const std::vector<Case> cases = {
        {"a screen", nullptr, true, true, "20", nullptr},
        {"none", R"({"targetView": "none", "Event_label": "x"})", false, false, nullptr, nullptr},
        {"no navigation record", "{}", false, false, nullptr, nullptr},
        {"a record without a target", R"({"Event_label": "x"})", false, false, nullptr, nullptr},
        {"outside address", R"({"targetView": "external", "externalUrl": "https://www.selvor.it/bbq", "Event_label": "x"})",
         true, true, nullptr, "https://www.selvor.it/bbq"},
        {"outside without address", R"({"targetView": "external", "externalUrl": "", "Event_label": "x"})", false, true,
         nullptr, nullptr},
        {"refused scheme", R"x({"targetView": "external", "externalUrl": "javascript:alert(1)"})x", true, false, nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Opened o = openAds("android-phone", {ad("{}", c.navigation)});
        ListApp& t = *o.t;
        ASSERT_TRUE(o.row);
        const ScreenPtr list = t.screens->current();
        EXPECT_EQ(bool(o.row->tapArea()), c.tapArea);
        EXPECT_EQ(inrowViews(t), c.viewEvent ? 1 : 0);
        // Drops the view event, so that whatever is found after the tap was caused by the tap.
        t.fakes.analytics->clear();
        // Taps the row and not its tap area, which some cases do not have; those must then stay on
        // the list.
        t.tap(o.row);
        t.settle(600);
        const ScreenPtr now = t.screens->current();
        if (c.opens) {
            ASSERT_NE(now, list);
            EXPECT_EQ(now->targetViewId(), c.opens);
            // The opened screen takes its name from target_headerbar_title in the navigation
            // record.
            EXPECT_EQ(now->datas.str("name"), "Barbecue||Offerte");
            EXPECT_EQ(now->presets.str("headerbar_type"), "default") << "the ad's preset override";
            EXPECT_EQ(now->caller.lock(), o.row);
        } else {
            EXPECT_EQ(now, list);
        }
        // Also covers the refused scheme: the tap goes through, but no address may reach the
        // opener.
        EXPECT_EQ(t.fakes.urls->opened().size(), c.browser ? 1 : 0);
        if (c.browser) {
            EXPECT_EQ(t.fakes.urls->opened().front().toString(), c.browser);
            const auto events = t.fakes.analytics->eventsNamed("select_content");
            // Exactly one event for an outside address; its fields are read from the front, so the
            // size is asserted first.
            ASSERT_EQ(events.size(), 1);
            EXPECT_EQ(events.front().param("item_category"), "External URL");
            EXPECT_EQ(events.front().param("character"), c.browser);
            EXPECT_EQ(events.front().param("item_name"), "[ From: " + list->name() + " ]");
        }
        // The haptic answers the tap area and not the result, so it plays once for the refused
        // scheme too.
        EXPECT_EQ(int(t.fakes.haptics->played().size()), c.tapArea ? 1 : 0);
    }
}

// The empty array passed as categories stands for an answer that does not say which category the
// list shows.
TEST(InrowAd, AnAnswerWithoutCategoriesShowsAllAndButAdsOnly)
{
    QJsonObject only = ad("{}", nullptr, "only");
    QJsonObject but = ad("{}", nullptr, "but");
    QJsonObject all = ad("{}", nullptr, "all");
    // The pairs hold pointers, so the loop changes the records themselves and not copies.
    for (const auto& [record, showIn] : {std::pair{&only, "only"}, std::pair{&but, "but"}}) {
        // toObject returns a copy, so the changed aspect has to be put back into the record below.
        QJsonObject aspect = record->value("aspect_params").toObject();
        aspect.insert("show_in", showIn);
        aspect.insert("k2categoriesId", QJsonArray{"12"});
        record->insert("aspect_params", aspect);
    }
    const Opened o = openAds("android-phone", {only, but, all}, true, QJsonArray());
    // Ads and items go into one list, so the check covers both which ads are shown and where they
    // stand.
    QStringList order;
    for (const NodePtr& n : o.t->listViews())
        if (auto a = std::dynamic_pointer_cast<inrowad_ItemListRow>(n))
            order << a->datas.str("id");
        else if (n->name().startsWith("item-"))
            order << n->name();
    // With no category known, the ad meant only for 12 cannot match and is left out, while the one
    // for everything but 12 stays. The two remaining ads keep their served order and follow item-0
    // and item-1.
    EXPECT_EQ(order, QStringList({"item-0", "but", "item-1", "all", "item-2"}));
}

TEST(InrowAd, ViewEventOncePerShowingAndOnlyWithConsent)
{
    for (const bool consent : {true, false}) {
        SCOPED_TRACE(consent ? "consent" : "no consent");
        const Opened o = openAds("android-phone", {ad()}, consent);
        ListApp& t = *o.t;
        ASSERT_TRUE(o.row);
        // Further time and another frame give a row that reports on each layout or frame the
        // chance to send a second event.
        t.settle(1000);
        t.stage->prepareFrame();
        EXPECT_EQ(inrowViews(t), consent ? 1 : 0);
        if (consent) {
            const auto events = t.fakes.analytics->eventsNamed("select_content");
            // The event's item_name is the Event_label of the ad's navigation record.
            EXPECT_EQ(events.front().param("item_name"), "bbq-maggio");
        }
        if (!consent) {
            // Stricter than the count above: without consent nothing at all may be sent, whatever
            // the event's name.
            EXPECT_TRUE(t.fakes.analytics->events().isEmpty());
        }
    }
}

} // namespace
