// The recipe rows of item lists: the four layouts at phone and tablet width, with and
// without a picture, mask or difficulty; the difficulty bar's motion and its end with
// the row; the marks; the tap.
#include "support/RecipeListApp.h"

#include "display/TextField.h"
#include "runtime/Tween.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The spacing unit that the expected places are written in: at W = 400 a text width of W - 4 * p
// is 360, a margin of 20 on either side.
constexpr double p = 10;
// The tests that loop over these take W from the opened list and sizes from the template, so that
// one set of expectations holds at both widths.
const char* const kProfiles[] = {"android-phone", "ios-tablet"};

// An opened list with the row under test. Members are destroyed in reverse order, so the row is
// released while its app still exists.
struct Opened {
    std::unique_ptr<RecipeListApp> t;
    std::shared_ptr<RecipeRow> row;
    // Stands in only until open() reads the stage's real base width.
    double W = 400;
};

// Starts the app on a profile, serves the recipes, then opens the list in the given layout; `keys`
// is a JSON object of list settings laid over it. The recipes have to be served first, since
// opening the list already lays out the row that is returned.
Opened open(const char* profile, const char* layout, const QJsonArray& recipes, const char* keys = "{}")
{
    Opened o{std::make_unique<RecipeListApp>(RecipeListApp::on(profile)), nullptr};
    o.t->serveRecipes(recipes);
    o.row = o.t->openRecipes(layout, keys);
    o.W = o.t->stg->baseW;
    return o;
}

// The authored size and place of a child of a row template ("row": the template).
ListApp::Authored spec(const RecipeListApp& t, const char* layout, const char* child)
{
    // The template's name is built from the layout's, "recipe0" giving "recipe0_ItemListRow".
    // Authored sizes are independent of what the row did to its children, so they can serve as
    // expected values.
    return t.authored(QString(layout) + "_ItemListRow", child);
}

// Gives null when the row has no such child; the tests use this to check that a part was left out.
NodePtr at(const Node& row, const char* name) { return row.child(QLatin1String(name)); }
std::shared_ptr<TextField> text(const Node& row, const char* name) { return ListStyle::text(row, QLatin1String(name)); }

// The shown parts are stacked from `y` down without gaps; where the stack ends. (A box
// that has taken its picture may have grown by part of a pixel.)
double expectStack(const RecipeRow& row, double y, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const NodePtr n = at(row, name);
        if (!n) {
            // A missing part is reported without ending the check: `y` stays where it was, so the
            // next part is expected in its place.
            ADD_FAILURE() << name << " is missing";
            continue;
        }
        EXPECT_NEAR(n->y(), y, 0.5) << name;
        // Continues from the part's real place, not the expected one, so that fractions don't add
        // up: a part found at 200.3 with height 40 puts the next at 240.3, and each joint has its
        // own tolerance of half a pixel.
        y = n->y() + n->height();
    }
    return y;
}

// The picture boxes put into imageContainer: their sizes.
std::vector<QSizeF> pictureBoxes(const RecipeRow& row)
{
    // Sizes are rounded so that a box grown by a fraction still compares equal to whole numbers. A
    // row without imageContainer and one with an empty container both give an empty list.
    std::vector<QSizeF> out;
    if (const NodePtr holder = at(row, "imageContainer"))
        for (const NodePtr& c : holder->children())
            out.emplace_back(std::round(c->width()), std::round(c->height()));
    return out;
}

