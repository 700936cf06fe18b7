// The item rows: layout at phone and tablet width, the tap, the styling preset.
#include "support/ItemApp.h"
#include "support/ListApp.h"

#include "views/itemlists/ItemRowKit.h"
#include "views/items/ItemViews.h"

#include <gtest/gtest.h>

namespace {

constexpr double kRowH = 110; // the rows' template height
// The picture box is square and centred in the row's height, so its expected y is (110 - 90) / 2 =
// 10.
constexpr double kPicture = 90;
// The indent the expected positions are built from: a picture starts at 2 * p = 20, and text
// beside it at 3 * p + kPicture = 120.
constexpr double p = 10;

// A key in `fields` replaces the same key of the item, which is how a case blanks the picture with
// an empty "image". The item comes by value, so the caller's own object keeps its fields.
QJsonObject withFields(QJsonObject item, const char* fields)
{
    const QJsonObject extra = ListApp::json(fields);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        item.insert(it.key(), it.value());
    return item;
}

// Keeps the app alive as long as the row under test. Members are destroyed in reverse order, so
// this reference to the row goes before the app does.
struct Opened {
    std::unique_ptr<ListApp> t;
    std::shared_ptr<ItemListRow> row;
};

// A list of one item under a preset changed by `keys`, laid out.
Opened openOne(const char* profile, const char* keys, const QJsonObject& item, const QJsonObject& second = {})
{
    Opened o{std::make_unique<ListApp>(ListApp::on(profile)), nullptr};
    // The preset and the server's answer must be in place before openList, because opening the
    // list is what fetches the items and builds the rows from them.
    o.t->preset("41", keys);
    QJsonArray items{item};
    // The default second item is an empty object, which stands for no second row rather than for
    // an item without fields.
    if (!second.isEmpty())
        items.append(second);
    // The category's count is taken from the array, so the total in the header agrees with the one
    // or two items served.
    o.t->serveList("12", ListApp::answer(ListApp::category("12", "Offerte", int(items.size())), items));
    o.t->openList("12");
    o.row = o.t->rowAs<ItemListRow>("item-0");
    return o;
}

// A missing node gives -1 instead of a null dereference. The expected positions are all positive
// (the smallest is 400 - 84 = 316), so an absent icon fails the comparison and the test goes on.
double xOf(const NodePtr& n) { return n ? n->x() : -1; }

TEST(ItemRow, LayoutAtPhoneAndTabletWidth)
{
    struct Case {
        const char* name;
        const char* keys;
        const char* fields;
        bool picture;          // the picture box stays
        QString loaded;        // the picture asked for ("" none)
        // Measuring from the right edge lets one table serve both widths: 28 means x = 372 on the
        // 400-unit phone and 672 on the 700-unit tablet.
        std::vector<std::pair<const char*, double>> iconsFromRight; // icon -> x measured from W
        double favoriteFromRight;
    };
    // Attachments, video and gallery stand 28 units apart from the right edge and close up when
    // one is absent: the video icon is at 56 beside attachments but at 28 alone. The featured icon
    // does not push them, but moves the favourite mark by 28, from 24 to 52.
    const std::vector<Case> cases = {
        {"every flag", "{}",
         R"({"featured": "1", "attachments": [{"link": "a.pdf"}], "video": "v.mp4", "gallery": ["g.png"]})", true,
         "images/i/100.png", {{"featuredIcon", 28}, {"attachmentsIcon", 28}, {"videoIcon", 56}, {"galleryIcon", 84}}, 52},
        {"no flags", "{}", "{}", true, "images/i/100.png", {}, 24},
        {"related record: attachments not a list, an empty video still counts", "{}",
         R"({"attachments": {}, "video": ""})", true, "images/i/100.png", {{"videoIcon", 28}}, 24},
        {"icons off", R"({"itemlist_items_show_icons": "0"})", R"({"featured": "1", "gallery": ["g.png"]})", true,
         "images/i/100.png", {}, 24},
        {"no picture, no default", R"({"itemlist_use_default_image": "0"})", R"({"image": ""})", false, "", {}, 24},
        {"no picture, the default", R"({"itemlist_use_default_image": "1", "itemlist_default_image": "images/d.png"})",
         R"({"image": ""})", true, "images/d.png", {}, 24},
        {"picture switched off", R"({"itemlist_items_show_image": "0"})", "{}", false, "", {}, 24},
    };
    for (const char* profile : {"android-phone", "ios-tablet"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(profile) + ": " + c.name);
            const Opened o = openOne(profile, c.keys, withFields(ListApp::item(0), c.fields));
            // The checks below dereference the row, so a list that failed to produce it has to end
            // the test here.
            ASSERT_TRUE(o.row);
            const ItemListRow& row = *o.row;
            const double W = o.t->stg->baseW;
            EXPECT_EQ(W, std::string(profile) == "android-phone" ? 400 : 700);
            ASSERT_TRUE(row.laidOut());

            const NodePtr box = row.child("imageContainer");
            EXPECT_EQ(bool(box), c.picture);
            // Without a picture the text moves left into its place, from 120 to 20. This is the
            // same whether the picture was switched off or simply had no source.
            const double textX = c.picture ? 3 * p + kPicture : 2 * p;
            if (box) {
                EXPECT_DOUBLE_EQ(box->x(), 2 * p);
                EXPECT_DOUBLE_EQ(box->y(), (kRowH - kPicture) / 2);
            }
            QStringList asked;
            // Requests for icons and for the category's picture are left out, so what remains is
            // the item's own picture or the preset's default.
            for (const ImageRequest& r : o.t->fakes.images->requests())
                if (r.url.scheme() == "http" && !r.url.path().contains("/icons/") && !r.url.path().contains("/cat/"))
                    asked << r.url.toString();
            // The joined string also catches a second request, and an empty expectation means that
            // no item picture may be asked for at all, not even one that is then thrown away.
            EXPECT_EQ(asked.join(' '), c.loaded.isEmpty() ? QString() : "http://127.0.0.1:8123/" + c.loaded);
            for (const char* name : {"TitleTF", "SubtitleTF", "DateTF"}) {
                const NodePtr f = row.child(name);
                ASSERT_TRUE(f) << name;
                EXPECT_DOUBLE_EQ(f->x(), textX) << name;
            }
            // The title fills what is left up to an indent of 20 on the right: 400 - 120 - 20 =
            // 260 on the phone with a picture, 360 without.
            EXPECT_DOUBLE_EQ(ListStyle::text(row, "TitleTF")->width(), W - textX - 2 * p);

            QStringList icons;
            // The names are tried in the same order as the table lists them, so the two lists can
            // be compared directly. This finds an icon that should not be there, which the
            // position checks alone would miss.
            for (const char* name : {"featuredIcon", "attachmentsIcon", "videoIcon", "galleryIcon"})
                if (row.child(name))
                    icons << name;
            QStringList expected;
            for (const auto& [name, fromRight] : c.iconsFromRight) {
                expected << name;
                EXPECT_DOUBLE_EQ(xOf(row.child(name)), W - fromRight) << name;
            }
            EXPECT_EQ(icons, expected);
            EXPECT_DOUBLE_EQ(xOf(row.child("favoriteMC")), W - c.favoriteFromRight);
            EXPECT_DOUBLE_EQ(row.child("fullColorContainer")->width(), W);
            EXPECT_DOUBLE_EQ(row.ctaButton()->width(), W);
            EXPECT_DOUBLE_EQ(row.child("rowDiv")->x(), W / 2);
        }
    }
}

