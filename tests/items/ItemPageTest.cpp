// The item page: the order of its parts, the picture, and the header bar's share and
// favourite controls.
#include "support/ItemApp.h"

#include "views/items/attachment_row.h"
#include "views/items/extrafield_row.h"
#include "views/headerbars/HeaderBarViews.h"
#include "views/items/item_block_header.h"

#include <gtest/gtest.h>

namespace {

// Opens item 101 with a chosen answer and chosen preset keys, then checks which parts the page
// stacked, where they stand and what records they received. The later tests click the share and
// favourite controls in the header bar and follow the effect into the stored favourites, the share
// sheet and the marks on the page and on the row that opened it. Tests that open the item more
// than once go back and settle first, so that each opening starts from the calling screen. Tests
// tied to a device, or to the app's own header bar, build their own ItemApp.
struct ItemPageTest : ::testing::Test {
    ItemApp t;
};

TEST_F(ItemPageTest, PartsStackInOrderByWhatTheItemHas)
{
    const QJsonObject full = ItemApp::fullItem();
    // The keys are preset settings for this one opening, written as JSON. The parts are the
    // expected names in stacking order, with a block header written as "header:" and its title.
    struct Case {
        const char* name;
        QJsonObject answer;
        const char* keys;
        QStringList parts;
    };
    // Among the repeated ids, 5 as a text and 5 as a number count as the same, so Italia wins over
    // Spagna and Francia. The empty first entry of 6 hides "2 kg", and Bio makes the second row. A
    // field without a value gives no row, yet its block keeps the header and the closing divider.
    // A video counts as present when it is an empty text but not when it is null, and switching
    // the title off takes the subtitle with it.
    const std::vector<Case> cases = {
        {"every part", full, "{}",
         {"picture", "header:Guarda il video", "DateTF", "TitleTF", "SubtitleTF", "IntrotextTF", "FulltextTF",
          "header:Dettagli", "extrafield_row", "extrafield_row", "header:Correlati", "news_ItemListRow",
          "news_ItemListRow", "header:Allegati", "attachment_row", "header:Galleria", "galleryContainer", "closingDivider"}},
        {"title only", ItemApp::itemWith({{"title", "Solo titolo"}}), "{}", {"TitleTF"}},
        {"extra fields without values", ItemApp::itemWith({{"title", "T"}, {"extra_fields", ScreenApp::json(R"({"l": [{"id": "5", "value": ""}]})")["l"]}}),
         "{}", {"TitleTF", "header:Dettagli", "closingDivider"}},
        // The first field of an id wins, as the field lookup finds it (an empty one too).
        {"extra fields with the same id",
         ItemApp::itemWith({{"title", "T"},
                            {"extra_fields", ScreenApp::json(R"({"l": [{"id": "5", "value": "Italia"}, {"id": 5, "value": "Spagna"},
                                                                    {"id": "6", "value": ""}, {"id": "6", "value": "2 kg"},
                                                                    {"id": "7", "value": "Bio"}, {"id": "5", "value": "Francia"}]})")["l"]}}),
         "{}", {"TitleTF", "header:Dettagli", "extrafield_row", "extrafield_row", "closingDivider"}},
        {"related without a title", [&] { QJsonObject a = ItemApp::itemWith({{"title", "T"}}); a["related"] = full["related"]; return a; }(),
         R"({"item_show_related_title": ""})", {"TitleTF", "news_ItemListRow", "news_ItemListRow"}},
        {"a subtitle with the title flag off", ItemApp::itemWith({{"title", "T"}, {"subtitle", "S"}}),
         R"({"item_show_title": "0"})", {}},
        {"a video as the empty text", ItemApp::itemWith({{"title", "T"}, {"video", ""}}), "{}",
         {"header:Guarda il video", "TitleTF"}},
        {"a video that is null", ItemApp::itemWith({{"title", "T"}, {"video", QJsonValue::Null}}), "{}", {"TitleTF"}},
        {"blocks switched off", full,
         R"({"item_show_image": "0", "item_show_video": "0", "item_show_date": "0", "item_show_introtext": "0",
             "item_show_fulltext": "0", "item_show_extrafields": "0", "item_show_related": "0",
             "item_show_attachments": "0", "item_show_gallery": "0"})",
         {"TitleTF", "SubtitleTF"}},
        {"no row view for the related items", full, R"({"item_show_related_view": "nosuch", "item_show_attachments": "0",
                                                        "item_show_extrafields": "0", "item_show_gallery": "0"})",
         {"picture", "header:Guarda il video", "DateTF", "TitleTF", "SubtitleTF", "IntrotextTF", "FulltextTF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.answerItem("101", c.answer);
        const auto page = t.openItem("101", {}, c.keys);
        ASSERT_TRUE(page);
        EXPECT_EQ(ItemApp::stacked(*page), c.parts);
        // Rows under a block header follow it and each other without gaps, at their
        // template heights; the background ends at the cursor.
        NodePtr previous;
        // Compares a row with its direct predecessor when that is a row or a block header too.
        // Other parts reset the predecessor, since a gap may follow them, and a header's own
        // position is not checked for the same reason.
        for (const NodePtr& part : page->children()) {
            const bool row = ElementView::of(*part) || dynamic_cast<ItemPart*>(part.get());
            const bool header = dynamic_cast<item_block_header*>(part.get());
            if (row && !header && previous) {
                // Uses the authored height and not the measured one: a part whose content is
                // taller or shorter than its template must not shift the next row. The fake list
                // row has no template, so its height of 90 is given here.
                const Template* authored = t.app->need<TemplateRegistry>().find(previous->kind());
                const double slot = authored ? authored->height : 90; // the fake list row's
                EXPECT_DOUBLE_EQ(part->y(), previous->y() + slot) << part->name().toStdString();
            }
            previous = row ? part : nullptr;
        }
        EXPECT_DOUBLE_EQ(page->child("rowBkg")->height(), page->nextY());
        if (const NodePtr divider = page->child("closingDivider")) {
            // The divider is placed at the cursor without moving it on, so it starts exactly where
            // the background ends.
            EXPECT_DOUBLE_EQ(divider->y(), page->nextY());
        }
        // Leaves the item, so that the next case opens it anew with its own answer and keys.
        t.backKey();
        t.settle();
    }
    // The last case names a row view that doesn't exist. The page then leaves out the whole
    // related block, header included, and says why in the debug text.
    EXPECT_TRUE(t.debugText().contains("no row view \"nosuch_ItemListRow\""));
}