TEST(RecipeRowLayout, RecipeStacksUnderThePicture)
{
    for (const char* profile : kProfiles) {
        SCOPED_TRACE(profile);
        // The second recipe is there to measure the first one's slot: the distance between the two
        // rows must be the template's height.
        const Opened o = open(profile, "recipe", {RecipeListApp::recipe(0, "3"), RecipeListApp::recipe(1)});
        ASSERT_TRUE(o.row && o.row->laidOut());
        const RecipeRow& row = *o.row;
        const double W = o.W;
        const ListApp::Authored H = spec(*o.t, "recipe", "row"), icon = spec(*o.t, "recipe", "DifficultyMC");
        EXPECT_DOUBLE_EQ(o.t->row("item-1")->y() - row.y(), H.h) << "the slot is the template's height";
        EXPECT_FALSE(row.cacheAsBitmap());

        ASSERT_TRUE(row.pictureShown());
        EXPECT_EQ(pictureBoxes(row), (std::vector<QSizeF>{{W, 200}}));
        EXPECT_FALSE(at(row, "imageContainer")->mask()) << "squared";
        for (const char* name : {"shadow", "rowDiv", "rowDiv2", "fullColorContainer", "CTA_button"}) {
            ASSERT_TRUE(at(row, name)) << name;
            EXPECT_DOUBLE_EQ(at(row, name)->width(), W) << name;
        }
        EXPECT_DOUBLE_EQ(at(row, "rowDiv2")->x(), W / 2);

        // Centred by the icon's authored width: an icon 40 wide in a row of 400 stands at 180.
        EXPECT_DOUBLE_EQ(at(row, "DifficultyMC")->x(), (W - icon.w) / 2);
        const auto label = text(row, "DifficultyTF");
        EXPECT_EQ(label->text(), QString::fromUtf8("Difficoltà: Impegnativa"));
        EXPECT_DOUBLE_EQ(label->x() + label->width() / 2, W / 2) << "centred in the row";
        for (const char* name : {"DateTF", "TitleTF", "SubtitleTF"}) {
            EXPECT_DOUBLE_EQ(text(row, name)->x(), 2 * p) << name;
            EXPECT_DOUBLE_EQ(text(row, name)->width(), W - 4 * p) << name;
        }
        // In this layout nextY is the y at which the stack ends, counted from the row's top. The
        // stack starts at 200, the height of the picture box.
        EXPECT_NEAR(row.nextY,
                         expectStack(row, 200, {"DifficultyMC", "DifficultyTF", "DateTF", "TitleTF", "SubtitleTF"}), 0.5);
        EXPECT_LE(row.nextY, H.h) << "the stack fits its slot";
        // The difficulty value becomes the suffix of the icon's file name. value(0) yields an
        // empty string if nothing was asked for, so that case fails the comparison instead of
        // reading past the list.
        EXPECT_EQ(o.t->imagesAsked("recipe_itemlist_difficulty_").value(0),
                  "http://127.0.0.1:8123/images/icons/recipe_itemlist_difficulty_3.png");
    }
}

