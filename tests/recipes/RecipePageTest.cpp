// The recipe pages: the head with its difficulty display, the recipe boxes, the second
// pass that stacks them and lays out what is under them, and the header's controls.
#include "support/RecipeApp.h"

#include "views/items/fixH_extrafield_row.h"
#include "views/items/item_block_header.h"
#include "views/items/varH_extrafield_row.h"
#include "views/recipes/recipe3_item.h"

#include <gtest/gtest.h>

namespace {

// Opens recipe pages from prepared answers and checks the resulting nodes: which parts exist,
// where they lie, what they request and what taps and links open. A test first sets the answer for
// item 9001, and parameters if it needs them, then opens the page and reads its boxes and named
// children. Within a fixture test one app serves several pages, so each page is closed before the
// next is opened and recorded messages or addresses are cleared where a leftover would count. The
// helpers turn a page's boxes into names or nodes in one fixed order, against which positions are
// compared.
const QString kRoot = QStringLiteral("http://127.0.0.1:8123/");

// Ids and values both go in as texts, in the order given. The tests here use "40" for the
// difficulty, "41" for the doses, "44" for the cooking time, "45" for the cost and "46" for the
// ingredients.
QJsonArray fields(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    QJsonArray out;
    for (const auto& [id, value] : entries)
        out.append(QJsonObject{{"id", id}, {"value", value}});
    return out;
}

// The boxes a page made, top-down, by their value: doses, prepTime, cookTime, cost, ing, prep.
QStringList boxNames(const RecipePage& page)
{
    const RecipePage::Boxes& b = page.boxes();
    // The boxes are of more than one type, so they are held as NodePtr to fit one array. A null
    // pointer is a box the page left out, and its name is skipped.
    const std::pair<NodePtr, const char*> all[] = {{b.doses, "doses"}, {b.prepTime, "prepTime"}, {b.cookTime, "cookTime"},
                                                   {b.cost, "cost"},   {b.ing, "ing"},           {b.prep, "prep"}};
    QStringList out;
    for (const auto& [box, name] : all)
        if (box)
            out << name;
    return out;
}

// The order comes from this list and not from the nodes' positions, which is what lets a test
// check the positions against it. It must stay the same as in boxNames.
std::vector<NodePtr> boxesInOrder(const RecipePage& page)
{
    const RecipePage::Boxes& b = page.boxes();
    std::vector<NodePtr> out;
    for (const NodePtr& box : {NodePtr(b.doses), NodePtr(b.prepTime), NodePtr(b.cookTime), NodePtr(b.cost), NodePtr(b.ing),
                               NodePtr(b.prep)})
        if (box)
            out.push_back(box);
    return out;
}

// The result is in the coordinates of the node's parent, so it can be compared directly with the y
// of a sibling. For a child of the page it can also be compared with nextY.
double bottomOf(const NodePtr& n)
{
    return n->y() + n->height();
}

// The path is relative to kRoot and the whole address must be equal, so a request with an added
// query would not count.
bool requested(const RecipeApp& t, const QString& path)
{
    for (const ImageRequest& r : t.fakes.images->requests())
        if (r.url == QUrl(kRoot + path))
            return true;
    return false;
}

// GoogleTest builds a new fixture for each test, so parameters and stored favourites do not carry
// over from one test to another. They do carry over between the cases of a loop inside one test.
struct RecipePageTest : ::testing::Test {
    RecipeApp t;
    // Settling after the back key lets the page finish leaving before the next one is opened in
    // the same app.
    void close()
    {
        t.backKey();
        t.settle();
    }
};

TEST_F(RecipePageTest, BoxesShownPerRecipeField)
{
    struct Case {
        const char* name;
        QJsonArray extraFields;
        const char* introtext;
        const char* fulltext;
        QStringList boxes;
        const char* leftOut; // in the debug message, "" for none
    };
    // What counts is whether there is something to show, not whether the text is empty: a list
    // with one blank entry makes no ingredients box, and an introduction of "&nbsp;" gives way to
    // the full text. The left-out names come in the boxes' order, joined by commas. Cost and
    // cooking time are independent of each other, so either may stand alone.
    const std::vector<Case> cases = {
        {"every value", RecipeApp::allFields(), "<p>Impastare.</p>", "", {"doses", "prepTime", "cookTime", "cost", "ing", "prep"}, ""},
        {"a cost without cooking time", fields({{"41", "4"}, {"45", "medio"}}), "<p>Cuocere.</p>", "",
         {"doses", "cost", "prep"}, "preparation time, cooking time, ingredients"},
        {"a cooking time without cost", fields({{"44", "35 min"}, {"45", ""}}), "<p>Cuocere.</p>", "", {"cookTime", "prep"},
         "doses, preparation time, cost, ingredients"},
        {"only the preparation", {}, "", "<p>Tutto qui.</p>", {"prep"}, "doses, preparation time, cooking time, cost, ingredients"},
        {"an empty ingredient list and an empty introduction", fields({{"46", "<ul> <li></li> </ul>"}}), "<p>&nbsp;</p>",
         "<p>Dal testo.</p>", {"prep"}, "doses, preparation time, cooking time, cost, ingredients"},
        {"nothing at all", fields({{"99", "x"}}), "", "", {}, "doses, preparation time, cooking time, cost, ingredients, preparation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The app is shared by the cases, so messages from the case before must go first, or its
        // "left out" could be taken for this one's.
        t.fakes.toasts->clear();
        t.answerItem("9001", ItemApp::itemWith({{"title", "Lasagne"}, {"subtitle", "Della domenica"}, {"extra_fields", c.extraFields},
                                               {"introtext", c.introtext}, {"fulltext", c.fulltext}}));
        const auto page = t.openRecipe("9001");
        ASSERT_TRUE(page);
        EXPECT_EQ(boxNames(*page), c.boxes);
        // Stacked under the head in their order, each right under the one before.
        double y = bottomOf(page->child("SubtitleTF")) + 20;
        // The expected y grows by each box's real height, so a gap, an overlap or a swapped pair
        // fails at the first box affected. Without boxes the loop checks nothing, and that case
        // rests on the list of names.
        for (const NodePtr& box : boxesInOrder(*page)) {
            EXPECT_DOUBLE_EQ(box->y(), y) << box->name().toStdString();
            y += box->height();
        }
        if (*c.leftOut) {
            EXPECT_TRUE(t.debugText().contains(QString("nothing for %1: left out").arg(c.leftOut))) << t.debugText().toStdString();
        } else {
            EXPECT_FALSE(t.debugText().contains("left out")) << t.debugText().toStdString();
        }
        close();
    }

    // What the boxes hold.
    t.answerItem("9001", RecipeApp::recipe());
    const auto page = t.openRecipe("9001");
    const RecipePage::Boxes& b = page->boxes();
    EXPECT_EQ(b.doses->introtext, "Dosi per: 4 persone");
    EXPECT_EQ(b.doses->icon, "recipe_item_icon_doses");
    EXPECT_EQ(b.prepTime->introtext, "Preparazione: 20 min");
    EXPECT_EQ(b.prepTime->detailsText, "più 1 ora di riposo");
    EXPECT_EQ(b.cookTime->introtext, "Cottura: 35 min") << "a number id";
    EXPECT_EQ(b.cost->introtext, "Costo: basso");
    EXPECT_EQ(b.ing->title, "Ingredienti");
    EXPECT_EQ(b.ing->introtext, "<ul><li>farina</li><li>uova</li></ul>");
    EXPECT_EQ(b.prep->title, "Preparazione");
    EXPECT_EQ(b.prep->icon, "recipe_item_icon_preparation");
    EXPECT_FALSE(b.doses->child("CTA_button")) << "the boxes are not tappable";
    EXPECT_GT(b.ing->height(), 64) << "laid out at its text's height";
    EXPECT_TRUE(requested(t, "images/icons/recipe_item_icon_cooking_time.png"));
}

TEST_F(RecipePageTest, PreparationIsTheIntroductionElseTheFullText)
{
    t.answerItem("9001", ItemApp::itemWith({{"title", "Torta"}, {"introtext", "<p>Montare le uova.</p>"},
                                           {"fulltext", "<p>Storia della torta.</p>"}}));
    // With both texts present the introduction fills the preparation box and the full text gets
    // its own field, 20 under that box. The page's next free y is then the bottom of that field.
    auto page = t.openRecipe("9001");
    EXPECT_EQ(page->boxes().prep->introtext, "<p>Montare le uova.</p>");
    EXPECT_FALSE(page->hideFulltext());
    const auto full = std::dynamic_pointer_cast<TextField>(page->child("FulltextTF"));
    ASSERT_TRUE(full);
    EXPECT_DOUBLE_EQ(full->y(), bottomOf(page->boxes().prep) + 20);
    EXPECT_TRUE(full->text().contains("Storia della torta"));
    EXPECT_DOUBLE_EQ(page->nextY(), bottomOf(full));
    close();

    // Without an introduction the full text is the preparation, and shows only there.
    t.answerItem("9001", ItemApp::itemWith({{"title", "Torta"}, {"fulltext", "<p>Storia della torta.</p>"}}));
    // The full text is switched on explicitly here, so its missing field can be put down to
    // hideFulltext and not to the setting. The content then ends at the preparation box.
    page = t.openRecipe("9001", "recipe", R"({"item_show_fulltext": "1"})");
    EXPECT_EQ(page->boxes().prep->introtext, "<p>Storia della torta.</p>");
    EXPECT_TRUE(page->hideFulltext());
    EXPECT_FALSE(page->child("FulltextTF"));
    EXPECT_DOUBLE_EQ(page->nextY(), bottomOf(page->boxes().prep));
}

// The boxes are stacked and the blocks under them laid out once, whichever box is
// the last variable one, and also when there is none.
TEST_F(RecipePageTest, SecondPassRunsOnceWhateverTheRecipeHas)
{
    struct Case {
        const char* name;
        QJsonArray extraFields;
        const char* introtext;
        const char* last; // the box marked last, "" for none
    };
    // The mark goes to the preparation if there is one, otherwise to the ingredients. Fixed boxes
    // are not marked, so the last two cases have no marked box that could start the second pass,
    // and the page must complete without one.
    const std::vector<Case> cases = {
        {"ingredients and preparation", RecipeApp::allFields(), "<p>Impastare.</p>", "prep"},
        {"no preparation text", RecipeApp::allFields(), "", "ing"},
        {"fixed boxes alone", fields({{"41", "2"}, {"45", "alto"}}), "", ""},
        {"no box at all", fields({{"40", "1"}}), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.answerItem("9001", ItemApp::itemWith({{"title", "Farro"}, {"extra_fields", c.extraFields}, {"introtext", c.introtext}}));
        // The page is taken at its first frame because completion has to be seen before any more
        // time passes; settling first would hide a pass that came late.
        const auto page = t.openRecipeToItsFirstFrame("9001");
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->completed()) << "in the frame that laid out the page, well before the scroller measures it";
        t.settle(1500);
        const RecipePage::Boxes& b = page->boxes();
        // The pointer is tested first because a case may have no such box. Comparing for equality
        // checks both directions: the expected box is marked and the other one is not.
        EXPECT_EQ(b.prep && b.prep->isLast, QString(c.last) == "prep");
        EXPECT_EQ(b.ing && b.ing->isLast, QString(c.last) == "ing");
        const QStringList parts = ItemApp::stacked(*page);
        ASSERT_GE(parts.size(), 2);
        EXPECT_EQ(parts.last(), "closingDivider") << parts.join(",").toStdString();
        EXPECT_TRUE(parts.contains("header:Dettagli"));
        const std::vector<NodePtr> boxes = boxesInOrder(*page);
        const NodePtr title = page->child("TitleTF");
        if (!boxes.empty()) {
            EXPECT_GT(boxes.front()->y(), title->y()) << "under the head, not at the top";
        }
        // The background reaches down to nextY and the divider starts there, so the divider's own
        // height is not part of the measured content.
        EXPECT_DOUBLE_EQ(page->child("rowBkg")->height(), page->nextY());
        EXPECT_DOUBLE_EQ(page->child("closingDivider")->y(), page->nextY());

        // Another "boxCompleted" changes nothing.
        const double bottom = page->nextY();
        // The number of children is kept beside the bottom edge because a repeated pass could add
        // its blocks a second time. The 0 used for a page without boxes is not compared with
        // anything.
        const int parts0 = page->numChildren();
        const double firstY = boxes.empty() ? 0 : boxes.front()->y();
        // The event is sent by hand, after the page has completed, to stand for a box that reports
        // late or twice.
        Event again(varH_extrafield_row::BoxCompleted);
        page->dispatch(again);
        t.settle(100);
        EXPECT_DOUBLE_EQ(page->nextY(), bottom);
        EXPECT_EQ(page->numChildren(), parts0);
        if (!boxes.empty()) {
            EXPECT_DOUBLE_EQ(boxes.front()->y(), firstY);
        }
        close();
    }
}

// Lists that come as texts or numbers and entries that are no records leave their
// blocks out; the page still completes.
TEST_F(RecipePageTest, AnswerOfTheWrongShapesStillCompletes)
{
    // Of the five extra field entries one makes a box: a text, a number, a record without a value
    // and a record without an id are passed over, while id "44" with the number 35 becomes
    // "Cottura: 35". In the same way the title 12 is shown as "12". A null date, a gallery given
    // as text and attachments given as a single record leave their parts out.
    QJsonObject answer = ItemApp::itemWith({{"title", 12},
                                            {"featured", 1},
                                            {"created", QJsonValue::Null},
                                            {"introtext", "<p>Mescolare.</p>"},
                                            {"extra_fields", QJsonArray{"41", 7, QJsonObject{{"id", "41"}}, QJsonObject{{"value", "x"}},
                                                                        QJsonObject{{"id", "44"}, {"value", 35}}}},
                                            {"gallery", "images/g/1.jpg"},
                                            {"attachments", QJsonObject{{"link", "media/a.pdf"}}}});
    answer.insert("related", 7);
    t.answerItem("9001", answer);
    // The details block is switched off so that it cannot bring in a closing divider. The setting
    // does not reach the recipe boxes, which still read the same extra fields.
    const auto page = t.openRecipe("9001", "recipe3", R"({"item_show_extrafields": "0"})");
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->completed());
    EXPECT_EQ(boxNames(*page), (QStringList{"cookTime", "prep"}));
    EXPECT_EQ(page->boxes().cookTime->introtext, "Cottura: 35");
    EXPECT_EQ(std::dynamic_pointer_cast<TextField>(page->child("TitleTF"))->text(), "12");
    EXPECT_FALSE(page->child("galleryContainer"));
    EXPECT_FALSE(page->child("galleryIcon"));
    EXPECT_FALSE(page->child("attachmentsIcon"));
    EXPECT_FALSE(page->child("DateTF"));
    EXPECT_FALSE(page->child("closingDivider")) << "no related, attachment or gallery block";
    EXPECT_DOUBLE_EQ(page->child("rowBkg")->height(), page->nextY());
    EXPECT_DOUBLE_EQ(page->nextY(), bottomOf(page->boxes().prep));
}

// The video header opens only an allowed address; links in the preparation and the
// full text go through the app's link handling, and their HTML loads nothing.
TEST_F(RecipePageTest, VideoAndTextLinksGoThroughTheAppsOpeners)
{
    // Both videos run through the same page and differ in one thing: the https address must be
    // opened once, and the javascript one must open nothing and leave a message.
    for (const auto& [video, opened] : {std::pair{"https://cdn.example.org/v.mp4", true}, std::pair{"javascript:alert(1)", false}}) {
        SCOPED_TRACE(video);
        t.fakes.urls->clear();
        t.answerItem("9001", ItemApp::itemWith({{"title", "T"},
                                                {"video", video},
                                                {"introtext", R"(<p><img src="http://127.0.0.1:8123/images/x.png">)"
                                                              R"(<a href="event:https://example.org/p">p</a></p>)"},
                                                {"fulltext", R"(<p><a href="event:https://example.org/f">f</a></p>)"}}));
        const auto page = t.openRecipe("9001", "recipe", R"({"item_show_video": "1", "item_show_fulltext": "1"})");
        ASSERT_TRUE(page);
        std::shared_ptr<item_block_header> header;
        // The first header among the children is the video's, since it stands near the top and the
        // headers of the other blocks come after the boxes.
        for (const NodePtr& c : page->children())
            if (!header)
                header = std::dynamic_pointer_cast<item_block_header>(c);
        ASSERT_TRUE(header && header->child("CTA_button"));
        t.tap(header->child("CTA_button"));
        // The count is asserted before front() is called, because taking the first element of an
        // empty list is undefined.
        ASSERT_EQ(t.fakes.urls->opened().size(), opened ? 1 : 0);
        if (opened) {
            EXPECT_EQ(t.fakes.urls->opened().front(), QUrl(video));
        }
        EXPECT_FALSE(requested(t, "images/x.png")) << "HTML loads no image";

        // The two texts live in different places: the preparation's field is inside its box, the
        // full text is a child of the page itself.
        const auto prepText = ItemLayout::field(*page->boxes().prep, "IntrotextTF");
        const auto full = ItemLayout::field(*page, "FulltextTF");
        ASSERT_TRUE(prepText && full);
        for (const auto& [field, href] : {std::pair{prepText, "https://example.org/p"}, std::pair{full, "https://example.org/f"}}) {
            t.fakes.urls->clear();
            Event link(TextField::LinkEvent, {{"href", QString("event:") + href}, {"text", href}});
            field->dispatch(link);
            ASSERT_EQ(t.fakes.urls->opened().size(), 1) << href;
            EXPECT_EQ(t.fakes.urls->opened().front(), QUrl(href));
        }
        close();
    }
    // Checked after the loop, when the refused video has been the last one tapped.
    EXPECT_TRUE(t.debugText().contains("refused to open"));
}

TEST_F(RecipePageTest, EveryPartInItsPlace)
{
    t.answerItem("9001", RecipeApp::recipe());
    const auto page = t.openRecipe("9001");
    // The list runs from top to bottom. The difficulty stands between title and subtitle because
    // the page is opened as the default kind; the other kinds keep it out of the flow when there
    // is a picture.
    QStringList expected{"picture", "header:Guarda il video", "DateTF", "TitleTF", "DifficultyMC", "DifficultyTF", "SubtitleTF"};
    // The four fixed rows are doses, preparation time, cooking time and cost; the two variable
    // ones are ingredients and preparation. A recipe with fewer values would have fewer rows here.
    expected << "fixH_extrafield_row" << "fixH_extrafield_row" << "fixH_extrafield_row" << "fixH_extrafield_row"
             << "varH_extrafield_row" << "varH_extrafield_row" << "FulltextTF" << "header:Dettagli";
    for (int i = 0; i < 7; ++i)
        expected << "extrafield_row"; // the recipe's own values too
    expected << "header:Correlati" << "news_ItemListRow" << "news_ItemListRow" << "header:Allegati" << "attachment_row"
             << "header:Galleria" << "galleryContainer" << "closingDivider";
    // Comparing the whole list catches a missing, doubled or misplaced part at once, so a new
    // block on the page has to be added to the expected list in its place.
    EXPECT_EQ(ItemApp::stacked(*page), expected);
    EXPECT_EQ(page->child("rowBkg")->height(), page->nextY());
    EXPECT_EQ(page->child("galleryContainer")->numChildren(), 1) << "the grid";
}

TEST_F(RecipePageTest, HeadStacksFromThePictureOrTheIconRow)
{
    const double p = 10;
    // A picture and no video: the icons lie over the picture, the date 4p under it.
    t.answerItem("9001", ItemApp::itemWith({{"title", "T"}, {"created", "01/02/2024"}, {"image", "images/r/1.jpg"},
                                           {"featured", "1"}, {"gallery", QJsonArray{"images/g/1.jpg"}}}));
    auto page = t.openRecipe("9001");
    EXPECT_DOUBLE_EQ(page->child("galleryIcon")->y(), 0);
    EXPECT_DOUBLE_EQ(page->child("featuredIcon")->y(), 0);
    // The picture ends at 220, so the date is expected at 260. The icons at 0 take no room of
    // their own in this case.
    EXPECT_DOUBLE_EQ(page->child("DateTF")->y(), 220 + 4 * p);
    EXPECT_DOUBLE_EQ(page->child("TitleTF")->y(), bottomOf(page->child("DateTF")));
    // The page is 400 wide, so its middle is at 200. The bounds are taken in the page's
    // coordinates and allow half a unit for the measured width of the text.
    EXPECT_NEAR(page->child("TitleTF")->boundsIn(page.get()).center().x(), 200, 0.5) << "centred";
    close();

    // No picture, no date, icons on: the title starts under the icon row.
    t.answerItem("9001", ItemApp::itemWith({{"title", "T"}, {"featured", "1"}}));
    page = t.openRecipe("9001");
    EXPECT_DOUBLE_EQ(page->child("featuredIcon")->y(), 0);
    // The record has no gallery, and still the height of the icon row is that of the gallery
    // icon's template.
    EXPECT_DOUBLE_EQ(page->child("TitleTF")->y(), 40) << "the gallery icon's template height";
    close();

    // Title and subtitle off: the difficulty follows the date at once.
    t.answerItem("9001", ItemApp::itemWith({{"title", "T"}, {"subtitle", "S"}, {"created", "01/02/2024"},
                                           {"extra_fields", fields({{"40", "1"}})}}));
    // This one setting takes away the subtitle as well, although the record has one. Neither may
    // leave a gap behind, so the difficulty starts exactly where the date ends.
    page = t.openRecipe("9001", "recipe", R"({"item_show_title": "0"})");
    EXPECT_FALSE(page->child("TitleTF"));
    EXPECT_FALSE(page->child("SubtitleTF"));
    EXPECT_DOUBLE_EQ(page->child("DifficultyMC")->y(), bottomOf(page->child("DateTF")));
}

TEST_F(RecipePageTest, DifficultyPerPageKind)
{
    struct Case {
        const char* view;
        const char* value;
        const char* icon;
        const char* label; // shown, "" when the template text stays
        bool takesRoom;
    };
    // The recipe kind uses the list rows' icon and recipe2 its own, both named after the value as
    // sent, so an empty value ends in "_" and 9 is used although no pair matches it. The recipe3
    // kind has one icon for every value and shows the label without the "Difficoltà: " prefix.
    const std::vector<Case> cases = {
        {"recipe", "2", "recipe_itemlist_difficulty_2", "Difficoltà: Media", true},
        {"recipe", "", "recipe_itemlist_difficulty_", "", true},
        {"recipe2", "3", "recipe_item_difficulty_3", "Difficoltà: Impegnativa", false},
        {"recipe2", "9", "recipe_item_difficulty_9", "", false},
        {"recipe3", "1", "recipe_item_icon_difficulty", "Facile", false},
        {"recipe3", "", "recipe_item_icon_difficulty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.value);
        t.answerItem("9001", ItemApp::itemWith({{"title", "T"}, {"subtitle", "S"}, {"image", "images/r/1.jpg"},
                                               {"extra_fields", fields({{"40", c.value}})}}));
        const auto page = t.openRecipe("9001", c.view);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->kind(), QString(c.view) + "_item");
        EXPECT_TRUE(requested(t, QString("images/icons/%1.png").arg(c.icon)));
        const NodePtr widget = page->child("DifficultyMC");
        ASSERT_TRUE(widget);
        // On recipe3 the label is a child of the difficulty widget, on the other two it is a child
        // of the page, so the search has to start at a different node.
        const auto label = ItemLayout::field(QString(c.view) == "recipe3" ? *widget : *page, "DifficultyTF");
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), c.label);
        const NodePtr title = page->child("TitleTF"), subtitle = page->child("SubtitleTF");
        if (c.takesRoom) {
            // Where the difficulty takes room, each part starts at the bottom of the one before:
            // title, icon, label, subtitle. The label's height must be above 0 even without a
            // text, so the subtitle stays at the same distance for a recipe with no difficulty.
            EXPECT_DOUBLE_EQ(widget->y(), bottomOf(title));
            EXPECT_NEAR(widget->x() + widget->width() / 2, 200, 0.01) << "centred across";
            EXPECT_DOUBLE_EQ(label->y(), bottomOf(widget));
            EXPECT_GT(label->height(), 0) << "the label line keeps its room";
            EXPECT_DOUBLE_EQ(subtitle->y(), bottomOf(label));
        } else {
            EXPECT_DOUBLE_EQ(subtitle->y(), bottomOf(title)) << "no room in the flow";
        }
        if (QString(c.view) == "recipe2") {
            EXPECT_DOUBLE_EQ(widget->x(), 20);
        }
        if (QString(c.view) == "recipe3") {
            const NodePtr scale = widget->child("barMask");
            EXPECT_DOUBLE_EQ(widget->x(), 20 + 24) << "2p and the icon box's authored width";
            if (*c.label) {
                // Label and scale are both children of the widget, so their middles can be
                // compared without converting coordinates.
                EXPECT_DOUBLE_EQ(label->y() + label->height() / 2, scale->y() + scale->height() / 2) << "on the scale";
            }
        }
        close();
    }
}

// The difficulty's template place lies over the picture (the bar of recipe3; the plate, icon
// and label of recipe2): without one it joins the head's flow under the title, clear of
// the title and the subtitle.
TEST(RecipePageLayout, DifficultyClearsTheTitleWithoutAPicture)
{
    struct Case {
        const char* kind;
        double templateY;
        std::vector<const char*> parts;
    };
    // For recipe3 one part is enough, because its label lies inside the widget. The three parts of
    // recipe2 are separate children of the page, and each has to clear the title and the subtitle
    // by itself.
    const std::vector<Case> cases = {{"recipe3", 62, {"DifficultyMC"}}, {"recipe2", 54, {"difficultyPlate", "DifficultyMC", "DifficultyTF"}}};
    for (const char* device : {"android-phone", "ios-tablet"}) {
        // The device is given when the app is built, so each device gets an app of its own, which
        // the cases then share.
        RecipeApp t(RecipeApp::device(device));
        for (const Case& c : cases)
            for (const bool picture : {true, false}) {
                SCOPED_TRACE(std::string(device) + " " + c.kind + (picture ? " with a picture" : " without a picture"));
                QJsonObject record{{"title", "Torta di mele della nonna con cannella"},
                                   {"subtitle", "Soffice"},
                                   {"extra_fields", fields({{"40", "2"}})}};
                if (picture)
                    record.insert("image", "images/r/1.jpg");
                t.answerItem("9001", ItemApp::itemWith(record));
                const auto page = t.openRecipe("9001", c.kind);
                ASSERT_TRUE(page);
                // This makes sure the page really is in the state that the branch below describes,
                // before any position is judged.
                ASSERT_EQ(page->pictureShown(), picture);
                const NodePtr widget = page->child("DifficultyMC");
                const NodePtr title = page->child("TitleTF"), subtitle = page->child("SubtitleTF");
                ASSERT_TRUE(widget && title && subtitle);
                const QRectF titleBox = title->boundsIn(page.get());
                if (picture) {
                    EXPECT_DOUBLE_EQ(widget->y(), c.templateY) << "over the picture, where the template puts it";
                    EXPECT_DOUBLE_EQ(subtitle->y(), bottomOf(title));
                } else {
                    for (const char* name : c.parts) {
                        SCOPED_TRACE(name);
                        const NodePtr part = page->child(name);
                        ASSERT_TRUE(part);
                        const QRectF box = part->boundsIn(page.get());
                        // The rectangles are in the page's coordinates. QRectF does not count
                        // touching edges as an intersection, and the strict comparisons that
                        // follow ask for a real gap above and below the part.
                        EXPECT_FALSE(box.intersects(titleBox));
                        EXPECT_GT(box.top(), titleBox.bottom());
                        EXPECT_GT(subtitle->boundsIn(page.get()).top(), box.bottom());
                    }
                }
                t.backKey();
                t.settle();
            }
    }
}

// The bar rests at the recipe's level, a second after a second's wait, past it for a moment.
TEST_F(RecipePageTest, BarFillsTheScaleToTheLevel)
{
    struct Case {
        const char* value;
        const char* pairs;
        double share;
    };
    // The share is the level divided by the number of pairs, not by the highest key: "3" among
    // four pairs starting at 0 gives 3/4. An empty value and one that is not a number both give 0.
    for (const Case& c : std::vector<Case>{{"2", "1|Facile,2|Media,3|Impegnativa", 2.0 / 3},
                                           {"3", "0|Nessuna,1|Facile,2|Media,3|Alta", 3.0 / 4},
                                           {"", "1|Facile,2|Media,3|Impegnativa", 0},
                                           {"molto", "1|Facile,2|Media,3|Impegnativa", 0}}) {
        SCOPED_TRACE(c.value);
        t.params(QJsonDocument(QJsonObject{{"recipe_difficulty_pairs", c.pairs}}).toJson().constData());
        t.answerItem("9001", ItemApp::itemWith({{"title", "T"}, {"extra_fields", fields({{"40", c.value}})}}));
        // The page is taken at its first frame because the wait is counted from there; settling
        // first would use up part of it.
        const auto page = std::dynamic_pointer_cast<recipe3_item>(t.openRecipeToItsFirstFrame("9001", "recipe3"));
        ASSERT_TRUE(page);
        const NodePtr widget = page->child("DifficultyMC");
        const NodePtr bar = widget->child("bar");
        const double target = widget->child("barMask")->width() * c.share;
        // The target is known as soon as the page is laid out, while the bar itself is still at 0.
        EXPECT_DOUBLE_EQ(page->barOffset(), target);
        EXPECT_DOUBLE_EQ(bar->x(), 0);
        // 992 is 62 frames of 16 ms, just short of the one-second wait.
        t.settle(992);
        EXPECT_DOUBLE_EQ(bar->x(), 0) << "still waiting";
        double furthest = 0;
        // 63 more frames bring the total to 2000 ms, the end of the movement. The bar is sampled
        // at each one, because the overshoot lies between frames that a single long step would
        // pass over.
        for (int i = 0; i < 63; ++i) {
            t.settle(16);
            furthest = std::max(furthest, bar->x());
        }
        // With a share of 0 start and target are the same place, so no overshoot is asked for.
        if (c.share > 0) {
            EXPECT_GT(furthest, target) << "an elastic ease overshoots";
        }
        t.settle(100);
        EXPECT_DOUBLE_EQ(bar->x(), target);
        close();
    }
}

TEST_F(RecipePageTest, ShareAndFavouriteThroughTheHeaderControls)
{
    // Looks the control up by its dotted path in the current header and sends it a bubbling click,
    // so a handler on a parent gets it too. A failed assertion leaves this lambda and not the
    // whole test, which then goes on.
    const auto click = [this](const char* path) {
        const NodePtr n = t.screens->current()->headerBar->find(path);
        ASSERT_TRUE(n) << path;
        Event e(PointerEvents::Click);
        n->dispatchBubbling(e);
    };
    // Stored already: both marks start in their second state and the first click removes it.
    t.datas->addToFavorite("x", "", "", "", "item", "9001");
    // This stands for the list row the page was opened from; its mark has to follow the clicks
    // made in the header.
    auto row = std::make_shared<FakeItemRow>();
    t.answerItem("9001", RecipeApp::recipe());
    auto page = t.openRecipe("9001", "recipe2", "{}", row);
    // The titles must be set before the favourite is stored again, because the header's two titles
    // are saved with it, joined by "||".
    std::dynamic_pointer_cast<SubMenuBar>(t.screens->current()->headerBar)->setTitles("Lasagne", "Ricette");
    const auto icon = std::dynamic_pointer_cast<TwoStateView>(t.screens->current()->headerBar->find("subMenu.iconFav"));
    const auto mark = std::dynamic_pointer_cast<TwoStateView>(page->child("favoriteMC"));
    // The header's icon and the page's mark are separate views of one stored entry, so both have
    // to start in state 2.
    EXPECT_EQ(icon->state(), 2);
    EXPECT_EQ(mark->state(), 2);
    EXPECT_DOUBLE_EQ(mark->x(), 400 - 40 - 40) << "beside the featured icon";
    click("subMenu.favBtn");
    // The key is made of the type and the id that were stored: "item" and "9001".
    EXPECT_FALSE(t.defaults->activeFavorites.contains("item_9001"));
    EXPECT_EQ(mark->state(), 1);
    EXPECT_EQ(row->mark()->state(), 1);
    click("subMenu.favBtn");
    // The second click builds the entry afresh: its title is "Pasta fresca" and not the "x" stored
    // at the start, nor the header's "Lasagne".
    const QJsonObject stored = t.defaults->activeFavorites.value("item_9001").toObject();
    EXPECT_EQ(stored.value("fav_title"), "Pasta fresca");
    EXPECT_EQ(stored.value("fav_subtext"), "Home/Ricette");
    EXPECT_EQ(stored.value("fav_target_hb_title"), "Lasagne||Ricette");
    EXPECT_EQ(row->mark()->state(), 2);

    click("subMenu.shareBtn");
    ASSERT_EQ(t.fakes.share->shared().size(), 1);
    EXPECT_EQ(t.fakes.share->shared().front().message, "Guarda 'Pasta fresca' su Selvor");
    EXPECT_EQ(t.fakes.share->shared().front().address, kRoot + "index.php/item/101");
    close();

    // A bar without the menu: no controls; the page's mark is still placed, first state.
    page = t.openRecipe("9001", "recipe3", R"({"headerbar_type": "close"})");
    EXPECT_FALSE(t.screens->current()->headerBar->find("subMenu"));
    const auto mark2 = std::dynamic_pointer_cast<TwoStateView>(page->child("favoriteMC"));
    // The recipe is still stored from the second click, but without the menu the mark stays in
    // state 1. Its x of 320 is the same place as with the menu, 400 - 40 - 40.
    EXPECT_EQ(mark2->state(), 1);
    EXPECT_DOUBLE_EQ(mark2->x(), 320);
}

} // namespace