TEST_F(ItemPageTest, TitleOnlyStartsUnderTheIconStripAndEndsTwoIndentsBelow)
{
    t.answerItem("101", ItemApp::itemWith({{"title", "Solo titolo"}}));
    const auto page = t.openItem("101");
    const NodePtr title = page->child("TitleTF");
    EXPECT_DOUBLE_EQ(title->y(), 40) << "the gallery icon's template height";
    // The page ends 20 units under the title, two indents of 10.
    EXPECT_DOUBLE_EQ(page->nextY(), title->y() + title->height() + 20);
    // A title alone opens no block, so there is nothing for a closing divider to close.
    EXPECT_FALSE(page->needClosing());
    EXPECT_DOUBLE_EQ(title->x(), 20);
    // The row is 400 wide and leaves two indents on both sides: 400 - 2 * 20 = 360.
    EXPECT_DOUBLE_EQ(title->width(), 360);
}

TEST(ItemPageColumnTest, TitleAndSubtitleShareOneLeftEdge)
{
    // The two edges are compared with each other and not with fixed numbers, so the same check
    // holds for both row widths.
    for (const char* device : {"android-phone", "ios-tablet"}) {
        SCOPED_TRACE(device);
        ItemApp t({*DeviceProfiles::byName(device)});
        t.answerItem("101", ItemApp::itemWith({{"title", "Termini e condizioni"}, {"subtitle", "Aggiornati a marzo"}}));
        const auto page = t.openItem("101");
        ASSERT_TRUE(page);
        const NodePtr title = page->child("TitleTF");
        const NodePtr subtitle = page->child("SubtitleTF");
        ASSERT_TRUE(title && subtitle);
        EXPECT_DOUBLE_EQ(title->x(), subtitle->x());
        EXPECT_DOUBLE_EQ(title->width(), subtitle->width());
    }
}