TEST(RecipeRowLayout, RecipeWithAMaskWithoutAPictureOrADifficulty)
{
    const double W = 400;
    {
        SCOPED_TRACE("a rounded card: inset, no shadow or dividers, the marks move in");
        const Opened o = open("android-phone", "recipe", {RecipeListApp::recipe(0, "1", {{"featured", "1"}})},
                              R"({"itemlist_items_show_image_mask": "rounded"})");
        const RecipeRow& row = *o.row;
        const NodePtr mask = at(row, "rounded_mask");
        ASSERT_TRUE(mask);
        EXPECT_EQ(at(row, "imageContainer")->mask(), mask);
        // At W = 400 this is x 20, y 10, 360 by 190. The inset is taken from the top and the
        // sides; the bottom edge stays at 200, where the stack begins.
        EXPECT_EQ(QRectF(mask->x(), mask->y(), mask->width(), mask->height()), QRectF(2 * p, p, W - 4 * p, 200 - p));
        for (const char* name : {"shadow", "rowDiv", "rowDiv2"})
            EXPECT_FALSE(at(row, name)) << name;
        const NodePtr featured = at(row, "featuredIcon");
        // The right edge moves in to W - 2 * p, 380 here, and the favourite mark closes up to its
        // left without a gap.
        EXPECT_DOUBLE_EQ(featured->x(), W - featured->width() - 2 * p);
        EXPECT_DOUBLE_EQ(at(row, "favoriteMC")->x(), featured->x() - at(row, "favoriteMC")->width());
    }
    {
        SCOPED_TRACE("a mask name the template lacks: no mask, the row as squared");
        const Opened o = open("android-phone", "recipe", {RecipeListApp::recipe(0)},
                              R"({"itemlist_items_show_image_mask": "star"})");
        EXPECT_FALSE(at(*o.row, "imageContainer")->mask());
        EXPECT_TRUE(at(*o.row, "shadow"));
        EXPECT_DOUBLE_EQ(at(*o.row, "favoriteMC")->x(), W - at(*o.row, "favoriteMC")->width());
    }
    {
        SCOPED_TRACE("no picture, no default, no difficulty: the stack starts at 2p");
        // The recipe has no image and the default is switched off, so the requested rounded mask
        // must not appear either: there is nothing for it to cut.
        const Opened o = open("android-phone", "recipe",
                              {RecipeListApp::recipe(0, QJsonValue::Undefined, {{"image", ""}})},
                              R"({"itemlist_use_default_image": "0", "itemlist_items_show_image_mask": "rounded"})");
        const RecipeRow& row = *o.row;
        EXPECT_FALSE(row.pictureShown());
        EXPECT_FALSE(row.difficultyShown());
        for (const char* name : {"imageContainer", "rounded_mask", "circle_mask", "DifficultyMC", "DifficultyTF"})
            EXPECT_FALSE(at(row, name)) << name;
        expectStack(row, 2 * p, {"DateTF", "TitleTF", "SubtitleTF"});
        // Without a difficulty the icon must not even be requested, not just left off the row.
        EXPECT_TRUE(o.t->imagesAsked("recipe_itemlist_difficulty").isEmpty());
    }
    {
        SCOPED_TRACE("no picture, the default one");
        const Opened o = open("android-phone", "recipe", {RecipeListApp::recipe(0, "2", {{"image", ""}})},
                              R"({"itemlist_use_default_image": "1", "itemlist_default_image": "images/recipes/d.png"})");
        EXPECT_TRUE(o.row->pictureShown());
        EXPECT_EQ(o.t->imagesAsked("images/recipes/d.png").size(), 1);
        // With one name this checks a single place: the icon starts at 200, so the default picture
        // takes the same room as a recipe's own.
        expectStack(*o.row, 200, {"DifficultyMC"});
    }
}

TEST(RecipeRowLayout, Recipe0CentresItsBlockBesideThePicture)
{
    for (const char* profile : kProfiles) {
        SCOPED_TRACE(profile);
        const Opened o = open(profile, "recipe0", {RecipeListApp::recipe(0, "1")},
                              R"({"itemlist_items_show_image_mask": "circle"})");
        const RecipeRow& row = *o.row;
        const double W = o.W;
        const ListApp::Authored H = spec(*o.t, "recipe0", "row"), pic = spec(*o.t, "recipe0", "imageContainer"),
                   icon = spec(*o.t, "recipe0", "DifficultyMC");
        EXPECT_TRUE(row.cacheAsBitmap());
        const NodePtr box = at(row, "imageContainer");
        ASSERT_TRUE(box);
        EXPECT_EQ(box->mask(), at(row, "circle_mask"));
        // A margin of 2 * p, the picture, then a gap of p. For a picture 100 wide the column
        // starts at 130, and at W = 400 the texts are 400 - 130 - 20 = 250 wide.
        const double column = 3 * p + pic.w;
        for (const char* name : {"DateTF", "TitleTF", "SubtitleTF"}) {
            EXPECT_DOUBLE_EQ(text(row, name)->x(), column) << name;
            EXPECT_DOUBLE_EQ(text(row, name)->width(), W - column - 2 * p) << name;
        }
        const NodePtr difficulty = at(row, "DifficultyMC");
        const auto label = text(row, "DifficultyTF");
        EXPECT_DOUBLE_EQ(difficulty->x(), column);
        EXPECT_DOUBLE_EQ(label->x() + label->width(), W - 2 * p) << "its right edge";
        EXPECT_EQ(label->text(), QString::fromUtf8("Difficoltà: Facile"));

        // Date, title, subtitle, then the icon with the label on its bottom line, centred.
        const double top = text(row, "DateTF")->y();
        // The stack is measured from the date's own y, so this proves only that the parts adjoin;
        // where the block stands is checked by its centring below.
        const double end = expectStack(row, top, {"DateTF", "TitleTF", "SubtitleTF", "DifficultyMC"});
        EXPECT_DOUBLE_EQ(label->y() + label->height(), difficulty->y() + icon.h);
        // Unlike in the "recipe" layout, nextY is the height of the block here, not the y of its
        // end.
        EXPECT_NEAR(row.nextY, end - top, 0.5);
        // The free height is split evenly: a block of 100 in a slot of 140 starts at 20.
        EXPECT_DOUBLE_EQ(top, (H.h - row.nextY) / 2);
        EXPECT_DOUBLE_EQ(box->x(), 2 * p);
        EXPECT_DOUBLE_EQ(box->y(), text(row, "TitleTF")->y()) << "the picture stands with the title";
        EXPECT_DOUBLE_EQ(at(row, "circle_mask")->y(), box->y());
        EXPECT_EQ(o.t->imagesAsked("images/i/100.png").size(), 1);
    }
}

