// The parts item pages stack: block header, item header row, extra-field row,
// attachment row.
#include "support/ItemApp.h"

#include "views/items/attachment_row.h"
#include "views/items/extrafield_row.h"
#include "views/items/item_block_header.h"
#include "views/items/item_header_row.h"
#include "views/items/news_related_row.h"
#include "views/items/video_row_P.h"

#include "display/Renderer.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Walks a table of flag combinations and compares each result with positions worked out by hand
// from W 400, i 10, iw 32 and cw 16. First row: icon at 10, chevron at 400 - 16 - 10 = 374, texts
// from 32 + 20 = 52 and 312 wide, so they end at 364, one i before the chevron.
TEST(HeadingGeometryTest, BlockHeaderPlacesIconChevronAndTexts)
{
    const double W = 400, i = 10, iw = 32, cw = 16;
    struct Case {
        bool left, icon, chevron;
        double iconX, chevronX, textX, textW;
    };
    // Columns two and three decide which parts are drawn, but the formula still differs per
    // combination. With the icon on the right and a chevron, the icon sits at 358, the chevron
    // left of it at 332, and the texts run from 20 for 302, ending at 322.
    for (const Case& c : std::vector<Case>{
             {true, true, true, i, W - cw - i, iw + 2 * i, W - cw - iw - 4 * i},
             {false, true, true, W - iw - i, W - iw - cw - 2 * i, 2 * i, W - cw - iw - 5 * i},
             {true, false, true, i, W - cw - i, i, W - cw - 3 * i},
             {true, true, false, i, W - cw - i, iw + 2 * i, W - iw - 4 * i},
             {false, true, false, W - iw - i, W - iw - cw - 2 * i, 2 * i, W - iw - 4 * i},
             {false, false, false, W - iw - i, W - cw - i, 2 * i, W - 3 * i},
             // Right, no icon, a chevron: the chevron goes to the edge, the texts end i before it.
             {false, false, true, W - iw - i, W - cw - i, 2 * i, W - cw - 4 * i},
         }) {
        SCOPED_TRACE(::testing::Message() << c.left << c.icon << c.chevron);
        const HeadingGeometry g = HeadingGeometry::blockHeader(W, i, iw, cw, c.left, c.icon, c.chevron);
        // The table holds an iconX and a chevronX even for rows that draw neither. Those values
        // are not compared, because a position only matters when its part is shown.
        if (c.icon) {
            EXPECT_DOUBLE_EQ(g.iconX, c.iconX);
        }
        if (c.chevron) {
            EXPECT_DOUBLE_EQ(g.chevronX, c.chevronX);
        }
        EXPECT_DOUBLE_EQ(g.textX, c.textX);
        EXPECT_DOUBLE_EQ(g.textWidth, c.textW);
        if (c.chevron) {
            // Guards the relation between the values and not just the values: a new table row with
            // a matching but overlapping width would still fail here.
            EXPECT_LE(g.textX + g.textWidth, g.chevronX) << "texts never run under the chevron";
        }
    }
}