// The one difference of the rows' fill: the store, recipe, favourite and notification
// rows take the items' colour only while the category colour is set too.
TEST(ItemRowKit, FillColourByRowKind)
{
    using ItemRowKit::FillRule;
    // `fill` without a value means the row gets no background colour, which is different from
    // black (0x000000).
    struct Case {
        const char* keys;
        FillRule rule;
        std::optional<quint32> fill;
        double alpha;
    };
    // With both colours set the two rules agree: the items' colour at the items' own opacity, 0.8,
    // rather than the general 0.5.
    const char* both = R"({"itemlist_items_background_color": "#102030", "itemlist_cat_background_color": "#FFFFFF",
                           "background_color": "#F4F5F7", "itemlist_items_background_opacity": "0.8", "background_opacity": "0.5"})";
    // The empty category colour separates the rules: ItemsColour still gives 0x102030, while
    // ItemsWithCategoryColour falls back to the general 0xF4F5F7. The items' opacity is empty too,
    // so both take the general 0.5.
    const char* itemsOnly = R"({"itemlist_items_background_color": "#102030", "itemlist_cat_background_color": "",
                                "background_color": "#F4F5F7", "itemlist_items_background_opacity": "", "background_opacity": "0.5"})";
    // No usable colour leaves the fill unset, and with no opacity key present alpha is 1.
    const char* none = R"({"itemlist_items_background_color": "", "background_color": ""})";
    for (const Case& c : {Case{both, FillRule::ItemsColour, 0x102030, 0.8},
                          Case{both, FillRule::ItemsWithCategoryColour, 0x102030, 0.8},
                          Case{itemsOnly, FillRule::ItemsColour, 0x102030, 0.5},
                          Case{itemsOnly, FillRule::ItemsWithCategoryColour, 0xF4F5F7, 0.5},
                          Case{none, FillRule::ItemsColour, std::nullopt, 1}}) {
        SCOPED_TRACE(std::string(c.keys) + (c.rule == FillRule::ItemsColour ? " items" : " items with category"));
        // The look is worked out from a preset record and a rule alone, so these cases need no
        // app, list or row.
        const ItemRowKit::Look look = ItemRowKit::look(Record(ListApp::json(c.keys)), c.rule);
        EXPECT_EQ(look.fill, c.fill);
        EXPECT_DOUBLE_EQ(look.fillAlpha, c.alpha);
    }
}