TEST_F(ItemPageTest, PartsGetTheirRecords)
{
    t.answerItem("101", ItemApp::fullItem());
    const auto page = t.openItem("101");
    std::vector<std::shared_ptr<extrafield_row>> fields;
    std::vector<std::shared_ptr<FakeItemRow>> related;
    std::shared_ptr<attachment_row> attachment;
    std::shared_ptr<item_block_header> video;
    // Sorts the children by their class and keeps their order, so index 0 is the upper row of its
    // kind.
    for (const NodePtr& c : page->children()) {
        if (auto f = std::dynamic_pointer_cast<extrafield_row>(c))
            fields.push_back(f);
        if (auto r = std::dynamic_pointer_cast<FakeItemRow>(c))
            related.push_back(r);
        if (auto a = std::dynamic_pointer_cast<attachment_row>(c))
            attachment = a;
        // Several block headers exist on this page; the check for an empty pointer keeps the
        // first, which is the one for the video.
        if (auto h = std::dynamic_pointer_cast<item_block_header>(c); h && !video)
            video = h;
    }
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->efId, "5");
    EXPECT_EQ(fields[1]->efId, "6") << "a number id as text";
    EXPECT_EQ(fields[1]->efValue, "2 kg");
    ASSERT_EQ(related.size(), 2u);
    EXPECT_EQ(related[0]->id, "201");
    EXPECT_EQ(related[0]->datas.value("attachments"), QJsonValue(QJsonObject())) << "never an attachments icon";
    // The row holds its page by a weak pointer, which has to be locked before it can be compared.
    EXPECT_EQ(related[0]->parentContainer.lock(), page);
    EXPECT_EQ(related[0]->screenContainer(), t.screens->current());
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->externalUrl, "http://127.0.0.1:8123/media/a.pdf");
    EXPECT_EQ(attachment->counter_text, "14 download");
    EXPECT_EQ(attachment->subtitle, "PDF");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->details, "Cap | Cred");
    EXPECT_EQ(video->externalUrl, "https://cdn.example.org/v.mp4");
    EXPECT_TRUE(video->chevron);
    EXPECT_TRUE(video->bottomRow);

    // Icons: gallery, video, attachments from the left, featured at the right edge.
    EXPECT_DOUBLE_EQ(page->child("galleryIcon")->x(), 0);
    // The icons are 40 wide and stand side by side, so the third starts at 80. The featured icon
    // is placed from the other side, at 400 - 40 = 360.
    EXPECT_DOUBLE_EQ(page->child("videoIcon")->x(), 40);
    EXPECT_DOUBLE_EQ(page->child("attachmentsIcon")->x(), 80);
    EXPECT_DOUBLE_EQ(page->child("featuredIcon")->x(), 360);
    EXPECT_DOUBLE_EQ(page->child("galleryIcon")->y(), 0) << "on the picture";
    // The bounds are taken in the page's coordinates. A centre at 200 in a row of 400 together
    // with a width under 200 shows that the field was fitted to its text and then centred.
    const QRectF date = page->child("DateTF")->boundsIn(page.get());
    EXPECT_NEAR(date.center().x(), 200, 0.5) << "the date is sized around the column's centre";
    EXPECT_LT(date.width(), 200);
    EXPECT_TRUE(t.screens->current()->screenScrollToTop);
    EXPECT_EQ(page->uiColor, 0xE30613u);
    EXPECT_EQ(page->baseColor, 0x1B1B1Bu);
    EXPECT_EQ(page->subColor, 0x4B5563u);
}

