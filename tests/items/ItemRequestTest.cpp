// The item request and the creation of the item page by the content engine.
#include "support/ItemApp.h"

#include <gtest/gtest.h>

namespace {

// Runs the item screen against faked HTTP answers and a test clock, and checks both the form
// variables that are sent and the page built from the reply. A test first registers the answer,
// then opens the item, lets time pass with settle and reads the current screen. The answer has to
// be registered before the opening, because the request goes out while the screen opens. Tests
// that open several items in turn go back with backKey and settle first, unless two screens at
// once are the point.
struct ItemRequestTest : ::testing::Test {
    ItemApp t;
};

TEST_F(ItemRequestTest, RequestCarriesTheItemVariables)
{
    struct Case {
        const char* keys;
        const char* view;
        FormVars tail; // after the common variables
    };
    const std::vector<Case> cases = {
        {"{}", "item", {{"id", "101"}, {"imageQuality", "80"}, {"split", "1"}}},
        {R"({"item_show_related_extrafield": "16", "item_image_quality": "60", "splitTitle": "0"})", "notification",
         {{"id", "101"}, {"relcatef", "16"}, {"imageQuality", "60"}, {"split", "0"}}},
        // Location on and allowed: geoOrderOn + "," + lat + "," + lon.
        {R"({"geoOrderOn": "1"})", "item", {{"geoOn", "1,44.5,11.25"}, {"id", "101"}, {"imageQuality", "80"}, {"split", "1"}}},
    };
    // Position and permission are set for all three cases, but only the one with geoOrderOn
    // expects geoOn. The first two thus show that a known, permitted position is not sent unless
    // the preset asks for it.
    t.app->need<Geo>().currentLat = 44.5;
    t.app->need<Geo>().currentLon = 11.25;
    t.app->need<Geo>().positionKnown = true;
    t.defaults->geoEnabled = true;
    t.fakes.locationAuthorisation->change(LocationAuthorisation::Status::Granted);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Without this the requests of earlier cases to the same view would be counted too, and
        // the check for exactly one would fail.
        t.http().clearRecord();
        t.answerItem("101", ItemApp::fullItem());
        t.openItem("101", {}, c.keys, c.view);
        const auto requests = t.http().requestsToView(c.view);
        ASSERT_EQ(requests.size(), 1u);
        const FormVars& vars = requests.front().vars;
        const FormVars common = t.contents->contentVars(*t.screens->current(), c.view);
        // Must stop the test when it fails: the next two lines step common.size() places into vars
        // and would run past its end.
        ASSERT_GE(vars.size(), common.size());
        EXPECT_EQ(FormVars(vars.begin(), vars.begin() + common.size()), common);
        EXPECT_EQ(FormVars(vars.begin() + common.size(), vars.end()), c.tail);
        ASSERT_TRUE(t.page()) << "the page of either target view";
        t.backKey();
        t.settle();
    }
}

TEST_F(ItemRequestTest, PageGetsTheAnswersRecordsAndTheScrollerComesASecondLater)
{
    QJsonObject answer = ItemApp::fullItem();
    QJsonObject record = answer["content_params"].toObject();
    record["image_override"] = "images/i/101b.jpg";
    // toObject() returned a copy, so the edited record has to be put back into the answer.
    answer["content_params"] = record;
    answer["aspect_params"] = QJsonObject{{"look", "1"}};
    t.answerItem("101", answer);
    t.open(ItemApp::target("Pasta", "item", "101", "3"));
    t.settle(600); // entered, answered
    ScreenPtr screen = t.screens->current();
    ASSERT_TRUE(t.page());
    EXPECT_FALSE(t.messages->preloaderShown());
    // Stays -1 if the event never comes, which makes the difference below negative and fails the
    // check.
    qint64 scrollerAt = -1;
    // Read up to 600 ms after the page was added, so a scroller due 1000 ms after the adding may
    // come as little as 400 ms after this reading. That is where the bound of 400 comes from.
    const qint64 addedAt = t.clock.nowMs();
    screen->addListener("createScroller", [&](Event&) { scrollerAt = t.clock.nowMs(); });
    t.settle(1500);
    EXPECT_GE(scrollerAt - addedAt, 400) << "one second after the page was added";
    const auto page = t.page();
    EXPECT_EQ(page->id, "101");
    EXPECT_EQ(page->category_name, "Ricette");
    EXPECT_EQ(page->ContentParams.str("image"), "images/i/101.jpg") << "no override without item_use_override";
    EXPECT_EQ(page->AspectParams.str("look"), "1");
    ASSERT_TRUE(page->Related);
    EXPECT_EQ(page->Related->size(), 2);
    EXPECT_TRUE(page->laidOut());

    // With item_use_override the override takes the picture's place, also on the screen's record.
    t.backKey();
    t.settle();
    const auto overridden = t.openItem("101", {}, R"({"item_use_override": "1"})");
    ASSERT_TRUE(overridden);
    EXPECT_EQ(overridden->ContentParams.str("image"), "images/i/101b.jpg");
    EXPECT_EQ(t.screens->current()->itemContents.record("content_params").str("image"), "images/i/101b.jpg");
}