// In a header row the texts start at 2p whatever is shown; icon and chevron only take width from
// the right. With both, text runs from 20 for 400 - 70 - 28 - 16 = 286 and ends at 306, the icon
// stands at 336 and the chevron at 374.
TEST(HeadingGeometryTest, HeaderRowWidthsAndTheLeadingRule)
{
    const double W = 400, p = 10, iw = 28, cw = 16;
    struct Case {
        bool icon, chevron;
        double textW, iconX;
    };
    // Without a chevron the icon moves right by the chevron's width: 400 - 28 - 20 = 352 instead
    // of 336. An iconX of 0 marks rows without an icon, where it is not compared.
    for (const Case& c : std::vector<Case>{{true, true, W - 7 * p - iw - cw, W - iw - 2 * p - cw},
                                           {true, false, W - 5 * p - iw, W - iw - 2 * p},
                                           {false, true, W - 6 * p - cw, 0},
                                           {false, false, W - 4 * p, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.icon << c.chevron);
        const HeadingGeometry g = HeadingGeometry::headerRow(W, p, iw, cw, c.icon, c.chevron);
        EXPECT_DOUBLE_EQ(g.textX, 2 * p);
        EXPECT_DOUBLE_EQ(g.textWidth, c.textW);
        if (c.icon) {
            EXPECT_DOUBLE_EQ(g.iconX, c.iconX);
        }
        if (c.chevron) {
            EXPECT_DOUBLE_EQ(g.chevronX, W - cw - p);
        }
    }
    // The second argument is a percentage of the font size. The result is the size minus that
    // share, rounded and negated, so 100 per cent gives 0 and smaller values pull the lines
    // together.
    EXPECT_EQ(item_header_row::leadingFor(16, 100), 0);
    EXPECT_EQ(item_header_row::leadingFor(16, 80), -3) << "16 - 12.8 = 3.2";
    // 15 - 13.5 = 1.5 sits exactly on the half, which pins the direction of rounding: the amount
    // grows to 2 before it is negated.
    EXPECT_EQ(item_header_row::leadingFor(15, 90), -2) << "1.5 rounds up";
}

// Parts shown on an item screen of their own, as a page stacks them.
struct ItemPartsTest : ::testing::Test {
    ItemApp t;
    ScreenPtr screen;
    // The answer for item 101 is registered before the item is opened, since opening is what asks
    // for it. The resulting current screen is the one every part in these tests is bound to.
    void SetUp() override
    {
        t.answerItem("101", ItemApp::itemWith({{"title", "T"}}));
        t.openItem("101");
        screen = t.screens->current();
    }
    // Builds a part by its class name and brings it on stage. The screen is bound before fill
    // runs, and fill sets the properties before the part joins the container, so presets and
    // params a test wants to see applied must be set before this call.
    template <class Part>
    std::shared_ptr<Part> make(const char* className, std::function<void(Part&)> fill)
    {
        auto part = std::dynamic_pointer_cast<Part>(t.factory->create(className));
        EXPECT_TRUE(part);
        ScreenBound::bind(*part, screen);
        fill(*part);
        // Parts from this helper share the same y, so one left in the container lies under the
        // next. Tests remove a part, or move the new one, when the two must not overlap.
        part->setY(300);
        screen->contentContainer->addChild(part);
        t.settle(50);
        return part;
    }
    // Presses and releases at the middle of the area in stage coordinates, with the fake clock
    // moved on in between. The tests use 40 ms for a tap and 500 ms for a hold that must not count
    // as one.
    void touch(const NodePtr& area, qint64 heldMs)
    {
        const QPointF p = area->boundsIn(nullptr).center();
        t.stage->touchBegin(1, p, t.clock.nowMs());
        t.clock.advance(heldMs);
        t.stage->touchEnd(1, p, t.clock.nowMs());
    }
    // A screenshot for a look by eye when SELVOR_SHOTS names a folder.
    void shoot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("SELVOR_SHOTS");
        // An unset variable reads as an empty string, so normal runs return here without rendering
        // or writing a file.
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // The frame is prepared before the renderer is given the stage, so the picture shows the
        // current state of the parts.
        t.stage->prepareFrame();
        Renderer().renderStage(*t.stage).save(dir + "/" + name + ".png");
    }
    // Picks the download events out of the content selections recorded so far. The list covers the
    // whole test, so a check on one tap compares sizes before and after it.
    QList<RecordingAnalytics::Record> downloads() const
    {
        QList<RecordingAnalytics::Record> out;
        for (const auto& e : t.fakes.analytics->eventsNamed(Stats::SelectContentEvent))
            if (e.param("item_category") == "Download Attachment")
                out << e;
        return out;
    }
};