TEST_F(ItemPageTest, PictureTakesItsDividerOrTheEdgeShadow)
{
    const QString root = "http://127.0.0.1:8123/";
    t.answerItem("101", ItemApp::itemWith({{"title", "T"}, {"image", "images/i/1.jpg"}}));
    auto page = t.openItem("101");
    ASSERT_TRUE(page->pictureShown());
    const NodePtr shadow = page->child("pictureShadow");
    ASSERT_TRUE(shadow);
    // The picture is 220 high, so the shadow begins right at its lower edge and spans the full
    // row.
    EXPECT_DOUBLE_EQ(shadow->y(), 220);
    EXPECT_DOUBLE_EQ(shadow->width(), 400);
    EXPECT_DOUBLE_EQ(shadow->height(), 6);
    EXPECT_DOUBLE_EQ(shadow->alpha(), 0.3);
    // Shadow and divider exclude each other: without a divider image there is a shadow, and with
    // one the shadow is gone.
    EXPECT_FALSE(page->find("imgContainerBox.pictureDivider"));
    EXPECT_EQ(t.fakes.images->requests().back().url, QUrl(root + "images/i/1.jpg"));
    EXPECT_EQ(page->find("imgContainerBox.picture")->ownBounds()->height(), 220);
    t.backKey();
    t.settle();

    page = t.openItem("101", {}, R"({"item_image_divider": "images/div.png"})");
    EXPECT_FALSE(page->child("pictureShadow"));
    const NodePtr divider = page->find("imgContainerBox.pictureDivider");
    ASSERT_TRUE(divider);
    // The divider is laid over the picture and not under it: 220 - 20 = 200.
    EXPECT_DOUBLE_EQ(divider->y(), 200) << "over the picture's last 20 units";
    bool loaded = false;
    // Requests from the first opening are still in the list, so the divider is searched for by
    // address and scale mode rather than by position.
    for (const ImageRequest& r : t.fakes.images->requests())
        loaded = loaded || (r.url == QUrl(root + "images/div.png") && r.scale == ScaleMode::Stretch);
    EXPECT_TRUE(loaded);
    t.backKey();
    t.settle();

    // No picture of its own: the default one, when the preset has one.
    t.answerItem("101", ItemApp::itemWith({{"title", "T"}, {"image", ""}}));
    page = t.openItem("101", {}, R"({"item_use_default_image": "1", "item_default_image": "images/default.jpg"})");
    EXPECT_TRUE(page->pictureShown());
    bool defaultLoaded = false;
    // The default image must really be requested; that the page reports a picture would not show
    // which one it took.
    for (const ImageRequest& r : t.fakes.images->requests())
        defaultLoaded = defaultLoaded || r.url == QUrl(root + "images/default.jpg");
    EXPECT_TRUE(defaultLoaded);
    t.backKey();
    t.settle();
    // The same answer is used again, but the flag is off, so naming a default image is not enough.
    // The title then moves up to where it stands on a page without a picture.
    page = t.openItem("101", {}, R"({"item_use_default_image": "0", "item_default_image": "images/default.jpg"})");
    EXPECT_FALSE(page->pictureShown());
    EXPECT_FALSE(page->child("imgContainerBox"));
    EXPECT_DOUBLE_EQ(page->child("TitleTF")->y(), 40);
}

TEST(ItemPageTabletTest, TabletKeysWinOnlyWhenNotEmpty)
{
    FakePlatformOptions tablet;
    tablet.profile = *DeviceProfiles::byName("ios-tablet");
    ItemApp t(tablet);
    const QString root = "http://127.0.0.1:8123/";
    struct Case {
        const char* keys;
        double height;
        const char* divider;
    };
    // In the first row the tablet key is present but empty, so the general divider is used, and
    // the height stays at 220 because no key sets it. In the second row both tablet keys have a
    // value and win.
    for (const Case& c : std::vector<Case>{
             {R"({"item_image_divider": "images/div.png", "item_image_divider_t": ""})", 220, "images/div.png"},
             {R"({"item_image_height_t": "320", "item_image_divider": "images/div.png", "item_image_divider_t": "images/div_t.png"})",
              320, "images/div_t.png"}}) {
        SCOPED_TRACE(c.keys);
        t.answerItem("101", ItemApp::itemWith({{"title", "T"}, {"image", "images/i/1.jpg"}}));
        const auto page = t.openItem("101", {}, c.keys);
        EXPECT_DOUBLE_EQ(page->find("imgContainerBox.picture")->ownBounds()->height(), c.height);
        // The picture spans the tablet's row, which is 700 units wide against 400 on the phone.
        EXPECT_DOUBLE_EQ(page->find("imgContainerBox.picture")->ownBounds()->width(), 700);
        // The divider is requested after the picture, so it is the last request of this opening.
        EXPECT_EQ(t.fakes.images->requests().back().url, QUrl(root + c.divider));
        t.backKey();
        t.settle();
    }
}

// --- header bar controls

struct ItemHeaderTest : ::testing::Test {
    ItemApp t;
    // Looked up on each call, since every opened item brings a screen with its own bar. The result
    // is null when the bar is of another class than the fixture's.
    std::shared_ptr<SubMenuBar> bar() const
    {
        return std::dynamic_pointer_cast<SubMenuBar>(t.screens->current()->headerBar);
    }
    // Sends the click straight to the control and lets it bubble, without any touch on the stage.
    // A failed assertion leaves this helper, not the test that called it.
    void click(const QString& path) const
    {
        const NodePtr n = t.screens->current()->headerBar->find(path);
        ASSERT_TRUE(n) << path.toStdString();
        Event e(PointerEvents::Click);
        n->dispatchBubbling(e);
    }
};