TEST(RecipeRowLayout, Recipe0WithoutPictureTitleOrDifficulty)
{
    const double W = 400;
    {
        SCOPED_TRACE("the picture switched off: the column at 2p, the label's right edge kept");
        const Opened o = open("android-phone", "recipe0", {RecipeListApp::recipe(0)},
                              R"({"itemlist_items_show_image": "0"})");
        const RecipeRow& row = *o.row;
        EXPECT_FALSE(at(row, "imageContainer"));
        for (const char* name : {"DateTF", "TitleTF", "SubtitleTF", "DifficultyMC"})
            EXPECT_DOUBLE_EQ(at(row, name)->x(), 2 * p) << name;
        // Without the picture the texts gain its width and the gap beside it, leaving the 2 * p
        // margins.
        EXPECT_DOUBLE_EQ(text(row, "TitleTF")->width(), W - 4 * p);
        const auto label = text(row, "DifficultyTF");
        EXPECT_DOUBLE_EQ(label->x() + label->width(), W - 2 * p);
        EXPECT_TRUE(o.t->imagesAsked("images/i/").isEmpty());
    }
    {
        SCOPED_TRACE("no title, no difficulty: the picture at the title's authored y");
        // An empty title drops its field, so the picture loses the part it is normally aligned
        // with and falls back to the authored y, which the centring doesn't move.
        const Opened o = open("android-phone", "recipe0", {RecipeListApp::recipe(0, "", {{"title", ""}})});
        const RecipeRow& row = *o.row;
        const ListApp::Authored H = spec(*o.t, "recipe0", "row"), title = spec(*o.t, "recipe0", "TitleTF");
        EXPECT_FALSE(at(row, "TitleTF"));
        EXPECT_FALSE(at(row, "DifficultyMC"));
        EXPECT_FALSE(at(row, "DifficultyTF"));
        EXPECT_DOUBLE_EQ(at(row, "imageContainer")->y(), title.y);
        // The block is still centred with fewer parts; its height is that of the date and the
        // subtitle alone.
        const double top = (H.h - row.nextY) / 2;
        expectStack(row, top, {"DateTF", "SubtitleTF"});
    }
}