TEST_F(ItemPartsTest, BlockHeaderCentresItsLinesAndKeepsItsSlot)
{
    auto h = make<item_block_header>("item_block_header", [](item_block_header& b) {
        b.title = "Allegati";
        b.chevron = true; // but no address: no chevron, no touch area
    });
    // The template gives the header a height of 64, and the later checks centre the lines in that
    // slot.
    EXPECT_DOUBLE_EQ(h->height(), 64);
    const auto title = ItemLayout::field(*h, "TitleTF");
    EXPECT_DOUBLE_EQ(title->y(), (64 - title->height()) / 2);
    EXPECT_FALSE(h->child("IntrotextTF"));
    EXPECT_FALSE(h->child("DetailsTF"));
    EXPECT_FALSE(h->child("chevronContainer"));
    EXPECT_FALSE(h->child("CTA_button"));
    EXPECT_FALSE(h->child("rowDivBottom")) << "bottomRow unset";
    EXPECT_FALSE(h->child("iconContainer"));
    // No icon, right placement, chevron asked for: the texts keep the chevron's width out.
    EXPECT_DOUBLE_EQ(title->x(), 20);
    // 344 wide from x 20, the same as the geometry row for right placement, no icon and a chevron.
    // Width follows the chevron flag, not whether a chevron was really drawn.
    EXPECT_DOUBLE_EQ(title->width(), 400 - 16 - 40);

    auto three = make<item_block_header>("item_block_header", [](item_block_header& b) {
        b.title = "Video";
        b.introtext = "Guarda";
        b.details = "Cap | Cred";
        b.icon = "images/icons/video.png";
        b.iconPlacement = "left";
        b.bottomRow = true;
    });
    const auto t1 = ItemLayout::field(*three, "TitleTF");
    const auto t2 = ItemLayout::field(*three, "IntrotextTF");
    const auto t3 = ItemLayout::field(*three, "DetailsTF");
    // Centring uses the full field heights, while the steps from line to line below use the text
    // heights. The two measures must stay apart in these expectations, because a field can be
    // taller than its text.
    const double block = t1->height() + t2->height() + t3->height();
    EXPECT_DOUBLE_EQ(t1->y(), (64 - block) / 2);
    EXPECT_DOUBLE_EQ(t2->y(), t1->y() + t1->textHeight());
    EXPECT_DOUBLE_EQ(t3->y(), t2->y() + t2->textHeight());
    EXPECT_DOUBLE_EQ(three->child("iconContainer")->x(), 10);
    // Left placement: icon at 10, then its width of 32 and another 10, which puts the texts at 52.
    EXPECT_DOUBLE_EQ(t1->x(), 32 + 20);
    EXPECT_DOUBLE_EQ(three->child("rowDivBottom")->y(), 64) << "on the authored bottom edge";
}

TEST_F(ItemPartsTest, TappableHeadersOpenTheirAddressWithAnalyticsAndRefuseOtherSchemes)
{
    struct Case {
        const char* url;
        bool opened;
    };
    for (const Case& c : std::vector<Case>{{"https://cdn.example.org/v.mp4", true},
                                           {"javascript:alert(1)", false},
                                           {"file:///etc/passwd", false}}) {
        SCOPED_TRACE(c.url);
        // Only the URL record is cleared for each case. The analytics record keeps growing, which
        // is why the download count is taken before the tap.
        t.fakes.urls->clear();
        const int before = downloads().size();
        auto h = make<item_block_header>("item_block_header", [&](item_block_header& b) {
            b.title = "Guarda il video";
            b.externalUrl = c.url;
        });
        // The touch area exists for refused addresses too: the scheme is judged when the header is
        // tapped, not when it is built.
        ASSERT_TRUE(h->child("CTA_button"));
        EXPECT_FALSE(h->child("chevronContainer")) << "chevron false: none, though tappable";
        // The long hold comes first, while the record is still empty, so an address opened by it
        // cannot be mistaken for the result of the short tap.
        touch(h->child("CTA_button"), 500); // held too long
        EXPECT_TRUE(t.fakes.urls->opened().isEmpty());
        touch(h->child("CTA_button"), 40);
        EXPECT_EQ(t.fakes.urls->opened().size(), c.opened ? 1 : 0);
        // A download is recorded only together with a real opening; a refused address leaves the
        // count as it was.
        EXPECT_EQ(downloads().size(), before + (c.opened ? 1 : 0));
        if (c.opened) {
            // The item name in the event is made from the screen's name, not from the header's
            // title.
            EXPECT_EQ(downloads().back().param("item_name"), "[ From: " + screen->name() + " ]");
            EXPECT_EQ(t.fakes.urls->opened().front(), QUrl(c.url));
        }
        // Takes the header away so that the next case's touch area has the place to itself.
        h->removeFromParent();
    }
    EXPECT_TRUE(t.debugText().contains("refused to open"));
}