TEST_F(ItemHeaderTest, FavouriteAddedThenRemovedSwitchesTheCallingRowInStep)
{
    auto row = std::make_shared<FakeItemRow>();
    t.answerItem("101", ItemApp::fullItem());
    // The row is handed over as the one that opened the item; that link is how its mark can follow
    // the page's.
    const auto page = t.openItem("101", row);
    // The bar's two titles are stored with a favourite, joined by a double bar, so they are set
    // before the click.
    bar()->setTitles("Pasta fresca", "Ricette");
    const auto icon = std::dynamic_pointer_cast<TwoStateView>(bar()->find("subMenu.iconFav"));
    const auto mark = std::dynamic_pointer_cast<TwoStateView>(page->child("favoriteMC"));
    EXPECT_TRUE(icon->visible());
    EXPECT_TRUE(bar()->find("subMenu.favBtn")->visible());
    EXPECT_EQ(icon->state(), 1);
    // Kept so that the removal below can be shown to restore the whole store and not just to drop
    // one entry.
    const QJsonObject before = t.defaults->activeFavorites;
    const int toasts = t.fakes.toasts->toasts().size();
    // Opening the item may have played feedback of its own, which must not be counted against the
    // clicks.
    t.fakes.haptics->clear();

    click("subMenu.favBtn");
    // State 1 stands for not being a favourite and state 2 for being one. The bar's icon, the
    // page's mark and the row's mark have to agree after each click.
    EXPECT_EQ(icon->state(), 2);
    EXPECT_EQ(mark->state(), 2);
    EXPECT_EQ(row->mark()->state(), 2);
    EXPECT_TRUE(page->isFavorite());
    // The key is made of the target view and the item's id, which is why adding the same item
    // again would meet the same entry.
    const QJsonObject stored = t.defaults->activeFavorites.value("item_101").toObject();
    EXPECT_EQ(stored.value("fav_title"), "Pasta fresca");
    EXPECT_EQ(stored.value("fav_subtitle"), "Fatta in casa");
    EXPECT_EQ(stored.value("fav_subtext"), "Home/Ricette");
    EXPECT_EQ(stored.value("fav_image"), "images/i/101.jpg");
    EXPECT_EQ(stored.value("fav_targetView"), "item");
    EXPECT_EQ(stored.value("fav_systemCall"), "");
    EXPECT_EQ(stored.value("fav_preset"), "4");
    EXPECT_EQ(stored.value("fav_target_hb_title"), "Pasta fresca||Ricette");

    // The same button removes what it added: the page's state decides which of the two a click
    // does.
    click("subMenu.favBtn");
    EXPECT_EQ(icon->state(), 1);
    EXPECT_EQ(mark->state(), 1);
    EXPECT_EQ(row->mark()->state(), 1);
    EXPECT_EQ(t.defaults->activeFavorites, before);
    EXPECT_EQ(t.fakes.toasts->toasts().size(), toasts + 2) << "added, removed";
    EXPECT_TRUE(t.fakes.haptics->played().isEmpty()) << "favourite clicks give no feedback";
}