TEST(RecipeRowLayout, Recipe2CoversTheRowAndAlwaysShowsTheDifficulty)
{
    for (const char* profile : kProfiles) {
        SCOPED_TRACE(profile);
        const Opened o = open(profile, "recipe2", {RecipeListApp::recipe(0, "2")});
        const RecipeRow& row = *o.row;
        const double W = o.W;
        const ListApp::Authored H = spec(*o.t, "recipe2", "row");
        EXPECT_EQ(pictureBoxes(row), (std::vector<QSizeF>{{W, H.h}}));
        const NodePtr icon = at(row, "DifficultyMC");
        const auto label = text(row, "DifficultyTF");
        // The icon is placed from the bottom of the slot, p above its edge, while the texts are
        // stacked from the top.
        EXPECT_EQ(QPointF(icon->x(), icon->y()), QPointF(2 * p, H.h - icon->height() - p));
        EXPECT_DOUBLE_EQ(label->x(), 2 * p + icon->width() + p);
        EXPECT_DOUBLE_EQ(label->y() + label->height() / 2, icon->y() + icon->height() / 2);
        EXPECT_EQ(label->text(), QString::fromUtf8("Difficoltà: Media"));
        const double end = expectStack(row, p, {"DateTF", "TitleTF", "SubtitleTF"});
        // The shadow backs the texts with p above and p below them: texts running from 10 to 90
        // are 80 high and need a shadow of 100.
        EXPECT_DOUBLE_EQ(at(row, "shadow")->height(), 2 * p + end - p);
        EXPECT_DOUBLE_EQ(at(row, "shadow")->width(), W);
    }
    // No picture and no difficulty: the fill shows behind the texts, the icon is still
    // asked for by the bare prefix, the label keeps its template text.
    const Opened o = open("android-phone", "recipe2", {RecipeListApp::recipe(0, "", {{"image", ""}, {"created", ""}})},
                          R"({"itemlist_use_default_image": "0"})");
    const RecipeRow& row = *o.row;
    EXPECT_FALSE(row.pictureShown());
    // The container holds a box although pictureShown() is false, so in this layout the number of
    // boxes doesn't tell whether there is a picture.
    EXPECT_EQ(pictureBoxes(row).size(), 1u) << "the empty box stays";
    EXPECT_TRUE(at(row, "fullColorContainer")->visible());
    EXPECT_EQ(o.t->imagesAsked("recipe_itemlist_difficulty_"),
              QStringList{"http://127.0.0.1:8123/images/icons/recipe_itemlist_difficulty_.png"});
    ASSERT_TRUE(text(row, "DifficultyTF"));
    EXPECT_EQ(text(row, "DifficultyTF")->text(), "");
    EXPECT_FALSE(at(row, "DateTF"));
    // The date is gone because `created` is empty, and the title moves up into its place at p.
    expectStack(row, p, {"TitleTF", "SubtitleTF"});
}

TEST(RecipeRowLayout, Recipe3KeepsItsPlacesWithOrWithoutAPicture)
{
    for (const char* profile : kProfiles)
        for (const bool picture : {true, false}) {
            SCOPED_TRACE(std::string(profile) + (picture ? " with a picture" : " without"));
            const Opened o = open(profile, "recipe3",
                                  {RecipeListApp::recipe(0, "1", picture ? QJsonObject{} : QJsonObject{{"image", ""}})},
                                  R"({"itemlist_use_default_image": "0"})");
            const RecipeRow& row = *o.row;
            const double W = o.W;
            // Here the box does go with the picture, unlike in "recipe2"; the places checked below
            // must come out the same either way.
            EXPECT_EQ(pictureBoxes(row).size(), picture ? 1u : 0u);
            const NodePtr widget = at(row, "DifficultyMC");
            ASSERT_TRUE(widget);
            const NodePtr iconCont = at(*widget, "iconCont");
            EXPECT_NEAR(widget->x(), 2 * p + iconCont->width(), 0.5) << "its icon box may have grown by a fraction";
            // The widget's y is 190 in all four runs, so it doesn't move up when the picture is
            // missing.
            EXPECT_DOUBLE_EQ(widget->y(), 200 - p);
            // The label is a child of the widget in this layout, so its coordinates count from the
            // widget's origin, not the row's.
            const auto label = text(*widget, "DifficultyTF");
            EXPECT_EQ(label->text(), "Facile") << "the bare label";
            // This puts the label's middle at minus half the mask's height: with a mask of 20 and
            // a label of 12, y is -16 and the middle is at -10.
            EXPECT_DOUBLE_EQ(label->y(), -(at(*widget, "barMask")->height() + label->height()) / 2);
            for (const char* name : {"DateTF", "TitleTF", "SubtitleTF"})
                EXPECT_DOUBLE_EQ(text(row, name)->width(), W - 4 * p) << name;
            // The texts start p below the 200 line, at 210, whether or not there is a picture.
            expectStack(row, 200 + p, {"DateTF", "TitleTF", "SubtitleTF"});
            EXPECT_EQ(o.t->imagesAsked("recipe_itemlist_icon_difficulty").size(), 1);
        }
}