TEST_F(ItemPartsTest, HeaderRowTakesThePagesColourAndElementFaces)
{
    auto page = t.page();
    // The presets are set before the row is made. Title face and colour come from the element
    // title presets, but the leading percentage comes from the item title preset.
    screen->presets.set("element_title_font_type", "option-bold");
    screen->presets.set("element_title_font_color", "#0A0B0C");
    screen->presets.set("item_title_font_leading", "80");
    screen->presets.set("element_secondary_font_size", "12.7");
    auto row = make<item_header_row>("item_header_row", [&](item_header_row& r) {
        // The page supplies the background tint through its uiColor, while the alpha comes from
        // the row's own opacity.
        r.parentContainer = page;
        r.opacity = 0.4;
        r.title = "Correlati";
        r.details = "3 elementi";
        r.chevron = "images/icons/chev.png"; // no address: hidden, widths as with it
    });
    const auto title = ItemLayout::field(*row, "TitleTF");
    const TextFormat f = title->defaultTextFormat();
    EXPECT_EQ(f.font, QString("option-bold"));
    EXPECT_EQ(f.color, 0x0A0B0Cu);
    EXPECT_EQ(f.size, 19) << "24 x 0.8 rounded";
    // Leading is worked out from the already rounded size: 19 x 0.8 = 15.2, a difference of 3.8,
    // which rounds to 4 and is negated.
    EXPECT_EQ(f.leading, -4) << "19 - 15.2 = 3.8";
    // Unlike the title size, which is rounded, the secondary size drops its fraction: 12.7 becomes
    // 12, not 13.
    EXPECT_EQ(ItemLayout::field(*row, "DetailsTF")->defaultTextFormat().size, 12) << "fraction cut";
    const NodePtr bg = row->child("fullColorContainer");
    EXPECT_EQ(bg->tintColor(), QColor::fromRgb(page->uiColor));
    EXPECT_DOUBLE_EQ(bg->alpha(), 0.4);
    EXPECT_FALSE(row->child("chevronContainer"));
    EXPECT_FALSE(row->child("iconContainer"));
    // 324, the header row geometry with a chevron and no icon, although the chevron itself is not
    // drawn without an address.
    EXPECT_DOUBLE_EQ(title->width(), 400 - 6 * 10 - 16);
}

TEST_F(ItemPartsTest, ExtraFieldRowShowsLabelAndValueOnTheirHalves)
{
    struct Case {
        const char* id;
        bool label;
    };
    // Three ids: one with a known name, an empty one, and one for which no name is found. The
    // value is shown in all three cases; only the label depends on the id.
    for (const Case& c : std::vector<Case>{{"5", true}, {"", false}, {"99", false}}) {
        SCOPED_TRACE(c.id);
        auto row = make<extrafield_row>("extrafield_row", [&](extrafield_row& r) {
            r.efId = c.id;
            r.efValue = "Un valore abbastanza lungo da andare a capo su due righe almeno";
        });
        EXPECT_TRUE(row->cacheAsBitmap());
        const auto name = ItemLayout::field(*row, "NameTF");
        const auto value = ItemLayout::field(*row, "ValueTF");
        ASSERT_TRUE(value);
        EXPECT_DOUBLE_EQ(value->x(), 200 + 5);
        // The value starts 5 into the right half and is 175 wide, so it ends at 380, as far from
        // the right edge as the label is from the left.
        EXPECT_DOUBLE_EQ(value->width(), 200 - 25);
        // The height is read from the template, so the centring checks follow a change to it.
        const double H = t.app->need<TemplateRegistry>().find("extrafield_row")->height;
        EXPECT_DOUBLE_EQ(value->y(), (H - value->height()) / 2);
        EXPECT_EQ(bool(name), c.label);
        if (name) {
            EXPECT_EQ(name->text(), "Formato");
            EXPECT_DOUBLE_EQ(name->x(), 20);
            EXPECT_DOUBLE_EQ(name->y(), (H - name->height()) / 2) << "each centred on its own";
            // The long value wraps and becomes taller than the one-word label. Different y values
            // therefore show that the two are not aligned to a common top.
            EXPECT_NE(name->y(), value->y());
        }
        row->removeFromParent();
    }
    EXPECT_TRUE(t.debugText().contains("extra field 99 has no name"));
}