TEST(ItemRow, TextBlockCentredAndOverflowingBothEdges)
{
    // Six repeats make about 210 characters, enough for the title to wrap until the text is taller
    // than the row. The ASSERT_GT below checks that it really does.
    const QString longTitle = QString("Una notizia dal titolo molto lungo ").repeated(6);
    const Opened o = openOne("android-phone", "{}", withFields(ListApp::item(0), "{}"),
                             withFields(ListApp::item(1), "{}"));
    const auto date = ListStyle::text(*o.row, "DateTF");
    const auto title = ListStyle::text(*o.row, "TitleTF");
    const auto subtitle = ListStyle::text(*o.row, "SubtitleTF");
    // The lines touch without gaps, so the block is the plain sum of their heights. It is centred
    // as a whole, and each line starts where the one above ends.
    const double block = date->height() + title->height() + subtitle->height();
    EXPECT_DOUBLE_EQ(date->y(), (kRowH - block) / 2);
    EXPECT_DOUBLE_EQ(title->y(), date->y() + date->height());
    EXPECT_DOUBLE_EQ(subtitle->y(), title->y() + title->height());

    QJsonObject big = ListApp::item(0);
    big.insert("title", longTitle);
    // With no creation date the date line must vanish, not remain as an empty line, or it would
    // still count in the block's height and shift the title.
    big.insert("created", "");
    const Opened tall = openOne("android-phone", "{}", big, ListApp::item(1));
    EXPECT_FALSE(tall.row->child("DateTF")) << "an empty line is removed";
    const auto t2 = ListStyle::text(*tall.row, "TitleTF");
    const auto s2 = ListStyle::text(*tall.row, "SubtitleTF");
    // Without this the test could pass on text that fits, and the overflow would never be tried.
    ASSERT_GT(t2->height() + s2->height(), kRowH);
    // The centring is not clamped at the row's top: a block of 150 units would start at (110 -
    // 150) / 2 = -20 and stick out by 20 at both edges.
    EXPECT_DOUBLE_EQ(t2->y(), (kRowH - t2->height() - s2->height()) / 2);
    EXPECT_LT(t2->y(), 0);
    // This is what the second item is for: rows are placed by the template height, so overflowing
    // text must not push the next row down.
    EXPECT_DOUBLE_EQ(tall.t->row("item-1")->y() - tall.row->y(), kRowH) << "the next row keeps its slot";
}

