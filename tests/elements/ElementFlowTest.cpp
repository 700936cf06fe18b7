// The element list of a screen: the flow of rows and boxes, the skip rules, the
// records the views get, the fade-ins, the favourite control and failed answers.
#include "ElementScreen.h"

#include "display/TwoStateView.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The layout text decides which branch of elementsOf builds the record. params must be the text of
// one JSON object; text that doesn't parse gives an empty object without any error, so a typo here
// shows up only as missing keys.
struct Entry {
    const char* layout; // a link layout, or "type:N" for an element of type N
    const char* params = "{}";
};

// Elements "1", "2", ... of the given layouts, each linking to screen 20.
QByteArray elementsOf(const std::vector<Entry>& entries)
{
    QJsonArray list;
    int id = 0;
    for (const Entry& s : entries) {
        QJsonObject params = QJsonDocument::fromJson(s.params).object();
        // Ids count up from "1" in list order, which is what lets the tests look up entry i as
        // element i + 1.
        QJsonObject e{{"id", QString::number(++id)},
                      {"aspect_params", QJsonObject{{"title", "Offerte"}}},
                      {"navigation_params", QJsonObject{{"targetView", "screen"}, {"targetViewId", "20"}}},
                      {"preset_override", QJsonObject()}};
        const QString layout = QLatin1String(s.layout);
        if (layout.startsWith("type:")) {
            // Drops the five characters of "type:", so "type:4" gives the type "4".
            const QString type = layout.mid(5);
            e.insert("type", type);
            // Types other than "2" and "3" get the slideshow key, so an element type with a params
            // key of its own needs a branch here before a test can use it.
            const char* key = type == "2" ? "textual_params" : type == "3" ? "setting_params" : "slideshow_params";
            e.insert(QLatin1String(key), params);
        } else {
            // The layout is inserted after the given params are parsed, so it replaces a "layout"
            // key they may hold.
            params.insert("layout", layout);
            e.insert("type", "1");
            e.insert("link_params", params);
        }
        list.append(e);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

void registerStandIns(ElementScreen& e)
{
    for (const char* name : {"LinkBox_dinamic", "slideshowRow", "textualRow", "settingRow"})
        e.t.factory->registerView(QLatin1String(name), [] { return std::make_shared<StandInElement>(); });
}

// A missing marker gives NAN, which fails every EXPECT_NEAR, so the test reports the case and
// carries on instead of following a null pointer.
double markerY(const ContentContainer& c)
{
    const NodePtr m = c.child("EmptyContentHeightMarker");
    return m ? m->y() : NAN;
}

} // namespace

// Each case lays out a list on one device and compares the place of each element, then the cursor
// left on the container and the marker at the end. The places are for a phone 400 units wide and a
// tablet 700 wide.
TEST(ElementFlowTest, RowsAndBoxesFlowIntoLines)
{
    struct Case {
        const char* what;
        const char* device;
        std::vector<Entry> entries;
        // One place per entry, in list order. The loop runs over the places, so an entry without
        // one would go unchecked.
        std::vector<QPointF> places;
        double end; // the cursor (and the end marker) after the list
    };
    const double row = 80, rowL = 112; // the templates' heights
    // The steps are percentages of the width: 33.3333 % of 400 is 133.3332, so three thirds stand
    // at 0, 133.3332 and 266.6664, and the next line begins 133 lower. In the mixed case the half
    // box moves the cursor to x 200, the row is placed there and closes the line, and the line is
    // as high as that row: the third element stands at y 80, not 200, and the list ends at 160.
    const Case cases[] = {
        {"rows one under another", "android-phone", {{"LinkRow"}, {"LinkRow_L"}, {"LinkRow"}},
         {{0, 0}, {0, row}, {0, row + rowL}}, 2 * row + rowL},
        {"three thirds fill a line", "android-phone", {{"LinkBox_third"}, {"LinkBox_third"}, {"LinkBox_third"}, {"LinkRow"}},
         {{0, 0}, {133.3332, 0}, {266.6664, 0}, {0, 133}}, 133 + row},
        {"two halves advance by half the width", "android-phone", {{"LinkBox_half"}, {"LinkBox_half"}, {"LinkRow"}},
         {{0, 0}, {200, 0}, {0, 200}}, 200 + row},
        {"a row after a half box stays on its line, which advances by the row", "android-phone",
         {{"LinkBox_half"}, {"LinkRow"}, {"LinkRow"}}, {{0, 0}, {200, 0}, {0, row}}, 2 * row},
        {"a last line that never fills up is closed", "android-phone", {{"LinkRow"}, {"LinkBox_third"}, {"LinkBox_third"}},
         {{0, 0}, {0, row}, {133.3332, row}}, row + 133},
        {"dynamic boxes advance by the box that closes the line", "android-phone",
         {{"LinkBox_dinamic", R"({"element_width": "50", "element_height": "120"})"},
          {"LinkBox_dinamic", R"({"element_width": "50", "element_height": "90"})"}},
         {{0, 0}, {200, 0}}, 90},
        {"tablet: thirds are 233 high", "ios-tablet", {{"LinkBox_third"}, {"LinkBox_third"}, {"LinkBox_third"}, {"LinkBox_half"}, {"LinkBox_half"}},
         {{0, 0}, {233.3331, 0}, {466.6662, 0}, {0, 233}, {350, 233}}, 233 + 350},
        {"tablet: dynamic heights are the _t ones, an empty one 0", "ios-tablet",
         {{"LinkBox_dinamic", R"({"element_width": "100", "element_height": "50", "element_height_t": "70"})"},
          {"LinkBox_dinamic", R"({"element_width": "100", "element_height": "50", "element_height_t": ""})"},
          {"LinkRow"}},
         {{0, 0}, {0, 70}, {0, 70}}, 70 + row},
    };
    for (const Case& c : cases) {
        // A new app for each case, since the device is fixed at construction and ids start again
        // at "1".
        ElementScreen e(ElementScreen::device(c.device));
        registerStandIns(e);
        const ContentContainer& content = e.home(elementsOf(c.entries).constData());
        for (size_t i = 0; i < c.places.size(); ++i) {
            const NodePtr v = e.element(QString::number(i + 1));
            // Stops the test here, because the lines below read through the pointer.
            ASSERT_TRUE(v) << c.what << ": element " << i + 1;
            EXPECT_NEAR(v->x(), c.places[i].x(), 1e-3) << c.what << ": element " << i + 1;
            EXPECT_NEAR(v->y(), c.places[i].y(), 1e-3) << c.what << ": element " << i + 1;
        }
        EXPECT_NEAR(content.nextY, c.end, 1e-3) << c.what;
        // The cursor is back at the left edge even when the last line was never filled, as with
        // two thirds after a row.
        EXPECT_EQ(content.nextX, 0) << c.what;
        EXPECT_NEAR(markerY(content), c.end, 1e-3) << c.what;
        EXPECT_EQ(content.children().back()->name(), "EmptyContentHeightMarker") << c.what << ": added last";
        // The small allowance covers rounding in the extent. Only a lower bound is checked, as a
        // view may reach below the cursor: a half box of 200 beside a row of 80 does.
        EXPECT_GE(content.fullExtent().bottom() + 1e-6, c.end) << c.what << ": the content reaches the cursor";
    }
}

TEST(ElementFlowTest, AFullHeightSlideshowFillsTheAreaBelowTheFixedHeaders)
{
    ElementScreen e;
    registerStandIns(e);
    e.home(elementsOf({{"type:4", R"({"slideshow_full_height": "1"})"}, {"LinkRow"}}).constData());
    const ScreenPtr s = e.screen();
    // The stage and header heights are in pixels while y is in content units, hence the division
    // by the stage scale after the subtraction.
    EXPECT_NEAR(e.element("2")->y(), (e.t.stg->stageH - s->fixedHeadersH) / e.t.stg->stageScale, 1e-6);
}

// The flow completes the link records while it places them. This checks which keys it sets for a
// half, a third and a dynamic box, and that the results reach both the views and the screen's
// list.
TEST(ElementFlowTest, TheLayoutWritesWidthsIntoTheElementsOwnRecords)
{
    ElementScreen e;
    registerStandIns(e);
    e.home(elementsOf({{"LinkBox_half", R"({"show_suggested_height": "1", "element_height": "300"})"},
                       {"LinkBox_third", R"({"show_suggested_height": "1"})"},
                       {"LinkBox_dinamic", R"({"element_width": "25", "element_height": "40"})"}})
               .constData());
    const auto half = e.link("1");
    EXPECT_EQ(half->TypeParams.num("element_width"), 50);
    // The comparison is with a JSON false. The text "1" that was sent is replaced by a value of
    // another type, so a check against "0" would not match.
    EXPECT_EQ(half->TypeParams.value("show_suggested_height"), QJsonValue(false));
    EXPECT_EQ(half->TypeParams.value("element_height"), QJsonValue(false));
    EXPECT_FALSE(half->child("suggestedHeightTF")) << "a half box made here never shows its suggested height";
    // The width is the rounded percentage and not an exact third, and the tolerance is tight
    // enough to tell them apart. The flow test's 133.3332 follows from this number.
    EXPECT_NEAR(e.link("2")->TypeParams.num("element_width"), 33.3333, 1e-9);
    // Only the half box has the flag switched off; the third keeps the "1" it was sent.
    EXPECT_TRUE(e.link("2")->child("suggestedHeightTF"));
    EXPECT_EQ(ElementView::of(*e.element("3"))->TypeParams.str("element_width"), "25") << "the server's width stays";
    // The screen keeps the records as the layout left them.
    EXPECT_EQ(e.screen()->elements.toArray()[0].toObject()["link_params"].toObject()["element_width"].toDouble(), 50);
}

// Each case puts one element that must be skipped in front of a plain row with id "9". The row
// standing at y 0 proves that the skipped element neither moved the cursor nor stopped the list.
TEST(ElementFlowTest, SkippedElementsTakeNoSpaceAndUnknownOnesSaySo)
{
    struct Case {
        const char* what;
        const char* elements;
        // May be left empty. It runs after the app is made and before the home screen opens, so
        // the settings are in place when the list is read.
        std::function<void(ElementScreen&)> setUp;
        const char* debug; // what the debug message says ("" for none)
    };
    // The first two cases are ordinary settings and expect no particular message; the other four
    // are records the app can't show, and each must name its reason.
    const Case cases[] = {
        {"shown only with location, which is off",
         R"([{"id":"1","type":"1","link_params":{"layout":"LinkRow"},"aspect_params":{"element_show_onGeo_unavailable":"0"}}])",
         [](ElementScreen& e) { e.t.defaults->geoEnabled = false; }, ""},
        {"the user screen while users are off",
         R"([{"id":"1","type":"1","link_params":{"layout":"LinkRow"},"navigation_params":{"targetView":"system","systemCall":"user"}}])",
         [](ElementScreen& e) { e.t.params(R"({"users_enabled": "0"})"); }, ""},
        {"an unknown element type", R"([{"id":"1","type":"7"}])", {}, "element type \"7\""},
        {"a layout the app has no view for", R"([{"id":"1","type":"1","link_params":{"layout":"LinkRow_plaid"}}])",
         {}, "no view \"LinkRow_plaid\""},
        {"a link without a layout", R"([{"id":"1","type":"1","link_params":{}}])", {}, "without a layout"},
        {"not a record", R"(["LinkRow"])", {}, "not a record"},
    };
    for (const Case& c : cases) {
        ElementScreen e;
        if (c.setUp)
            c.setUp(e);
        // replace() changes every "]" in the text, so a case's list may hold just the closing one.
        // An array inside a record would get the extra row as well and break the JSON.
        const QByteArray list = QByteArray(c.elements).replace("]", ",{\"id\":\"9\",\"type\":\"1\",\"link_params\":{\"layout\":\"LinkRow\"}}]");
        e.home(list.constData());
        EXPECT_FALSE(e.element("1")) << c.what;
        ASSERT_TRUE(e.element("9")) << c.what;
        EXPECT_EQ(e.element("9")->y(), 0) << c.what << ": the skipped element takes no space";
        if (*c.debug) {
            EXPECT_TRUE(e.debugSaid(QLatin1String(c.debug))) << c.what << ": " << e.debugs.join(" | ").toStdString();
        }
    }

    // A vibration setting on a device that can't vibrate.
    ElementScreen tablet(ElementScreen::device("android-tablet"));
    // With settingRow registered, a missing element "1" can't be put down to a missing view: the
    // vibration rule is what skips it.
    registerStandIns(tablet);
    tablet.home(elementsOf({{"type:3", R"({"settingType": "vibration", "element_height": "60"})"},
                            {"type:3", R"({"settingType": "audio", "element_height": "60"})"}})
                    .constData());
    EXPECT_FALSE(tablet.element("1"));
    // The audio setting has the same type and height, so the rule goes by settingType and not by
    // the kind of element.
    EXPECT_EQ(tablet.element("2")->y(), 0);
}

TEST(ElementFlowTest, AnEmptyListAddsNothingAndStillEndsTheLoad)
{
    ElementScreen e;
    const ContentContainer& content = e.home("[]");
    // Not even the end marker is added, unlike after a list with elements.
    EXPECT_EQ(content.numChildren(), 0);
    EXPECT_FALSE(e.t.messages->preloaderShown());
}

// The checks follow one timeline with fades of 0.3 s, the fixture's content_animation_time. After
// 40 ms the views exist and the second hasn't moved, 300 ms later the first is done and the second
// under way, and after another 700 ms all have arrived.
TEST(ElementFlowTest, AnimatedElementsFadeInOneAfterAnother)
{
    ElementScreen e;
    e.t.preset("10", R"({"elements_use_animation": "1"})");
    e.t.answerScreen("home", elementsOf({{"LinkRow"}, {"LinkRow"}, {"LinkRow"}}).constData(), 20);
    e.t.openHome(400); // entered (0.3 s), not yet answered
    e.t.settle(40);
    ASSERT_TRUE(e.element("3"));
    const auto first = e.element("1"), second = e.element("2"), third = e.element("3");
    EXPECT_EQ(first->y(), 0) << "the first stands at y 0 and fades in place";
    // 80 - 20 = 60. The exact comparison also shows that the second element waits its turn, since
    // a fade under way would already have moved it.
    EXPECT_EQ(second->y(), 80 - 2 * 10) << "the others come from two indents above their place";
    EXPECT_EQ(third->alpha(), 0);
    e.t.settle(300);
    EXPECT_EQ(first->alpha(), 1);
    EXPECT_GT(second->alpha(), 0);
    EXPECT_EQ(third->alpha(), 0) << "in turn";
    e.t.settle(700);
    EXPECT_EQ(third->alpha(), 1);
    // Two rows of 80 above it: the fade ends at the place the flow gave the element.
    EXPECT_EQ(third->y(), 160);
}

TEST(ElementFlowTest, FailedAnswersKeepThePreloaderAndEachScreenGetsItsOwnAnswer)
{
    ElementScreen e;
    e.home("[]");
    // The rule matches requests for id "30" alone, so the home screen's own answer isn't touched.
    e.t.http().on([](const HttpRequest& r) { return r.var("id") == "30"; }, FakeAnswer::httpStatus(500));
    e.t.open(ScreenApp::target("Rotto", "screen", "30"));
    e.t.settle(1000);
    EXPECT_TRUE(e.t.messages->preloaderShown());
    EXPECT_TRUE(e.debugSaid("no usable answer"));
    EXPECT_EQ(e.screen()->contentContainer->numChildren(), 0);

    // Two screens under way at once, the first answered last: each gets its own elements.
    ElementScreen f;
    f.home("[]");
    // Screen 20 answers after 900 ms and screen 21 after 20 ms. With 21 opened 450 ms after 20,
    // the answer for 21 comes first and the one for 20 arrives while 21 is the current screen.
    f.t.answerScreen("20", elementsOf({{"LinkRow"}}).constData(), 900);
    f.t.answerScreen("21", elementsOf({{"LinkBox_half"}, {"LinkBox_half"}}).constData(), 20);
    f.t.open(ScreenApp::target("Offerte", "screen", "20"));
    f.t.settle(450);
    // Kept before the next screen opens, because screen() returns whichever is current.
    const ScreenPtr offers = f.screen();
    f.t.open(ScreenApp::target("Negozi", "screen", "21"));
    f.t.settle(2000);
    const ScreenPtr stores = f.screen();
    ASSERT_NE(offers, stores);
    // The two lists differ in layout and length, so an answer handed to the current screen instead
    // of the one that asked would show up in one of these four checks.
    EXPECT_EQ(offers->contentContainer->child("element-1")->kind(), "LinkRow");
    EXPECT_FALSE(offers->contentContainer->child("element-2"));
    EXPECT_EQ(stores->contentContainer->child("element-1")->kind(), "LinkBox_half");
    EXPECT_TRUE(stores->contentContainer->child("element-2"));
}

TEST(ElementFlowTest, TheFavouriteControlOfAnElementScreen)
{
    ElementScreen e;
    // The link names preset "1", so these keys apply to the screen it opens; "10" is the home
    // screen's.
    e.t.preset("1", R"({"headerbar_type": "default", "can_be_favorite": "1"})");
    e.t.preset("10", R"({"headerbar_type": "default"})"); // a home bar with a title
    e.home(R"([{"id": "5", "type": "1", "link_params": {"layout": "LinkRow"},
                "aspect_params": {"title": "Offerte", "element_icon": "images/icons/offerte.png"},
                "navigation_params": {"targetView": "screen", "targetViewId": "20", "preset": "1",
                                      "target_headerbar_title": "Offerte||Selvor"}}])");
    e.t.answerScreen("20", "[]");
    e.t.tap(e.element("5"));
    e.t.settle(1000);
    const ScreenPtr s = e.screen();
    ASSERT_EQ(s->targetViewId(), "20");
    const NodePtr favBtn = s->headerBar->find("subMenu.favBtn");
    const auto iconFav = std::dynamic_pointer_cast<TwoStateView>(s->headerBar->find("subMenu.iconFav"));
    ASSERT_TRUE(favBtn && iconFav);
    EXPECT_TRUE(favBtn->visible());
    EXPECT_TRUE(iconFav->visible());
    // State 1 is the icon of a screen that isn't a favourite, state 2 that of one that is; the
    // checks after each tap follow this.
    EXPECT_EQ(iconFav->state(), 1);

    const auto openMenu = [&] {
        e.t.tap(s->headerBar->find("menuBtn"));
        e.t.settle(400);
    };
    openMenu();
    e.t.tap(favBtn);
    // The favourite is stored under the target view and its id joined by an underscore, here
    // "screen" and "20".
    const QJsonObject fav = e.t.defaults->activeFavorites.value("screen_20").toObject();
    // "Offerte||Selvor" is split at the two bars into title and subtitle, while
    // fav_target_hb_title below keeps it whole.
    EXPECT_EQ(fav["fav_title"].toString(), "Offerte");
    EXPECT_EQ(fav["fav_subtitle"].toString(), "Selvor");
    EXPECT_EQ(fav["fav_subtext"].toString(), "Home") << "the title of the bar of the screen that held the link";
    EXPECT_EQ(fav["fav_image"].toString(), "images/icons/offerte.png");
    EXPECT_EQ(fav["fav_preset"].toString(), "1");
    EXPECT_EQ(fav["fav_target_hb_title"].toString(), "Offerte||Selvor");
    EXPECT_EQ(iconFav->state(), 2);
    EXPECT_TRUE(s->isFavorite);

    e.t.tap(favBtn); // the menu is still open
    // A second tap on the same control takes the record out again, and the icon and the screen's
    // flag go back with it.
    EXPECT_FALSE(e.t.defaults->activeFavorites.contains("screen_20"));
    EXPECT_EQ(iconFav->state(), 1);
    EXPECT_FALSE(s->isFavorite);
}