TEST_F(ItemPartsTest, AttachmentRowCentresItsLinesAndOpensTheFile)
{
    auto both = make<attachment_row>("attachment_row", [](attachment_row& r) {
        r.title = "Ricetta";
        r.counter_text = "14 download";
        r.externalUrl = "http://127.0.0.1:8123/media/a.pdf";
    });
    const auto title = ItemLayout::field(*both, "TitleTF");
    const auto counter = ItemLayout::field(*both, "DetailsTF");
    const double T = title->textHeight() + counter->textHeight();
    // The two texts are centred as a block by text height, then the title is raised by half of
    // what its field has beyond its text. With text heights 20 and 14 and a title field of 24,
    // that is 13 - 2 = 11.
    EXPECT_DOUBLE_EQ(title->y(), (60 - T) / 2 - (title->height() - title->textHeight()) / 2);
    EXPECT_DOUBLE_EQ(counter->y(), title->y() + title->textHeight());
    EXPECT_DOUBLE_EQ(both->child("iconContainer")->y(), title->y()) << "icon level with the title";
    // Icon width 28 plus 30 of spacing puts the texts at 58.
    EXPECT_DOUBLE_EQ(title->x(), 28 + 30);
    EXPECT_LT(both->child("fullColorContainer")->alpha(), 0.01) << "no block-header background: no tint";
    touch(both->child("CTA_button"), 40);
    ASSERT_EQ(t.fakes.urls->opened().size(), 1);
    EXPECT_EQ(t.fakes.urls->opened().front(), QUrl("http://127.0.0.1:8123/media/a.pdf"));
    // The sizes are asserted before front() is used, since front() on an empty list is undefined.
    ASSERT_EQ(downloads().size(), 1);
    EXPECT_EQ(downloads().front().param("character"), "http://127.0.0.1:8123/media/a.pdf");

    // Counter alone: centred on its text, the icon where the template has it. With a
    // block-header background the rows take the element background.
    screen->presets.set("item_block_header_background_color", "#EEEEEE");
    // The element background applies only because the block-header background is set as well; the
    // first row, made without it, stayed untinted.
    screen->presets.set("element_background_color", "#FAFAFA");
    screen->presets.set("element_background_opacity", "0.8");
    auto alone = make<attachment_row>("attachment_row", [](attachment_row& r) {
        r.counter_text = "3 download";
        r.externalUrl = "http://127.0.0.1:8123/";
    });
    const auto only = ItemLayout::field(*alone, "DetailsTF");
    EXPECT_FALSE(alone->child("TitleTF"));
    // A lone line is centred by its text height alone, without the half-margin shift the title
    // gets in a two-line row.
    EXPECT_DOUBLE_EQ(only->y(), (60 - only->textHeight()) / 2);
    EXPECT_DOUBLE_EQ(alone->child("iconContainer")->y(), 16);
    EXPECT_EQ(alone->child("fullColorContainer")->tintColor(), QColor(0xFA, 0xFA, 0xFA));
    EXPECT_DOUBLE_EQ(alone->child("fullColorContainer")->alpha(), 0.8);
    touch(alone->child("CTA_button"), 40);
    // The first row still lies at the same y with another address, so this also shows that the row
    // added last receives the touch.
    EXPECT_EQ(t.fakes.urls->opened().back(), QUrl("http://127.0.0.1:8123/")) << "an empty link opens the server";

    // An address the URL opener refuses opens nothing and records no download.
    const int opened = t.fakes.urls->opened().size();
    const int recorded = downloads().size();
    auto refused = make<attachment_row>("attachment_row", [](attachment_row& r) {
        r.title = "Strano";
        // A scheme outside the accepted ones: the row is built and can be tapped, but both counts
        // must stay where they were.
        r.externalUrl = "intent://scan#Intent;end";
    });
    touch(refused->child("CTA_button"), 40);
    EXPECT_EQ(t.fakes.urls->opened().size(), opened);
    EXPECT_EQ(downloads().size(), recorded);
}