TEST_F(ItemRequestTest, RelatedIsGivenOnlyWhenTheAnswerHasIt)
{
    QJsonObject answer = ItemApp::fullItem();
    answer.remove("related");
    t.answerItem("101", answer);
    EXPECT_FALSE(t.openItem("101")->Related);
    t.backKey();
    t.settle();
    // Present but empty: the page then gets a list of size 0, while the missing key above leaves
    // Related null.
    answer["related"] = QJsonObject(); // an empty list as a map
    t.answerItem("101", answer);
    const auto page = t.openItem("101");
    ASSERT_TRUE(page->Related);
    EXPECT_TRUE(page->Related->isEmpty());
}

TEST_F(ItemRequestTest, AnswersWithoutAPageShowTheScreenEmptyOrKeepTheProblemRow)
{
    // Not JSON: the preloader stays with its problem row, and a debug message says why.
    t.http().on([](const HttpRequest& r) { return r.var("view") == "item"; }, FakeAnswer::text("<html>no</html>"));
    EXPECT_FALSE(t.openItem("7"));
    EXPECT_TRUE(t.messages->preloaderShown());
    EXPECT_TRUE(t.debugText().contains("no usable answer"));
    t.backKey();
    t.settle();

    // JSON without contents, or a preset whose item page does not exist: no page, no preloader.
    struct Case {
        QJsonObject body;
        const char* keys;
        const char* why;
    };
    for (const Case& c : std::vector<Case>{{QJsonObject{{"nothing", 1}}, "{}", "has no contents"},
                                           {QJsonObject{{"contents", ItemApp::fullItem("8")}},
                                            R"({"item_view": "nosuch"})", "no item page \"nosuch_item\""}}) {
        SCOPED_TRACE(c.why);
        // Answers the same view as the non-JSON reply above and has to take its place; otherwise
        // the preloader would stay up.
        t.http().on([](const HttpRequest& r) { return r.var("view") == "item"; }, FakeAnswer::json(c.body));
        EXPECT_FALSE(t.openItem("8", {}, c.keys));
        EXPECT_FALSE(t.messages->preloaderShown());
        EXPECT_TRUE(t.debugText().contains(c.why));
        t.backKey();
        t.settle();
    }
}

TEST_F(ItemRequestTest, TwoScreensOfOneItemEachTakeTheirOwnAnswer)
{
    // The first answer comes after the second screen was opened over it.
    t.http().on([](const HttpRequest& r) { return r.var("id") == "101"; },
                FakeAnswer::json(QJsonObject{{"contents", ItemApp::fullItem()}}).late(900).once());
    t.open(ItemApp::target("Pasta", "item", "101", "3"));
    // The first answer needs 900 ms, so after 500 it is still on its way when the second screen
    // opens. The second answer, at 20 ms, overtakes it.
    t.settle(500);
    const ScreenPtr first = t.screens->current();
    t.answerItem("101", ItemApp::fullItem(), 20);
    t.open(ItemApp::target("Pasta di nuovo", "item", "101", "3"));
    t.settle(2000);
    const ScreenPtr second = t.screens->current();
    ASSERT_NE(first, second);
    // One child each: if answers were matched by item id alone, one screen could end up with two
    // pages and the other with none.
    for (const ScreenPtr& s : {first, second}) {
        ASSERT_EQ(s->contentContainer->numChildren(), 1);
        EXPECT_TRUE(std::dynamic_pointer_cast<news_item>(s->contentContainer->childAt(0)));
    }
}

} // namespace
