// The promotion rows page: the item page with image rows opening their zoom pictures,
// the MP4 link, lighter header rows, no headers on extra fields and gallery, and its
// own closing-divider and gallery rules.
#include "support/ItemApp.h"

#include "views/items/GalleryGrid.h"
#include "views/items/attachment_row.h"
#include "views/items/item_block_header.h"
#include "views/items/item_header_row.h"
#include "views/items/promorows_item.h"

#include <gtest/gtest.h>

namespace {

// The parameters point each numbered row at an extra field id: pictures 1 to 5 at "21" to "25",
// zoom pictures 1 to 5 at "31" to "35", the MP4 at "40". So a record whose extraFields holds "23"
// and "33" has a picture and a zoom picture for row 3. The tests write these ids as bare keys, so
// a change here has to be carried into their records.
struct RowsApp : ItemApp {
    RowsApp()
    {
        // The opacity of 0.4 comes back in the header test, where the "Correlati" row has to show
        // it and the other header rows stay at 0.
        preset("3", R"({"item_view": "promorows", "itemlist_items_background_opacity": "0.4",
                        "item_show_related_icon": "images/icons/rel.png"})");
        params(R"({"zoom_preset": "5",
                   "promorows_imgRow1": "21", "promorows_imgRow2": "22", "promorows_imgRow3": "23",
                   "promorows_imgRow4": "24", "promorows_imgRow5": "25",
                   "promorows_imgLrg1": "31", "promorows_imgLrg2": "32", "promorows_imgLrg3": "33",
                   "promorows_imgLrg4": "34", "promorows_imgLrg5": "35", "promorows_mp4Vid": "40"})");
    }
    // Puts the answer in place before the item is opened, since opening is what asks for it. The
    // cast gives null when the view named in the preset builds another page class, so callers
    // assert the result before using it.
    std::shared_ptr<promorows_item> openRows(const QJsonObject& record, const char* keys = "{}",
                                             const QJsonObject& presetOverride = {}, const QString& id = "88")
    {
        QJsonObject answer = itemWith(record, id);
        answer["preset_override"] = presetOverride;
        answerItem(id, answer);
        return std::dynamic_pointer_cast<promorows_item>(openItem(id, {}, keys));
    }
    // Sends a bare Click event to the node and up through its parents, with no touch before it.
    // The video test uses tap() instead.
    static void click(const NodePtr& n)
    {
        Event e(PointerEvents::Click);
        n->dispatchBubbling(e);
    }
};

struct PromoRowsPageTest : ::testing::Test {
    RowsApp t;
};

