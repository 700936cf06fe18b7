// Info boxes, their stacking, the departments and services grid, and the facts page
// that shows them.
#include "support/ItemApp.h"

#include "views/items/InfoBoxes.h"
#include "views/items/fixH_extrafield_row.h"
#include "views/items/gridExtraField.h"
#include "views/items/infobox_item.h"
#include "views/items/varH_extrafield_row.h"

#include <gtest/gtest.h>

namespace {

// Builds box parts through the app's factory and compares where their fields end up with positions
// computed from measured text heights, then does the same for a stack of boxes, a grid of cells
// and a whole page. The fixture opens item 101 and hangs a bare node on its screen's content.
// make() attaches a filled part there and lets the clock run, so a test measures a part that has
// laid itself out. The stack test shares this fixture but uses a holder of its own. The grid and
// page tests create their own ItemApp, because they need another device, other parameters or
// another item.
struct InfoBoxesTest : ::testing::Test {
    ItemApp t;
    ScreenPtr screen;
    NodePtr page; // what the boxes stand on
    void SetUp() override
    {
        // The answer has to be in place before the item is opened, since opening it asks for that
        // answer.
        t.answerItem("101", ItemApp::itemWith({{"title", "T"}}));
        t.openItem("101");
        screen = t.screens->current();
        page = Node::create("page");
        screen->contentContainer->addChild(page);
    }
    // Returns the part after it has laid itself out. It is bound to the screen and filled while
    // still off the page, so whatever it does on being added already finds its screen and its
    // values. Fields changed after this call are not covered by the settling done here.
    template <class Part>
    std::shared_ptr<Part> make(const char* className, std::function<void(Part&)> fill)
    {
        auto part = std::dynamic_pointer_cast<Part>(t.factory->create(className));
        EXPECT_TRUE(part);
        ScreenBound::bind(*part, screen);
        fill(*part);
        page->addChild(part);
        t.settle(50);
        return part;
    }
    std::shared_ptr<TextField> tf(const NodePtr& box, const char* name) const
    {
        return ItemLayout::field(*box, name);
    }
    // Plays a press and release at the centre of the area. The holding time passes on the test's
    // clock, which also stamps both touches, so a long press costs no real time.
    void touch(const NodePtr& area, qint64 heldMs)
    {
        // Touches are given in stage coordinates, so the centre is taken relative to the stage and
        // not to the box.
        const QPointF p = area->boundsIn(nullptr).center();
        t.stage->touchBegin(1, p, t.clock.nowMs());
        t.clock.advance(heldMs);
        t.stage->touchEnd(1, p, t.clock.nowMs());
    }
};

TEST_F(InfoBoxesTest, FixedBoxCentresTheLeftColumnAndTheRightFollowsIt)
{
    struct Case {
        const char *intro, *details, *intro2, *details2;
    };
    // An empty text means that the field should be absent. The rows run from one main line alone,
    // through a second line and a right column, to all four texts, and end with a right column
    // that has nothing on its left to line up with.
    for (const Case& c : std::vector<Case>{{"Via Roma 1", "", "", ""},
                                           {"Aperto 8-20", "Domenica chiuso", "", ""},
                                           {"Tel. 02 123", "", "Fax 02 124", ""},
                                           {"Tel. 02 123", "ufficio", "Fax 02 124", "amministrazione"},
                                           {"", "", "Fax 02 124", ""}}) {
        SCOPED_TRACE(::testing::Message() << c.intro << "/" << c.details << "/" << c.intro2 << "/" << c.details2);
        // Read from a fresh instance that never joins the page, because the layout moves this
        // field in the box under test.
        const double authoredY = t.factory->create("fixH_extrafield_row")->child("Introtext2TF")->y();
        auto box = make<fixH_extrafield_row>("fixH_extrafield_row", [&](fixH_extrafield_row& b) {
            b.introtext = c.intro;
            b.detailsText = c.details;
            b.introtext2 = c.intro2;
            b.detailsText2 = c.details2;
        });
        const double R = 64;
        EXPECT_DOUBLE_EQ(box->height(), R) << "keeps its authored height";
        const auto intro = tf(box, "IntrotextTF"), details = tf(box, "DetailsTF");
        const auto intro2 = tf(box, "Introtext2TF"), details2 = tf(box, "Details2TF");
        // Compares the first character with zero, so the field is expected exactly when the text
        // is not empty.
        EXPECT_EQ(bool(intro), *c.intro != 0);
        EXPECT_EQ(bool(details), *c.details != 0);
        EXPECT_EQ(bool(intro2), *c.intro2 != 0);
        EXPECT_EQ(bool(details2), *c.details2 != 0);
        // A missing field counts as zero height. With a main line of 20 units and a second line of
        // 14, the block is 34 high, so the main line starts at (64 - 34) / 2 = 15 and the second
        // at 35.
        const double textH = (intro ? intro->height() : 0) + (details ? details->height() : 0);
        if (intro) {
            EXPECT_DOUBLE_EQ(intro->y(), (R - textH) / 2);
        }
        if (details) {
            // Reading intro needs no check here, because the cases that have a second line on the
            // left also have a main line.
            EXPECT_DOUBLE_EQ(details->y(), intro->y() + intro->height());
        }
        if (intro2 && intro) {
            EXPECT_DOUBLE_EQ(intro2->y(), intro->y()) << "level with the left main line";
        }
        // Reached by the last case alone. With no left line to copy, the field keeps its authored
        // position and is pushed down by 32, half of 64, and must still end inside the box.
        if (intro2 && !intro) {
            EXPECT_DOUBLE_EQ(intro2->y(), authoredY + R / 2) << "alone on the right: half the box down";
            EXPECT_LE(intro2->y() + intro2->height(), R);
        }
        if (details2) {
            EXPECT_DOUBLE_EQ(details2->y(), details->y());
        }
        EXPECT_FALSE(box->child("CTA_button")) << "no address: no tap area";
        // The page outlives the loop, so the box is taken off before the next case adds its own.
        box->removeFromParent();
    }
}

TEST_F(InfoBoxesTest, FixedBoxColumnsMakeRoomForTheirIcons)
{
    t.preset("4", R"({"icons_folder": "icons"})");
    // The screen was already opened in SetUp, before the preset above was written, so the value is
    // also put straight into that screen's own presets.
    screen->presets.set("icons_folder", "icons");
    auto box = make<fixH_extrafield_row>("fixH_extrafield_row", [](fixH_extrafield_row& b) {
        b.icon = "pdv_item_icon_phone";
        b.icon2 = "pdv_item_icon_fax";
        b.introtext = "Tel. 02 1234 5678 interno 22";
        b.introtext2 = "Fax 02 1234 5679";
    });
    // The box is 400 wide with an indent of 10. The left column therefore starts at 20 and the
    // right one at 200 + 10 = 210, and a text beside an icon begins one further indent after the
    // icon's width.
    const double W = 400, p = 10;
    const NodePtr icon = box->child("iconContainer"), icon2 = box->child("iconContainer2");
    ASSERT_TRUE(icon && icon2);
    const auto intro = tf(box, "IntrotextTF"), intro2 = tf(box, "Introtext2TF");
    // Taken from an untouched instance, so the expected positions don't depend on what the layout
    // did to the box's own icon container.
    const double iw = t.factory->create("fixH_extrafield_row")->child("iconContainer")->width(); // as authored
    EXPECT_DOUBLE_EQ(icon->x(), 2 * p);
    EXPECT_DOUBLE_EQ(intro->x(), 2 * p + iw + p);
    EXPECT_DOUBLE_EQ(icon2->x(), W / 2 + p);
    EXPECT_DOUBLE_EQ(intro2->x(), W / 2 + p + iw + p);
    // For an icon width iw this is 200 - 30 - iw - 10 = 160 - iw. Starting at 220 + iw, the text
    // then ends at 380, two indents short of the right side, whatever the icon's width is.
    EXPECT_DOUBLE_EQ(intro2->width(), W / 2 - 3 * p - iw - p);
    // The right icon stands at 210, so the long left text must end by 200, the middle of the box.
    EXPECT_LE(intro->x() + intro->width(), icon2->x() - p) << "the left text never runs under the right icon";
}

TEST_F(InfoBoxesTest, FixedBoxWithAnAddressOpensItOnAQuickTap)
{
    struct Case {
        const char* url;
        bool opened;
    };
    // The third address still gets its tap area, but a quick tap on it must neither open anything
    // nor record an event.
    for (const Case& c : std::vector<Case>{{"mailto:negozio@selvor.example", true},
                                           {"https://maps.example/?q=Via+Roma", true},
                                           {"javascript:alert(1)", false}}) {
        SCOPED_TRACE(c.url);
        // Opened addresses pile up over the cases, so they are cleared here. The analytics events
        // are left alone and compared with a count taken before the touches.
        t.fakes.urls->clear();
        auto box = make<fixH_extrafield_row>("fixH_extrafield_row", [&](fixH_extrafield_row& b) {
            b.introtext = "Scrivici";
            b.externalUrl = c.url;
        });
        const auto before = t.fakes.analytics->eventsNamed(Stats::SelectContentEvent).size();
        ASSERT_TRUE(box->child("CTA_button"));
        // The same area is touched twice: 500 ms is too long to count as a tap, 40 ms is short
        // enough. Testing the long press first shows that nothing was opened by it.
        touch(box->child("CTA_button"), 500);
        EXPECT_TRUE(t.fakes.urls->opened().isEmpty()) << "held too long";
        touch(box->child("CTA_button"), 40);
        const auto events = t.fakes.analytics->eventsNamed(Stats::SelectContentEvent);
        // Stops the test on a mismatch, because the last event is read below and must be the one
        // this tap produced.
        ASSERT_EQ(events.size(), before + (c.opened ? 1 : 0));
        EXPECT_EQ(t.fakes.urls->opened().size(), c.opened ? 1 : 0);
        if (c.opened) {
            EXPECT_EQ(events.back().param("item_category"), "External URL");
            EXPECT_EQ(events.back().param("character"), c.url);
            EXPECT_EQ(events.back().param("item_name"), "[ From: " + screen->name() + " ]");
        }
        box->removeFromParent();
    }
}

TEST_F(InfoBoxesTest, VariableBoxGrowsWithItsText)
{
    const double p = 10;
    // With a title alone the box drops both its text and its icon, and the title moves to the left
    // edge at two indents.
    auto bare = make<varH_extrafield_row>("varH_extrafield_row", [](varH_extrafield_row& b) { b.title = "Ingredienti"; });
    const auto title = tf(bare, "TitleTF");
    const double authoredTitleY = t.factory->create("varH_extrafield_row")->child("TitleTF")->y();
    EXPECT_FALSE(bare->child("IntrotextTF"));
    EXPECT_FALSE(bare->child("iconContainer"));
    EXPECT_DOUBLE_EQ(title->x(), 2 * p);
    // The background ends three indents under the title. A title 20 high at an authored y of 10
    // would give 10 + 20 + 30 = 60, and the box takes the same height.
    EXPECT_DOUBLE_EQ(bare->child("fullColorContainer")->height(), authoredTitleY + title->height() + 3 * p);
    EXPECT_DOUBLE_EQ(bare->height(), bare->child("fullColorContainer")->height());

    auto full = make<varH_extrafield_row>("varH_extrafield_row", [](varH_extrafield_row& b) {
        b.title = "Preparazione";
        b.icon = "recipe_item_icon_preparation";
        b.introtext = "<p>Scaldare il forno.</p><ul><li>Impastare</li><li>Cuocere 20 minuti</li></ul>";
    });
    const auto text = tf(full, "IntrotextTF");
    ASSERT_TRUE(text);
    // With a text the sums differ: it starts one indent under the title, and the box ends two
    // indents under the text, not three.
    EXPECT_DOUBLE_EQ(text->y(), tf(full, "TitleTF")->y() + tf(full, "TitleTF")->height() + p);
    EXPECT_DOUBLE_EQ(full->height(), text->y() + text->height() + 2 * p);
    EXPECT_DOUBLE_EQ(text->x(), tf(full, "TitleTF")->x());
    EXPECT_GT(text->x(), 2 * p) << "right of the icon";
}

// The page marks the last box it made, whichever that is, and gets exactly one
// "boxCompleted", after every box has laid itself out; fixed boxes alone stack at once.
TEST_F(InfoBoxesTest, StackingWaitsForTheLastBoxWhateverTheItemHas)
{
    struct Case {
        QStringList kinds;
    };
    // Covers a variable box at the end, one followed by a fixed box, fixed boxes alone and no
    // boxes at all. The last case must still report a bottom, which is then the starting position
    // of 100.
    for (const Case& c : std::vector<Case>{{{"fixed", "fixed", "variable", "variable"}},
                                           {{"fixed", "variable", "fixed"}},
                                           {{"fixed", "fixed"}},
                                           {{}}}) {
        SCOPED_TRACE(c.kinds.join(",").toStdString());
        auto holder = Node::create("holder");
        int completed = 0;
        holder->addListener(varH_extrafield_row::BoxCompleted, [&](Event&) { ++completed; });
        // The holder is not on the screen yet. That keeps the variable boxes from laying
        // themselves out before finish() has been called and stacked() has been checked.
        InfoBoxStack stack(*t.app, *holder, screen);
        QJsonArray records;
        for (const QString& k : c.kinds)
            records.append(QJsonObject{{"box", k}, {"title", "Titolo"}, {"introtext", "Riga"},
                                       {"introtext2", k == "fixed" ? "" : "x"}});
        records.append(QJsonObject{{"box", "slideshow"}}); // not a box: skipped
        stack.addFromRecords(records);
        ASSERT_EQ(int(stack.boxes().size()), c.kinds.size());
        // Left empty until the callback runs, so a callback that never came can be told from one
        // that reported a position.
        std::optional<double> bottom;
        stack.finish(100, [&](double y) { bottom = y; });
        const bool variable = c.kinds.contains("variable");
        // Has to be checked before the holder is attached: after that the variable boxes lay
        // themselves out and the stack completes in those cases too.
        EXPECT_EQ(stack.stacked(), !variable) << "fixed heights are known at once";
        screen->contentContainer->addChild(holder);
        t.settle(100);
        ASSERT_TRUE(bottom);
        // When there is nothing to wait for, no event is sent at all; the callback alone reports
        // the result.
        EXPECT_EQ(completed, variable ? 1 : 0);
        // Each box must start where the one before it ends. Two fixed boxes of 64 from 100 stand
        // at 100 and 164, and the reported bottom is 228.
        double y = 100;
        for (const NodePtr& box : stack.boxes()) {
            EXPECT_DOUBLE_EQ(box->y(), y);
            y += box->height();
        }
        EXPECT_DOUBLE_EQ(*bottom, y);
        holder->removeFromParent();
    }
    EXPECT_TRUE(t.debugText().contains("unknown kind \"slideshow\""));
}

TEST(ExtraFieldGridTest, CodesAndPairNames)
{
    // The text is split at the commas and not trimmed, so the third code keeps its leading space.
    EXPECT_EQ(ExtraFieldGrid::codesOf("1,2, 3"), (QStringList{"1", "2", " 3"})) << "used as they stand";
    EXPECT_TRUE(ExtraFieldGrid::codesOf("").isEmpty());
    // The empty piece and the one without a bar are dropped, and the second name for code 1
    // replaces the first, which leaves two entries out of five pieces.
    const auto names = ExtraFieldGrid::pairNames("1|Ortofrutta,2|Macelleria,,x,1|Frutta e verdura");
    EXPECT_EQ(names.value("1"), "Frutta e verdura") << "a later pair wins";
    EXPECT_EQ(names.value("2"), "Macelleria");
    EXPECT_EQ(names.size(), 2);
}

// The departments grid at phone and tablet width: square cells of floor(W / columns).
TEST(ExtraFieldGridTest, CellsFillRowsOfTheirColumnsAtPhoneAndTablet)
{
    for (const char* device : {"android-phone", "ios-tablet"}) {
        SCOPED_TRACE(device);
        ItemApp t({*DeviceProfiles::byName(device)});
        const bool tablet = QString(device).endsWith("tablet");
        t.params(R"({"pos_grid_col_p": "3", "pos_grid_col_t": "6"})");
        // The title icon is the single picture registered here, so the pictures asked for by code
        // fail to load and the fallback has to step in.
        t.fakes.images->add(QUrl("http://127.0.0.1:8123/images/reparti/reparti.png"), QImage(8, 8, QImage::Format_ARGB32));
        t.answerItem("101", ItemApp::itemWith({{"title", "T"}}));
        t.openItem("101");
        const ScreenPtr screen = t.screens->current();
        ExtraFieldGrid grid;
        grid.ref = "dep";
        grid.imageFolder = "reparti";
        grid.defaultIcon = "images/reparti/reparti.png";
        // Seven codes leave the last row partly filled in both layouts: 3 + 3 + 1 with three
        // columns, 6 + 1 with six.
        grid.codes = ExtraFieldGrid::codesOf("1,2,3,4,5,6,7");
        grid.names = ExtraFieldGrid::pairNames("1|Ortofrutta,2|Macelleria,4|Pescheria");
        grid.columns = tablet ? 6 : 3;
        auto holder = Node::create("departmentsContainer");
        screen->contentContainer->addChild(holder);
        const double W = t.stg->baseW;
        // Rounded down so that a full row never gets wider than the space. A width of 400 in three
        // columns gives 133, and 700 in six gives 116.
        const double cell = std::floor(W / grid.columns);
        const double h = grid.fill(*t.app, screen, *holder, W);
        t.settle(100);
        EXPECT_DOUBLE_EQ(h, (tablet ? 2 : 3) * cell) << "the last row counts when not full";
        ASSERT_EQ(holder->numChildren(), 7);
        const auto fifth = std::dynamic_pointer_cast<gridExtraField>(holder->children().at(4));
        // Index 4 falls in column 1 of row 1 with three columns, and in column 4 of row 0 with
        // six.
        EXPECT_DOUBLE_EQ(fifth->x(), (4 % grid.columns) * cell);
        EXPECT_DOUBLE_EQ(fifth->y(), (4 / grid.columns) * cell);
        // Measured in the holder's coordinates, so a scale set on the cell is included; the
        // tolerance absorbs rounding.
        EXPECT_NEAR(fifth->boundsIn(holder.get()).width(), cell, 0.01);
        EXPECT_FALSE(fifth->child("TitleTF")) << "no pair names code 5";
        EXPECT_TRUE(fifth->child("iconContainer"));
        const auto first = std::dynamic_pointer_cast<gridExtraField>(holder->children().at(0));
        EXPECT_EQ(ItemLayout::field(*first, "TitleTF")->text(), "Ortofrutta");

        // Code images are missing: each asks for the title icon as its fallback, and shows it.
        const ImageRequest load = t.fakes.images->requests().back();
        // The cells ask for their pictures in the order of the codes, so the last request belongs
        // to code 7. Its address is the grid's folder plus the code.
        EXPECT_EQ(load.url, QUrl("http://127.0.0.1:8123/images/reparti/7.png"));
        EXPECT_EQ(load.fallbackUrl, QUrl("http://127.0.0.1:8123/images/reparti/reparti.png"));
        EXPECT_GT(first->child("iconContainer")->numChildren(), 0);
    }
}

TEST(ExtraFieldGridTest, CellWithoutIconOrTitleDropsThatPart)
{
    ItemApp t;
    t.answerItem("101", ItemApp::itemWith({{"title", "T"}}));
    t.openItem("101");
    // Made without a grid, to show that the cell itself leaves out the icon when it was given
    // none.
    auto cell = std::dynamic_pointer_cast<gridExtraField>(t.factory->create("gridExtraField"));
    ScreenBound::bind(*cell, t.screens->current());
    cell->ref = "serv";
    cell->title = "Bancomat";
    t.screens->current()->contentContainer->addChild(cell);
    t.settle(50);
    EXPECT_FALSE(cell->child("iconContainer"));
    EXPECT_EQ(ItemLayout::field(*cell, "TitleTF")->text(), "Bancomat");
}

// The facts page: boxes under the head, then the grids, the full text and the closing
// divider, all in the pass after the last box.
TEST(InfoBoxPageTest, StacksBoxesThenGridsThenTheRest)
{
    ItemApp t;
    t.params(R"({"pos_grid_col_p": "4"})");
    const QJsonObject record = ItemApp::json(R"j({"title": "Negozio Centro", "introtext": "<p>Il nostro punto vendita</p>",
        "fulltext": "<p>Parcheggio gratuito</p>",
        "info_boxes": [
            {"box": "fixed", "icon": "pdv_item_icon_address", "introtext": "Via Roma 1 - 20100 Milano (MI)"},
            {"box": "fixed", "icon": "pdv_item_icon_phone", "introtext": "Tel. 02 123", "icon2": "pdv_item_icon_fax",
             "introtext2": "Fax 02 124"},
            {"box": "variable", "icon": "recipe_item_icon_ingredients", "title": "Servizi",
             "introtext": "<ul><li>Bancomat</li><li>Parcheggio</li></ul>"}],
        "departments": {"codes": "1,2,3,4,5", "pair_names": "1|Ortofrutta,2|Macelleria", "img_folder": "reparti",
                        "title": "Reparti", "title_icon": "images/reparti/reparti.png"}})j");
    t.answerItem("101", ItemApp::itemWith(record));
    // The item_view key is what selects this page class; the cast is null if another view was
    // opened.
    const auto page = std::dynamic_pointer_cast<infobox_item>(t.openItem("101", {}, R"({"item_view": "infobox"})"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->completed());
    std::vector<NodePtr> boxes;
    // Both kinds of box share this ending, and the order of the children gives the order in which
    // the boxes were added.
    for (const NodePtr& c : page->children())
        if (c->name().endsWith("_extrafield_row"))
            boxes.push_back(c);
    ASSERT_EQ(boxes.size(), 3u);
    const NodePtr intro = page->child("IntrotextTF");
    EXPECT_GE(boxes[0]->y(), intro->y() + intro->height());
    EXPECT_DOUBLE_EQ(boxes[1]->y(), boxes[0]->y() + 64);
    EXPECT_DOUBLE_EQ(boxes[2]->y(), boxes[1]->y() + 64);
    const NodePtr grid = page->child("departmentsContainer");
    ASSERT_TRUE(grid);
    EXPECT_GE(grid->y(), boxes[2]->y() + boxes[2]->height());
    EXPECT_EQ(grid->numChildren(), 5);
    const NodePtr full = page->child("FulltextTF");
    ASSERT_TRUE(full);
    // Five codes in four columns need two rows. Each cell is 400 / 4 = 100 high, so the text
    // starts at least 200 below the top of the grid, plus an indent.
    EXPECT_GE(full->y(), grid->y() + 2 * 100 + 10);
    EXPECT_GE(page->child("rowBkg")->height(), full->y() + full->height());
}

} // namespace