// The bar: at 0 when the row shows, moving after 1 s, at rest after 2 s on its share of
// the scale; a row that leaves the stage ends it at once.
TEST(RecipeRowBar, MovesASecondAfterTheRowShowsAndEndsWithIt)
{
    struct Case {
        const char* name;
        QJsonValue value;
        double share; // of the scale's width
    };
    // The pair list set below runs from 1 to 4, so "3" gives 3 / 4 = 0.75. A value past the end is
    // held at the full width, and an empty or unreadable one leaves the bar at 0.
    for (const Case& c : {Case{"3 of 4", "3", 0.75}, Case{"no difficulty", "", 0}, Case{"not a number", "tanta", 0},
                          Case{"beyond the scale", "9", 1}}) {
        SCOPED_TRACE(c.name);
        // Opened by hand instead of through openRecipes, which runs 1.5 s: by then the bar would
        // have left its starting place and the wait could not be seen.
        RecipeListApp t;
        t.params(R"({"recipe_difficulty_pairs": "1|Facile,2|Media,3|Impegnativa,4|Da chef", "app_debug": "all"})");
        t.serveRecipes({RecipeListApp::recipe(0, c.value)});
        t.preset("78", R"({"itemlist_view": "recipe3"})");
        t.open(RecipeListApp::listTarget("750", "Ricette", "78"));
        std::shared_ptr<RecipeRow> row;
        // Goes on frame by frame and stops at the first one in which the row is laid out, so the
        // times below count from about when it shows. The limit of 200 frames, 3.2 s, makes a row
        // that never appears fail the assertion instead of hanging the test.
        for (int i = 0; i < 200 && !(row && row->laidOut()); ++i) {
            t.clock.advance(16);
            t.stage->prepareFrame();
            row = t.rowAs<RecipeRow>("item-0");
        }
        ASSERT_TRUE(row && row->laidOut());
        const NodePtr widget = at(*row, "DifficultyMC");
        const NodePtr bar = at(*widget, "bar");
        // With a mask 200 wide, "3" gives a target of 150. The row reports this through
        // barOffset() from the start, while the bar itself is still at 0.
        const double target = at(*widget, "barMask")->width() * c.share;
        EXPECT_DOUBLE_EQ(row->barOffset(), target);
        EXPECT_DOUBLE_EQ(bar->x(), 0);
        // 960 ms is short of the one second wait. The 1072 ms that follow make 2032, two frames of
        // 16 ms past the end of the motion.
        t.settle(960);
        EXPECT_DOUBLE_EQ(bar->x(), 0) << "still waiting";
        t.settle(1072); // the tween starts and ends on the frame after its time
        EXPECT_NEAR(bar->x(), target, 1e-9);
        EXPECT_FALSE(t.app->tweens().isTweening(bar.get()));
        if (QLatin1String(c.name) == QLatin1String("not a number")) {
            EXPECT_TRUE(t.fakes.toasts->texts().join('\n').contains("\"tanta\" is not a number"));
        }
    }

    RecipeListApp t;
    // Two rows with moving bars, so that removing one can be shown to leave the other's tween
    // alone.
    t.serveRecipes({RecipeListApp::recipe(0, "2"), RecipeListApp::recipe(1, "3")});
    const auto row = t.openRecipes("recipe3");
    const auto other = t.rowAs<RecipeRow>("item-1");
    ASSERT_TRUE(row && other);
    // openRecipes ran 1.5 s: both bars are on their way.
    const NodePtr bar = at(*at(*row, "DifficultyMC"), "bar");
    ASSERT_TRUE(t.app->tweens().isTweening(bar.get()));
    // Read before the removal and compared afterwards, to prove that the bar was still short of
    // its place and that leaving the stage moved it.
    const double before = bar->x();
    // `row` and `bar` are held here by shared pointers, so both can still be read once the row has
    // left the stage.
    row->removeFromParent();
    EXPECT_FALSE(t.app->tweens().isTweening(bar.get()));
    EXPECT_NE(bar->x(), before);
    EXPECT_DOUBLE_EQ(bar->x(), row->barOffset()) << "at its place at once";
    EXPECT_TRUE(t.app->tweens().isTweening(at(*at(*other, "DifficultyMC"), "bar").get())) << "the other row's runs on";
}