TEST_F(PromoRowsPageTest, ImageRowsKeepTheirNumbersAndOpenTheirZoomPicture)
{
    // Fields 21 and 23 give rows 1 and 3 a picture, 22 is left out so row 2 must not exist, and 33
    // gives a zoom picture to row 3 only.
    const QJsonObject record = ScreenApp::json(R"({"title": "Promo", "fulltext": "<p>Testo</p>",
        "extraFields": {"21": "images/r/1.jpg", "23": "images/r/3.jpg", "33": "images/r/3L.jpg", "40": "media/p.mp4"}})");
    // Keep the picture loads waiting: a click works before a row's picture is there.
    t.fakes.images->setDelay(60000);
    const auto page = t.openRows(record, "{}", ScreenApp::json(R"({"background_color": "#000000"})"));
    ASSERT_TRUE(page);
    const NodePtr row1 = page->child("imageRow1"), row3 = page->child("imageRow3");
    ASSERT_TRUE(row1 && row3);
    EXPECT_FALSE(page->child("imageRow2"));
    // H is the height expected of a row and p the unit of the bottom margin. With two rows the
    // page ends at row1's y + 220 + 220 + 20, which is 460 under the top of row 1.
    const double H = 220, p = 10;
    const NodePtr full = page->child("FulltextTF");
    EXPECT_DOUBLE_EQ(row1->y(), full->y() + full->height()) << "straight under the last text";
    EXPECT_DOUBLE_EQ(row3->y(), row1->y() + H) << "no gap for the missing row";
    EXPECT_DOUBLE_EQ(row3->width(), t.stg->baseW);
    EXPECT_DOUBLE_EQ(row3->height(), H);
    EXPECT_DOUBLE_EQ(page->nextY(), row3->y() + H + 2 * p) << "the page ends 2p under the last row";
    EXPECT_FALSE(page->child("closingDivider"));
    const QString root = t.app->config().DOMAIN_ROOT;
    bool loaded3 = false;
    // The request is recorded although its picture is still held back, so the address can be
    // checked here: the relative path from the record, put behind DOMAIN_ROOT.
    for (const ImageRequest& r : t.fakes.images->requests())
        loaded3 = loaded3 || r.url == QUrl(root + "images/r/3.jpg");
    EXPECT_TRUE(loaded3);

    // Row 1 has no zoom picture: a click does nothing.
    RowsApp::click(row1);
    t.settle(1000);
    EXPECT_EQ(t.screens->current()->targetView(), "item");
    EXPECT_EQ(t.fakes.haptics->played().size(), 0);

    RowsApp::click(row3);
    t.settle(1000);
    const ScreenPtr zoom = t.screens->current();
    EXPECT_EQ(zoom->targetView(), "zoom");
    EXPECT_EQ(zoom->targetViewId(), "images/r/3L.jpg");
    EXPECT_EQ(zoom->datas.str("name"), "promoRowZoom_88_3") << "the item id keeps promotions apart";
    EXPECT_EQ(zoom->presets.str("background_color"), "#000000") << "the page's preset override goes along";
    EXPECT_TRUE(t.fakes.haptics->played().isEmpty()) << "a plain click, no feedback";
}

// Three shapes that are no map: the key missing, a text and a list. The page must open with its
// title alone and treat the rows as having no picture.
TEST_F(PromoRowsPageTest, NoExtraFieldsMapMeansNoRows)
{
    for (const QJsonValue& map : {QJsonValue(QJsonValue::Undefined), QJsonValue("images/r/1.jpg"), QJsonValue(QJsonArray{"x"})}) {
        QJsonObject record{{"title", "Promo"}};
        // Undefined stands for the missing key, so in that round nothing is written to the record.
        if (!map.isUndefined())
            record["extraFields"] = map;
        const auto page = t.openRows(record);
        ASSERT_TRUE(page);
        EXPECT_EQ(ItemApp::stacked(*page), QStringList{"TitleTF"});
        for (const QString& v : page->rowImages())
            EXPECT_TRUE(v.isEmpty());
    }
}

TEST_F(PromoRowsPageTest, HeadersAndTheClosingDividerFollowTheBlocks)
{
    const QJsonObject full = ItemApp::fullItem("88");
    const QJsonObject base = full["content_params"].toObject();
    // Builds a record with the title and just the named blocks of the full item, so that a header
    // or divider on the page can only come from the block under test.
    const auto with = [&](std::initializer_list<const char*> keys) {
        QJsonObject r{{"title", "Promo"}};
        for (const char* k : keys)
            r[k] = base[k];
        return r;
    };
    struct Case {
        const char* name;
        QJsonObject record;
        // Related items sit in the answer next to the item's record, not inside it, so they need a
        // flag of their own and cannot go through with().
        bool related;
        QStringList parts;
    };
    const std::vector<Case> cases = {
        {"extra fields only: no header, no divider", with({"extra_fields"}), false,
         {"TitleTF", "extrafield_row", "extrafield_row"}},
        {"related with a title: a header row, no divider", with({}), true,
         {"TitleTF", "row:Correlati", "news_ItemListRow", "news_ItemListRow"}},
        {"attachments: a header row and the divider", with({"attachments"}), false,
         {"TitleTF", "row:Allegati", "attachment_row", "closingDivider"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject answer = ItemApp::itemWith(c.record, "88");
        if (c.related)
            answer["related"] = full["related"];
        // The rounds share the id 88, so the new answer has to be registered before the item is
        // opened again. openRows() is no help here, as it builds its answer itself and leaves no
        // place to add the related items.
        t.answerItem("88", answer);
        const auto page = std::dynamic_pointer_cast<promorows_item>(t.openItem("88"));
        ASSERT_TRUE(page);
        EXPECT_EQ(ItemApp::stacked(*page), c.parts);
        // The divider starts exactly where the page's content ends, so it adds nothing to nextY().
        if (const NodePtr divider = page->child("closingDivider")) {
            EXPECT_DOUBLE_EQ(divider->y(), page->nextY()) << "at the page's bottom edge";
        }
        for (const NodePtr& n : page->children())
            if (const auto r = std::dynamic_pointer_cast<item_header_row>(n)) {
                EXPECT_DOUBLE_EQ(r->opacity, r->title == "Correlati" ? 0.4 : 0.0);
                EXPECT_TRUE(r->externalUrl.isEmpty());
                EXPECT_TRUE(r->chevron.isEmpty());
                // The row refers back to its page through a weak pointer, hence lock(). The page
                // holds its children by shared pointers, and a strong one back would keep both
                // alive for ever.
                EXPECT_EQ(r->parentContainer.lock(), page);
            }
    }
}

TEST_F(PromoRowsPageTest, TheVideoHeaderOpensTheMp4OrNothing)
{
    struct Case {
        const char* name;
        QJsonObject extraFields;
        QString url;
        bool chevron;
    };
    const QString root = t.app->config().DOMAIN_ROOT;
    const std::vector<Case> cases = {
        {"mp4 set", {{"40", "media/p.mp4"}}, root + "media/p.mp4", true},
        {"mp4 empty", {{"40", ""}}, "", false},
        {"mp4 absent", {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record has a video of its own in all three cases. It makes the block appear even
        // without an MP4, and its address differs from the MP4's, so a mix-up between the two
        // would show in externalUrl.
        const auto page = t.openRows({{"title", "Promo"}, {"video", "https://cdn.example.org/other.mp4"},
                                      {"extraFields", c.extraFields}});
        ASSERT_TRUE(page);
        std::shared_ptr<item_block_header> video;
        for (const NodePtr& n : page->children())
            if (auto h = std::dynamic_pointer_cast<item_block_header>(n))
                video = h;
        ASSERT_TRUE(video) << "the item's video field alone decides the block";
        EXPECT_EQ(video->externalUrl, c.url) << "never the item's own video, never the bare base address";
        EXPECT_EQ(video->chevron, c.chevron);
        // One app serves the three cases, so the opened addresses are cleared before the tap and
        // the count below belongs to this case alone.
        t.fakes.urls->clear();
        t.tap(video);
        t.settle(100);
        EXPECT_EQ(t.fakes.urls->opened().size(), c.url.isEmpty() ? 0u : 1u);
    }
}

TEST_F(PromoRowsPageTest, PictureAlwaysHasTheEdgeShadowAndTheTitleIsCentred)
{
    // The keys name a divider image on purpose: this page has to ignore it and draw the shadow
    // under the picture.
    const auto page = t.openRows({{"title", "Promo"}, {"image", "images/i/88.jpg"}, {"introtext", "<p>Intro</p>"}},
                                 R"({"item_image_divider": "images/ui/div.png"})");
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->child("pictureShadow")) << "no divider image on this page";
    EXPECT_FALSE(page->find("imgContainerBox.pictureDivider"));
    const auto title = std::dynamic_pointer_cast<TextField>(page->child("TitleTF"));
    // Centring takes more than the text format: the field's box has to sit in the middle of the
    // page too, measured in the page's coordinates and within half a unit.
    EXPECT_NEAR(title->boundsIn(page.get()).center().x(), t.stg->baseW / 2, 0.5);
    EXPECT_EQ(title->autoSize(), TextAutoSize::Center);
    EXPECT_EQ(title->defaultTextFormat().align, TextAlign::Center);
    const auto intro = std::dynamic_pointer_cast<TextField>(page->child("IntrotextTF"));
    EXPECT_EQ(intro->textColor(), 0x4B5563u) << "the subtitle colour";
}

// The last image gets the double cell when it would stand alone in a row of several columns, that
// is when images % columns is 1. 4 images in 3 columns leave 1 over, so the fourth is double; 5
// leave 2 and stay single. With one column the remainder is 0, so a double cell, which would be
// twice the page's width, cannot come up.
TEST_F(PromoRowsPageTest, ALoneLastGalleryImageGetsADoubleCellButNeverWiderThanThePage)
{
    struct Case {
        int columns, images;
        QStringList cells; // class@column,row
        int rows;
    };
    const std::vector<Case> cases = {
        {1, 1, {"GalleryBox@0,0"}, 1},
        {1, 2, {"GalleryBox@0,0", "GalleryBox@0,1"}, 2},
        {2, 1, {"GalleryBoxDouble@0,0"}, 1},
        {2, 2, {"GalleryBox@0,0", "GalleryBox@1,0"}, 1},
        {2, 3, {"GalleryBox@0,0", "GalleryBox@1,0", "GalleryBoxDouble@0,1"}, 2},
        {3, 4, {"GalleryBox@0,0", "GalleryBox@1,0", "GalleryBox@2,0", "GalleryBoxDouble@0,1"}, 2},
        {3, 5, {"GalleryBox@0,0", "GalleryBox@1,0", "GalleryBox@2,0", "GalleryBox@0,1", "GalleryBox@1,1"}, 2},
    };
    const double W = t.stg->baseW;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 columns, %2 images").arg(c.columns).arg(c.images).toStdString());
        // Both column parameters get the same number, so the result does not depend on which of
        // them the page reads. They are set before the page opens.
        t.params(QString(R"({"gallery_grid_col_p": "%1", "gallery_grid_col_t": "%1"})").arg(c.columns).toUtf8().constData());
        QJsonArray gallery;
        for (int i = 0; i < c.images; ++i)
            gallery.append(QString("images/g/%1.jpg").arg(i));
        const auto page = t.openRows({{"title", "Promo"}, {"gallery", gallery}},
                                     R"({"item_show_gallery_title": "Galleria"})");
        ASSERT_TRUE(page);
        const NodePtr container = page->child("galleryContainer");
        ASSERT_TRUE(container);
        const auto grid = std::dynamic_pointer_cast<GalleryGrid>(container->child(GalleryGrid::ClassName));
        ASSERT_TRUE(grid);
        // Cells are as high as they are wide, so this one length serves for columns and rows. A
        // double cell is wider but not higher: one image in two columns still gives a grid one
        // cell high.
        const double cell = W / c.columns;
        QStringList cells;
        for (const auto& b : grid->cells()) {
            // Dividing by the cell size turns positions back into column and row numbers. arg()
            // writes a double with six significant digits, so a tiny rounding error from W / 3
            // still prints as a whole number.
            cells << QString("%1@%2,%3").arg(b->kind()).arg(b->x() / cell).arg(b->y() / cell);
            EXPECT_LE(b->x() + b->width(), W + 1e-6) << "inside the page";
        }
        EXPECT_EQ(cells, c.cells);
        EXPECT_DOUBLE_EQ(grid->gridHeight(), c.rows * cell);
        EXPECT_EQ(ItemApp::stacked(*page), (QStringList{"TitleTF", "galleryContainer", "closingDivider"})) << "no gallery header";
        // Nothing is added under the grid: with 3 columns and 4 images the page ends two cells, or
        // 2W / 3, below the container's top.
        EXPECT_DOUBLE_EQ(page->nextY(), container->y() + c.rows * cell);
    }
}

} // namespace