TEST_F(ItemHeaderTest, StoredFavouriteBesideTheFeaturedIconAndItsRecordWithoutPicturePath)
{
    // A favourite already: both marks start in their second state; the page's mark
    // stands just left of the featured icon.
    t.datas->addToFavorite("x", "", "", "", "item", "101");
    t.answerItem("101", ItemApp::fullItem());
    const auto page = t.openItem("101");
    EXPECT_TRUE(page->isFavorite());
    const NodePtr mark = page->child("favoriteMC");
    EXPECT_EQ(std::dynamic_pointer_cast<TwoStateView>(mark)->state(), 2);
    // The featured icon takes the last 40 units of the row, from 360 to 400, and the mark is 40
    // wide itself, so it stands at 320.
    EXPECT_DOUBLE_EQ(mark->x(), 400 - 40 - 40);
    EXPECT_DOUBLE_EQ(mark->y(), page->child("featuredIcon")->y());
    click("subMenu.favBtn");
    // Because the item was stored before the page opened, the very first click removes it instead
    // of adding it.
    EXPECT_FALSE(t.defaults->activeFavorites.contains("item_101"));
    t.backKey();
    t.settle();

    // The default picture shows, but the favourite stores the record's empty path;
    // an absent category path is stored as "".
    t.answerItem("101", ItemApp::itemWith({{"title", "T"}, {"image", ""}}));
    t.openItem("101", {}, R"({"item_use_default_image": "1", "item_default_image": "images/default.jpg"})");
    click("subMenu.favBtn");
    const QJsonObject stored = t.defaults->activeFavorites.value("item_101").toObject();
    // Storing the default picture's path would freeze it into the favourite; the empty path shows
    // that the value comes from the item's record and not from what is on the screen.
    EXPECT_EQ(stored.value("fav_image"), "");
    EXPECT_EQ(stored.value("fav_subtext"), "");
}

TEST_F(ItemHeaderTest, WithoutFavouritesOrSubMenuTheControlsStayHidden)
{
    t.answerItem("101", ItemApp::fullItem());
    // The preset switches favourites off for this opening, so the bar hides that control while the
    // share button stays.
    auto page = t.openItem("101", {}, R"({"can_be_favorite": "0"})");
    EXPECT_FALSE(bar()->find("subMenu.favBtn")->visible());
    EXPECT_TRUE(bar()->find("subMenu.shareBtn")->visible()) << "sharing needs no favourites";
    EXPECT_DOUBLE_EQ(page->child("favoriteMC")->x(), 360) << "left where the template has it";
    t.backKey();
    t.settle();

    // A bar without a sub menu (the stand-in of other bar types): no controls at all;
    // the page's mark still moves, in its first state, though the item is a favourite.
    t.datas->addToFavorite("x", "", "", "", "item", "101");
    page = t.openItem("101", {}, R"({"headerbar_type": "close"})");
    // Stops here if the bar does have a sub menu, because the checks below would then describe the
    // ordinary case.
    ASSERT_FALSE(t.screens->current()->headerBar->find("subMenu"));
    const auto mark = std::dynamic_pointer_cast<TwoStateView>(page->child("favoriteMC"));
    // The position is set without a sub menu, but the state is not: the mark stays at 1 although
    // the item was stored as a favourite just before.
    EXPECT_EQ(mark->state(), 1);
    EXPECT_DOUBLE_EQ(mark->x(), 320);
}

TEST_F(ItemHeaderTest, ShareSendsMessageAndLinkAnchoredAtTheButton)
{
    t.answerItem("101", ItemApp::fullItem());
    t.openItem("101");
    // Cleared so that the single feedback counted below belongs to the share click.
    t.fakes.haptics->clear();
    click("subMenu.shareBtn");
    ASSERT_EQ(t.fakes.share->shared().size(), 1);
    const ShareRequest r = t.fakes.share->shared().front();
    // The message is the text before, the title in single quotes and the text after, separated by
    // spaces. With the keys used further down the same title gives "Prova 'Pasta fresca' oggi".
    EXPECT_EQ(r.message, "Guarda 'Pasta fresca' su Selvor");
    EXPECT_EQ(r.address, "http://127.0.0.1:8123/index.php/item/101");
    // The anchor is the button's area on the stage, not inside the bar, since the share sheet has
    // to point at it on the screen.
    EXPECT_EQ(r.anchor, bar()->find("subMenu.shareBtn")->boundsIn(nullptr));
    EXPECT_EQ(t.fakes.haptics->played().size(), 1) << "the share click gives feedback";
    t.backKey();
    t.settle();
    // The answer given above serves again; the two keys alone change the message.
    t.openItem("101", {}, R"({"item_share_pretext": "Prova", "item_share_posttext": "oggi"})");
    click("subMenu.shareBtn");
    EXPECT_EQ(t.fakes.share->shared().back().message, "Prova 'Pasta fresca' oggi");
}