// Without the link's header title the favourite keeps the screen's name whole, not
// the bar's texts as cut to their maximum length.
TEST(ElementFlowTest, AFavouriteWithoutHeaderTitleKeepsTheScreensName)
{
    ElementScreen e;
    const QString name = "Offerte della settimana||Selvor Bologna centro";
    e.t.preset("1", QJsonDocument(QJsonObject{{"headerbar_type", "default"}, {"can_be_favorite", "1"}, {"name", name}})
                        .toJson()
                        .constData());
    // The two parts of the name have 23 and 21 characters, so a limit of 10 cuts both.
    e.t.params(R"({"hb_title_maxlength": "10", "hb_subtitle_maxlength": "10"})");
    e.home(R"([{"id": "5", "type": "1", "link_params": {"layout": "LinkRow"}, "aspect_params": {"title": "Offerte"},
                "navigation_params": {"targetView": "screen", "targetViewId": "20", "preset": "1"}}])");
    e.t.answerScreen("20", "[]");
    e.t.tap(e.element("5"));
    e.t.settle(1000);
    const ScreenPtr s = e.screen();
    ASSERT_EQ(s->targetViewId(), "20");
    ASSERT_EQ(s->datas.str("name"), name);
    const QString shown = e.text(s->headerBar, "TitleTF")->text();
    // Without this the test could pass for the wrong reason: if the bar showed the whole name, the
    // stored name and the bar's texts would be equal.
    ASSERT_NE(shown + "||" + e.text(s->headerBar, "SubtitleTF")->text(), name) << "the bar cuts the name";

    e.t.tap(s->headerBar->find("menuBtn"));
    e.t.settle(400);
    e.t.tap(s->headerBar->find("subMenu.favBtn"));
    const QJsonObject fav = e.t.defaults->activeFavorites.value("screen_20").toObject();
    EXPECT_EQ(fav["fav_target_hb_title"].toString(), name);
    EXPECT_EQ(fav["fav_title"].toString(), shown) << "the title is what the bar shows";
}