TEST(ItemRow, MaskCachingAndScaleModeByClass)
{
    struct Case {
        const char* view;
        const char* mask;
        const char* maskChild; // nullptr: none
        ScaleMode scale;
        bool cached;
    };
    // The mask follows the preset's value whatever the row class, and values such as "squared" or
    // "CTA_button" give none. Scale mode and bitmap caching follow the class: promorow fits the
    // picture inside its box and is not cached.
    for (const Case& c : {Case{"news", "rounded", "rounded_mask", ScaleMode::ProportionalOutside, true},
                          Case{"news", "circle", "circle_mask", ScaleMode::ProportionalOutside, true},
                          Case{"news", "squared", nullptr, ScaleMode::ProportionalOutside, true},
                          Case{"news", "CTA_button", nullptr, ScaleMode::ProportionalOutside, true},
                          Case{"promorow", "circle", "circle_mask", ScaleMode::ProportionalInside, false}}) {
        SCOPED_TRACE(std::string(c.view) + " " + c.mask);
        // The bytes are held in a named variable because openOne takes a plain pointer into them,
        // which must stay valid through the call.
        const QByteArray keys = QStringLiteral(R"({"itemlist_view": "%1", "itemlist_items_show_image_mask": "%2"})")
                                    .arg(c.view, c.mask)
                                    .toUtf8();
        const Opened o = openOne("android-phone", keys.constData(), ListApp::item(0));
        ASSERT_TRUE(o.row);
        EXPECT_EQ(o.row->kind(), QString(c.view) + "_ItemListRow");
        const NodePtr box = o.row->child("imageContainer");
        // The mask node is looked up in the row, not in the picture box it is applied to, so it
        // has to be a child of the row.
        EXPECT_EQ(box->mask(), c.maskChild ? o.row->child(c.maskChild) : nullptr);
        EXPECT_EQ(o.row->cacheAsBitmap(), c.cached);
        const auto& requests = o.t->fakes.images->requests();
        // The app asks for other images as well, so the item's picture is found by the end of its
        // path instead of by its position among the requests.
        const auto picture = std::find_if(requests.begin(), requests.end(),
                                          [](const ImageRequest& r) { return r.url.path().endsWith("/i/100.png"); });
        ASSERT_NE(picture, requests.end());
        EXPECT_EQ(picture->scale, c.scale);
        // The picture is requested at its size in device pixels, not in layout units: at a stage
        // scale of 2.7, for instance, 90 units become 243 pixels a side.
        EXPECT_EQ(picture->area, QSize(qRound(kPicture * o.t->stg->stageScale), qRound(kPicture * o.t->stg->stageScale)));
    }
}

TEST(ItemRow, TapOpensTheItemOrItsPage)
{
    struct Case {
        const char* callWebview;
        const char* targetView;
        const char* targetViewId;
    };
    // An empty setting counts as "0" and opens the item view by id. In the web address the same id
    // is percent-encoded, because the raw "&" in "7 & 8" would end the id variable early.
    for (const Case& c : {Case{"0", "item", "7 & 8"}, Case{"", "item", "7 & 8"},
                          Case{"1", "webview",
                               "http://127.0.0.1:8123/index.php?option=com_k2&view=item&id=7%20%26%208&template=vennot"}}) {
        SCOPED_TRACE(std::string("itemlist_call_webview \"") + c.callWebview + "\"");
        QJsonObject item = ListApp::item(0);
        item.insert("id", "7 & 8");
        const QByteArray keys = QStringLiteral(R"({"itemlist_call_webview": "%1"})").arg(c.callWebview).toUtf8();
        const Opened o = openOne("android-phone", keys.constData(), item);
        ListApp& t = *o.t;
        const ScreenPtr list = t.screens->current();

        // A touch held past tap_time opens nothing.
        const QPointF at = o.row->ctaButton()->boundsIn(nullptr).center();
        t.stage->touchBegin(1, at, t.clock.nowMs());
        // The clock is the test's own, so the hold takes no real time, and the touch ends at the
        // spot where it began: only its length can keep it from being a tap.
        t.clock.advance(400);
        t.stage->touchEnd(1, at, t.clock.nowMs());
        t.settle(600);
        // Checked after settling, so that a screen change begun by the touch would have had time
        // to show.
        EXPECT_EQ(t.screens->current(), list);
        EXPECT_EQ(int(t.fakes.haptics->played().size()), 0);

        // The same button is tapped after the refused hold, which also shows that the hold leaves
        // the row able to answer.
        t.tap(o.row->ctaButton());
        t.settle(600);
        const ScreenPtr opened = t.screens->current();
        ASSERT_NE(opened, list);
        EXPECT_EQ(int(t.fakes.haptics->played().size()), 1) << "the Tap feedback";
        EXPECT_EQ(opened->datas.str("name"), "Offerte") << "the item's category name";
        EXPECT_EQ(opened->targetView(), c.targetView);
        EXPECT_EQ(opened->targetViewId(), c.targetViewId);
        EXPECT_EQ(opened->datas.str("preset"), "41");
        // The opened screen refers back to the row through a weak pointer, so it has to be locked,
        // and it must give the very row that was tapped.
        EXPECT_EQ(opened->caller.lock(), o.row);
        EXPECT_EQ(opened->presets.str("itemlist_view"), "news") << "the list's preset handed on";
    }
}