TEST(ItemShareTabletTest, AnchorIsTheButtonsOwnBoundsInStagePixels)
{
    FakePlatformOptions tablet;
    tablet.profile = *DeviceProfiles::byName("android-tablet");
    // Uses a tablet, where the scale makes a mix-up between units and pixels visible in the
    // numbers.
    ItemApp t(tablet);
    t.answerItem("101", ItemApp::fullItem());
    t.openItem("101");
    const NodePtr button = t.screens->current()->headerBar->find("subMenu.shareBtn");
    Event e(PointerEvents::Click);
    button->dispatchBubbling(e);
    ASSERT_EQ(t.fakes.share->shared().size(), 1);
    const QRectF anchor = t.fakes.share->shared().front().anchor;
    // The bar is scaled by the stage scale: its button at 288 units is 288 x scale pixels in.
    const double scale = t.stg->stageScale;
    // At a scale of 2, for example, the button would start at 576 and measure 96 pixels on both
    // sides. The half pixel of tolerance covers rounding.
    EXPECT_NEAR(anchor.left(), 288 * scale, 0.5);
    EXPECT_NEAR(anchor.top(), 8 * scale, 0.5);
    EXPECT_NEAR(anchor.width(), 48 * scale, 0.5);
    EXPECT_NEAR(anchor.height(), 48 * scale, 0.5);
    EXPECT_LE(anchor.right(), t.stg->stageW) << "on the stage, where the sheet can point at it";
}

TEST_F(ItemHeaderTest, LinksInTheTextsGoToTheAppsLinkHandling)
{
    t.answerItem("101", ItemApp::fullItem());
    const auto page = t.openItem("101");
    const auto intro = std::dynamic_pointer_cast<TextField>(page->child("IntrotextTF"));
    ASSERT_TRUE(intro);
    // The field keeps its link with the "event:" prefix, which turns a tap into an event instead
    // of a direct opening.
    EXPECT_TRUE(intro->htmlText().contains("event:https://example.org/x"));
    // The event is sent by hand in place of a tap on the text. Its address still has the prefix,
    // and the check below shows that it is removed before the address is opened.
    Event link(TextField::LinkEvent, {{"href", "event:https://example.org/x"}, {"text", "https://example.org/x"}});
    intro->dispatch(link);
    ASSERT_EQ(t.fakes.urls->opened().size(), 1);
    EXPECT_EQ(t.fakes.urls->opened().front(), QUrl("https://example.org/x"));
    const auto events = t.fakes.analytics->eventsNamed(Stats::SelectContentEvent);
    // Ends the test if nothing was recorded, because the last event is read next.
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.back().param("item_category"), "External URL");
}

TEST(ItemAppBarTest, TheAppsOwnBarTakesShareAndFavouriteOnce)
{
    ItemApp t;
    // Has to come after the fixture has registered its own bars and before the item is opened, as
    // the bar is created with the screen.
    HeaderBars::registerViews(*t.factory, *t.app); // the real bars in place of the fixture's
    t.answerItem("101", ItemApp::fullItem());
    auto row = std::make_shared<FakeItemRow>();
    t.openItem("101", row);
    const NodePtr bar = t.screens->current()->headerBar;
    // Proves that the replacement took effect; with the fixture's bar the cast would succeed and
    // the rest would test the wrong class.
    ASSERT_FALSE(std::dynamic_pointer_cast<SubMenuBar>(bar));
    for (const char* name : {"subMenu.iconShare", "subMenu.shareBtn", "subMenu.iconFav", "subMenu.favBtn"}) {
        ASSERT_TRUE(bar->find(name)) << name;
        EXPECT_TRUE(bar->find(name)->visible()) << name;
    }
    // Counted before the click, because one toast more is the proof that a single handler reacted.
    // Two handlers would add and then remove the favourite, or report it twice.
    const int toasts = t.fakes.toasts->toasts().size();
    t.fakes.haptics->clear();
    Event click(PointerEvents::Click);
    bar->find("subMenu.favBtn")->dispatchBubbling(click);
    EXPECT_EQ(t.fakes.toasts->toasts().size(), toasts + 1) << "stored once: no second handler says it is there";
    EXPECT_TRUE(t.defaults->activeFavorites.contains("item_101"));
    EXPECT_EQ(row->mark()->state(), 2);
    EXPECT_TRUE(t.fakes.haptics->played().isEmpty());
    // A new event is used for the second control, so nothing left over from the first dispatch can
    // influence it.
    Event share(PointerEvents::Click);
    bar->find("subMenu.shareBtn")->dispatchBubbling(share);
    EXPECT_EQ(t.fakes.share->shared().size(), 1);
}

} // namespace