TEST_F(ItemPartsTest, RelatedRowPlacesItsTextsByImageAndChevronAndOpensTheTitlePair)
{
    // With image and chevron the texts start at 30 + 60 = 90 and are 270 wide, ending at 360, one
    // p before the chevron at 370. Without a chevron they end 2p before the edge, at 380, whether
    // or not there is an image.
    const double p = 10, W = 400;
    struct Case {
        const char* icon;
        const char* chevron;
        const char* mask;
        double textX, textW;
        const char* maskShown;
    };
    // Template: image 60 wide at 2p, chevron 20 wide at W - 20 - p; the texts end p before it.
    for (const Case& c : std::vector<Case>{
             {"images/r.png", "images/chev.png", "circle", 3 * p + 60, W - 20 - 2 * p - (3 * p + 60), "circle_mask"},
             {"images/r.png", "", "rounded", 3 * p + 60, W - 3 * p - 60 - 2 * p, "rounded_mask"},
             {"images/r.png", "", "squared", 3 * p + 60, W - 3 * p - 60 - 2 * p, ""},
             {"", "", "circle", 2 * p, W - 4 * p, ""},
         }) {
        SCOPED_TRACE(::testing::Message() << c.icon << "|" << c.chevron << "|" << c.mask);
        // The mask comes from a screen preset and not from the row, so it must be set before each
        // row is made.
        screen->presets.set("itemlist_items_show_image_mask", c.mask);
        auto row = make<news_related_row>("news_related_row", [&](news_related_row& r) {
            r.icon = c.icon;
            r.chevron = c.chevron;
            r.title = "Uno";
            r.targetViewId = "201";
        });
        const auto title = ItemLayout::field(*row, "TitleTF");
        EXPECT_DOUBLE_EQ(title->x(), c.textX);
        EXPECT_NEAR(title->width(), c.textW, 1e-9);
        EXPECT_FALSE(row->child("SubtitleTF"));
        EXPECT_EQ(title->y(), (80 - title->height()) / 2) << "a lone title centred with its margins";
        const NodePtr image = row->child("imageContainer");
        // An empty string in the table means no mask is expected. The row may then have an image
        // without a mask, or no image at all.
        if (*c.maskShown) {
            ASSERT_TRUE(image);
            // The mask must be this row's own child, not merely some mask of the right shape.
            EXPECT_EQ(image->mask(), row->child(c.maskShown));
        } else if (image) {
            EXPECT_FALSE(image->mask());
        }
        EXPECT_EQ(bool(row->child("chevronContainer")), *c.chevron != 0);
        // The name joins title and subtitle with two bars, and the bars stay when the subtitle is
        // missing.
        EXPECT_EQ(row->tapArguments().screen.str("name"), "Uno||") << "no subtitle adds nothing";
        EXPECT_EQ(row->tapArguments().screen.str("targetView"), "item");
        EXPECT_EQ(row->tapArguments().screen.str("targetViewId"), "201");
        t.settle(600);
        shoot(QStringLiteral("news_related_row-%1-%2").arg(*c.chevron ? "chevron" : "plain", c.mask));
        screen->contentContainer->removeChild(row);
    }
}

TEST_F(ItemPartsTest, SelfLoadingRelatedRowAsksForItsItemAndTakesTapsOnlyOnceAnswered)
{
    t.params(R"({"rel_catid_ef": "12"})");
    screen->presets.set("item_show_related_view_preset", "4");
    // The answer is held back for 500 ms to open a window in which the row is on screen but still
    // has no content.
    t.http().on([](const HttpRequest& r) { return r.var("view") == "item" && r.var("id") == "205"; },
                FakeAnswer::json(QJsonObject{{"contents", ItemApp::itemWith({{"title", "Due"}, {"subtitle", "Sub"}}, "205")}}).late(500));
    // Opening the screen in SetUp has already sent requests. Clearing the record lets the count
    // below cover the row's own request alone.
    t.http().clearRecord();
    auto row = make<news_related_row_P>("news_related_row_P", [](news_related_row_P& r) { r.targetViewId = "205"; });

    ASSERT_EQ(t.http().count(), 1);
    const HttpRequest& sent = t.http().last();
    EXPECT_EQ(sent.methodName(), "POST");
    EXPECT_EQ(sent.url.toString(), "http://127.0.0.1:8123/index.php");
    // The whole set of variables is compared, so an extra or missing one fails as well. relcatef
    // carries the 12 set through rel_catid_ef above.
    EXPECT_EQ(sent.vars, FormVars({{"appkey", t.app->config().APP_KEY},
                                   {"option", "com_vennot"}, // the component every request names
                                   {"view", "item"},
                                   {"relcatef", "12"},
                                   {"imageQuality", "80"},
                                   {"split", "1"},
                                   {"id", "205"}}));

    // Waiting: a tap does nothing.
    const ScreenPtr before = t.screens->current();
    // About 190 ms have passed once this touch and the settle after it are done: 50 in make, 40
    // held and 100 settling. That is well before the answer is due.
    touch(row->child("CTA_button"), 40);
    t.settle(100);
    EXPECT_FALSE(row->takesTaps());
    EXPECT_EQ(t.screens->current(), before);

    EXPECT_FALSE(row->rendered());
    // Another 500 ms takes the wait past the delay of the answer, so the row must now have its
    // content.
    t.settle(500);
    ASSERT_TRUE(row->rendered());
    // No image in the answer: texts at 20, 40 narrower than the row.
    const auto title = ItemLayout::field(*row, "TitleP1");
    EXPECT_DOUBLE_EQ(title->x(), 20);
    EXPECT_DOUBLE_EQ(title->width(), row->width() - 40);
    EXPECT_FALSE(row->child("imageContainer"));
    EXPECT_FALSE(row->child("counterTF"));
    EXPECT_EQ(row->tapArguments().screen.str("name"), "Due||Sub");
    // The preset given to the item screen is the one set on this screen before the row was made.
    EXPECT_EQ(row->tapArguments().screen.str("preset"), "4");
    shoot("news_related_row_P");

    // A failed request or an answer without an item: the row waits for good.
    for (const FakeAnswer& answer : {FakeAnswer::failure("connection refused"), FakeAnswer::json(QByteArray("{\"contents\": 3}")),
                                     FakeAnswer::text("<html>")}) {
        // Three ways to get no item: a failed request, JSON whose contents is a number, and text
        // that is not JSON. Each must leave the row unrendered and deaf to taps, without an error
        // screen or a crash.
        t.http().on([](const HttpRequest& r) { return r.var("id") == "206"; }, answer);
        auto waiting = make<news_related_row_P>("news_related_row_P", [](news_related_row_P& r) { r.targetViewId = "206"; });
        t.settle(200);
        EXPECT_FALSE(waiting->rendered());
        EXPECT_FALSE(waiting->takesTaps());
    }
    EXPECT_TRUE(t.debugText().contains("itemLoader206: no item in the answer"));
}