TEST(ItemRow, ForcedPresetStylesAndTravelsWithTheTap)
{
    ListApp t;
    t.params(R"({"app_debug": "all"})");
    // This preset hides pictures while the list's own shows them, so the picture box tells which
    // of the two styled a row. It also turns attachments on, so that only the empty attachments
    // record can keep that icon away.
    t.preset("1", R"({"itemlist_items_show_icons": "1", "item_show_attachments": "1", "icons_folder": "icons",
                      "itemlist_items_show_image": "0", "itemlist_call_webview": "0"})");
    t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", 1), ListApp::items(1)));
    const ScreenPtr list = t.openList("12");
    // Preset "1" exists and "99" does not, in which case the row has to fall back to the list's
    // preset, 41.
    for (const char* forced : {"1", "99"}) {
        SCOPED_TRACE(std::string("forced preset ") + forced);
        auto row = t.factory->createAs<ItemListRow>("news_ItemListRow");
        ASSERT_TRUE(row);
        // Everything the layout reads (forced preset, screen, record) is set before the row joins
        // the content container, because preparing the next frame lays it out.
        row->forced_preset = forced;
        row->setScreenContainer(list);
        row->datas = Record(ListApp::item(3));
        // Related rows carry an empty record for their attachments.
        row->datas.set("attachments", QJsonObject());
        row->setY(2000);
        list->contentContainer->addChild(row);
        t.stage->prepareFrame();
        ASSERT_TRUE(row->laidOut());
        const bool known = std::string(forced) == "1";
        EXPECT_EQ(row->forcedPresetMissing(), !known);
        EXPECT_EQ(bool(row->child("imageContainer")), !known) << "styled by the forced preset when it exists";
        EXPECT_FALSE(row->child("attachmentsIcon"));
        // The tap arguments carry the preset that really styled the row, so after the fallback the
        // opened screen gets "41" and not the unknown "99".
        EXPECT_EQ(row->ctaArguments.screen.str("preset"), known ? "1" : "41");
        EXPECT_EQ(row->ctaArguments.preset_override.str("name"), known ? "default" : "news");
        // The comparison only counts for the unknown preset, where the row must hand on exactly
        // the preset it uses; `known` lets the other case through.
        EXPECT_TRUE(row->ctaArguments.preset_override.sameAs(row->Presets) || known);
        if (!known) {
            EXPECT_TRUE(t.fakes.toasts->texts().join("\n").contains("no preset \"99\""));
        }
    }
}

TEST(ItemRow, FavouriteMarkFromTheStoredFavourites)
{
    ListApp t;
    // Stored before the list opens, since the rows read their state while being laid out. Item ids
    // start at 100, so "101" belongs to item-1, the only row expected in state 2.
    t.datas->addToFavorite("Titolo 1", "", "", "", "item", "101");
    t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", 3), ListApp::items(3)));
    t.openList("12");
    for (const auto& [name, state] : {std::pair{"item-0", 1}, std::pair{"item-1", 2}, std::pair{"item-2", 1}}) {
        const auto row = t.rowAs<ItemListRow>(name);
        EXPECT_EQ(row->favoriteMC()->state(), state) << name;
        EXPECT_EQ(row->isFavorite, state == 2);
    }
    // The second state loads its icon from the preset's folder; the first loads nothing.
    int stars = 0;
    for (const ImageRequest& r : t.fakes.images->requests())
        stars += r.url.toString() == "http://127.0.0.1:8123/images/icons/itemlist_icon_favorite.png";
    // Three rows are laid out but one is a favourite, so a count above one would mean that
    // unmarked rows load the icon too.
    EXPECT_EQ(stars, 1);
}