TEST(RecipeRow, MarksAndFavourite)
{
    const double W = 400;
    const Opened o = open("android-phone", "recipe2",
                          {RecipeListApp::recipe(0, "1",
                                                 {{"featured", "1"},
                                                  {"attachments", QJsonArray{QJsonObject{{"title", "Ricetta.pdf"}}}},
                                                  {"video", "https://media.selvor.it/v.mp4"}})});
    const RecipeRow& row = *o.row;
    // The marks stand in columns of this width from the right edge: with w = 30 and W = 400,
    // featured and attachments are both at x 370 and the video is at 340. The favourite mark goes
    // directly left of the featured one.
    const double w = at(row, "featuredIcon")->width();
    EXPECT_DOUBLE_EQ(at(row, "featuredIcon")->x(), W - w);
    EXPECT_DOUBLE_EQ(at(row, "attachmentsIcon")->x(), W - w);
    EXPECT_DOUBLE_EQ(at(row, "videoIcon")->x(), W - 2 * w);
    EXPECT_FALSE(at(row, "galleryIcon"));
    EXPECT_DOUBLE_EQ(at(row, "favoriteMC")->x(), W - w - at(row, "favoriteMC")->width());
    EXPECT_EQ(row.favoriteMC()->state(), 1);
}

TEST(RecipeRow, TapOpensTheRecipeOrItsPageWithTheRowAsCaller)
{
    struct Case {
        const char* callWebview;
        const char* targetView;
        const char* targetViewId;
    };
    // The id contains a space to tell the two routes apart: the item view receives it as it is,
    // while the page address carries it encoded as %20.
    for (const Case& c : {Case{"0", "item", "90 01"},
                          Case{"1", "webview",
                               "http://127.0.0.1:8123/index.php?option=com_k2&view=item&id=90%2001&template=vennot"}}) {
        SCOPED_TRACE(c.callWebview);
        // Kept in a named variable because open() takes a bare pointer into these bytes.
        const QByteArray keys = QStringLiteral(R"({"itemlist_call_webview": "%1"})").arg(c.callWebview).toUtf8();
        const Opened o = open("android-phone", "recipe0", {RecipeListApp::recipe(0, "2", {{"id", "90 01"}})},
                              keys.constData());
        RecipeListApp& t = *o.t;
        // Remembered so that the tap can be shown to have opened another screen; without that
        // check the lines below might read the list's own data.
        const ScreenPtr list = t.screens->current();
        t.tap(o.row->ctaButton());
        t.settle(600);
        const ScreenPtr opened = t.screens->current();
        ASSERT_NE(opened, list);
        EXPECT_EQ(opened->datas.str("name"), "Ricette");
        EXPECT_EQ(opened->targetView(), c.targetView);
        EXPECT_EQ(opened->targetViewId(), c.targetViewId);
        EXPECT_EQ(opened->datas.str("preset"), "78");
        // The new screen's link to its caller has to be locked before use; `o.row` keeps the row
        // alive for the comparison.
        EXPECT_EQ(opened->caller.lock(), o.row);
        EXPECT_EQ(opened->presets.str("itemlist_view"), "recipe0");
    }
}

} // namespace