TEST_F(ItemPartsTest, VideoLinkRowCentresItsLinesAndOpensOnlyItsAddress)
{
    // The chevron comes from the app's params here, not from a property of the row, so an empty
    // setting removes it even though the row has an address.
    t.params(R"({"icon_chevron_right": ""})");
    auto row = make<video_row_P>("video_row_P", [](video_row_P& r) {
        r.title = "Il video";
        r.externalUrl = "https://cdn.example.org/v.mp4";
    });
    const auto title = ItemLayout::field(*row, "TitleP1");
    EXPECT_DOUBLE_EQ(title->x(), 20) << "no icon";
    EXPECT_DOUBLE_EQ(title->width(), row->width() - 40);
    EXPECT_DOUBLE_EQ(title->y(), (80 - title->height()) / 2);
    EXPECT_FALSE(row->child("chevronContainer")) << "no chevron setting";
    EXPECT_FALSE(row->child("TitleP2"));
    touch(row->child("CTA_button"), 40);
    ASSERT_EQ(downloads().size(), 1);
    EXPECT_EQ(t.fakes.urls->opened().back(), QUrl("https://cdn.example.org/v.mp4"));

    // Three lines, an icon and the chevron; without an address a tap opens nothing.
    t.params(R"({"icon_chevron_right": "images/icons/chevron.png"})");
    const int opened = t.fakes.urls->opened().size();
    // No externalUrl is set, so this row has a touch area but nothing to open.
    auto full = make<video_row_P>("video_row_P", [](video_row_P& r) {
        r.icon = "images/icons/video.png";
        r.title = "Il video";
        r.subtitle = "Ricetta";
        r.counter_text = "3 min";
    });
    const auto t1 = ItemLayout::field(*full, "TitleP1");
    const auto t2 = ItemLayout::field(*full, "TitleP2");
    const auto t3 = ItemLayout::field(*full, "counterTF");
    ASSERT_TRUE(t1 && t2 && t3);
    EXPECT_DOUBLE_EQ(t2->y(), t1->y() + t1->textHeight());
    EXPECT_DOUBLE_EQ(t3->y(), t2->y() + t2->textHeight());
    // The icon is level with the first line, not centred in the row, so it moves up as lines are
    // added.
    EXPECT_DOUBLE_EQ(full->child("iconContainer")->y(), t1->y());
    EXPECT_TRUE(full->child("chevronContainer"));
    // The first row is 80 high at y 300 and has an address. Moving this one to 380 puts it just
    // below, so the tap cannot land on the first row and open its video.
    full->setY(380);
    t.settle(600);
    shoot("video_row_P");
    touch(full->child("CTA_button"), 40);
    EXPECT_EQ(t.fakes.urls->opened().size(), opened);
    // Still the one download from the first row: a tap without an address records nothing either.
    EXPECT_EQ(downloads().size(), 1);
}

} // namespace