// Related rows as an item page makes them: the page sets the forced preset, which
// styles the rows and travels with their tap.
TEST(ItemRow, RelatedRowsOnAnItemPageTakeTheForcedPreset)
{
    ItemApp t;
    registerItemlistViews(*t.factory, *t.app); // the real rows in place of the page test's stand-in
    QJsonObject related = ListApp::json(ListApp::kListPreset);
    related.insert("id", "9");
    related.insert("name", "related");
    related.insert("itemlist_use_default_image", "1"); // the related items have no picture of their own
    related.insert("itemlist_default_image", "images/i/default.png");
    // The preset is registered before the page opens, as the page hands only the id "9" to its
    // related rows and they look it up from there.
    t.conf->Presets.set("9", related);
    t.answerItem("101", ItemApp::fullItem());
    const auto page = t.openItem("101", {}, R"({"item_show_related_view_preset": "9"})");
    ASSERT_TRUE(page);
    t.stage->prepareFrame();
    std::vector<std::shared_ptr<ItemListRow>> rows;
    // The related rows are direct children of the page among its other nodes, so they are picked
    // out by type.
    for (const NodePtr& c : page->children())
        if (auto r = std::dynamic_pointer_cast<ItemListRow>(c))
            rows.push_back(r);
    // An exact count is asserted first, because the loop below would pass without checking
    // anything if no rows were found.
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row->id.toStdString());
        ASSERT_TRUE(row->laidOut());
        EXPECT_FALSE(row->forcedPresetMissing());
        EXPECT_EQ(row->Presets.str("id"), "9");
        EXPECT_TRUE(row->child("imageContainer")) << "the forced preset's default picture (the page's has none)";
        EXPECT_FALSE(row->child("attachmentsIcon")) << "related rows never show it";
        // The tap must carry the forced preset's id and name, not those of the preset that styles
        // the item page around the rows.
        EXPECT_EQ(row->ctaArguments.screen.str("preset"), "9");
        EXPECT_EQ(row->ctaArguments.preset_override.str("name"), "related");
    }
}

// The row as the caller of the item screen it opened: the page's favourite toggle
// switches the row's mark, which the list shows on the way back without a new layout.
TEST(ItemRow, MarkFollowsTheFavouriteToggleOfTheItemItOpened)
{
    ListApp t;
    // The tap has to open a real item page with its favourite button, so the item views are
    // registered on top of what the list app brings.
    registerItemViews(*t.factory, *t.app);
    // Created only when the app has none yet, so that a second instance is not added beside an
    // existing one.
    if (!t.app->get<Sharing>())
        t.app->create<Sharing>();
    t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", 2), ListApp::items(2)));
    // The answer is tied to id 100, the id of item-0, so only the page opened from that row
    // receives it.
    t.http().on([](const HttpRequest& r) { return r.var("view") == "item" && r.var("id") == "100"; },
                FakeAnswer::json(QJsonObject{{"contents", ItemApp::itemWith({{"title", "Titolo 0"}}, "100")}}));
    const ScreenPtr list = t.openList("12");
    const auto row = t.rowAs<ItemListRow>("item-0");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->favoriteMC()->state(), 1);

    t.tap(row->ctaButton());
    t.settle(1500);
    const ScreenPtr item = t.screens->current();
    ASSERT_NE(item, list);
    const NodePtr favBtn = item->headerBar->find("subMenu.favBtn");
    ASSERT_TRUE(favBtn);
    Event add(PointerEvents::Click);
    // The click is dispatched straight to the button, so the result does not depend on where the
    // header bar places it.
    favBtn->dispatch(add);
    // The toggle has two effects that must agree: the stored favourites change, and the row that
    // opened the page changes its mark while the list is not the current screen.
    EXPECT_TRUE(t.datas->checkIfFavorite("item", "100"));
    EXPECT_EQ(row->favoriteMC()->state(), 2);
    t.screens->screenExit(item);
    t.settle(800);
    EXPECT_EQ(t.screens->current(), list);
    EXPECT_EQ(t.rowAs<ItemListRow>("item-0"), row) << "the same row, not laid out anew";
    EXPECT_EQ(row->favoriteMC()->state(), 2);

    t.tap(row->ctaButton());
    t.settle(1500);
    // The button is fetched again from the screen now current instead of reusing the one from the
    // first visit, whose screen has been left.
    const NodePtr again = t.screens->current()->headerBar->find("subMenu.favBtn");
    Event remove(PointerEvents::Click);
    again->dispatch(remove);
    // The second click starts from a stored favourite, so it removes it, and the row returns to
    // state 1 through the same caller link.
    EXPECT_EQ(row->favoriteMC()->state(), 1) << "removing it unmarks the row";
}

} // namespace
