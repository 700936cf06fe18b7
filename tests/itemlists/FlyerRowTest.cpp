// The flyer and promotion rows: geometry of the three layouts at phone and tablet width,
// the fly-in on the test clock, and what a tap opens.
#include "support/ListApp.h"

#include "runtime/Tween.h"
#include "views/itemlists/FlyerRows.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Opens list screens on served JSON and checks the flyer and promotion rows in them against
// positions worked out by hand, with p as the indent unit. flyerItem makes the record, and
// openRows sets parameters, presets and image answers, serves category 12 and only then opens the
// list, because the rows read those settings while they are laid out. Time moves through settle:
// openRows stops 700 ms in, while pictures take 1500 ms to answer, so a test starts from the state
// before any picture has arrived.
constexpr double p = 10;

// The picture box's authored width Wi by layout.
double layoutWidth(int layout) { return layout == 1 ? 120 : layout == 2 ? 130 : 300; }

// The ids are the ones openRows puts into its parameters: 15 for the period and 14 for the
// details. Leaving out a flag drops the field entirely instead of sending an empty value.
QJsonObject flyerItem(int n, bool period = true, bool details = true)
{
    QJsonObject item = ListApp::item(n);
    // Field 12 comes first and neither parameter names it, so a row that took fields by position
    // instead of by id would show the street as its period.
    QJsonArray fields{QJsonObject{{"id", 12}, {"value", "Via Roma 1"}}};
    if (period)
        fields.append(QJsonObject{{"id", 15}, {"value", "12 - 25 maggio"}});
    // This id is a string while the period's is a number, so the lookup has to match both JSON
    // types.
    if (details)
        fields.append(QJsonObject{{"id", "14"}, {"value", "In tutti i negozi"}});
    item.insert("extra_fields", fields);
    // Gives the row a gallery and a featured flag, so that the geometry test's missing galleryIcon
    // and present featuredIcon are decided by the row and not by lack of data.
    item.insert("gallery", QJsonArray{"g.png"});
    item.insert("featured", "1");
    return item;
}

// Members are destroyed in reverse order, so the row handle is released before the app that the
// row lives in.
struct Opened {
    std::unique_ptr<ListApp> t;
    std::shared_ptr<FlyerPromoRow> row;
};

// A list of `view` rows under the list preset changed by `keys`, laid out; pictures
// answer (1.5 s after they are asked for) unless `pictures` is false.
Opened openRows(const char* profile, const QString& view, const QJsonArray& items, const char* keys = "{}",
                bool pictures = true)
{
    Opened o{std::make_unique<ListApp>(ListApp::on(profile)), nullptr};
    ListApp& t = *o.t;
    // These parameters tie the ids in flyerItem to the PeriodTF and DetailsTF lines.
    t.params(R"({"promo_period_ef": "15", "promo_details_ef": "14"})");
    t.preset("41", QStringLiteral(R"({"itemlist_view": "%1", "itemlist_show_cat_mainblock": "0"})").arg(view).toUtf8());
    // Goes on top of the record set just above instead of replacing it: the tap test passes other
    // keys here and still finds itemlist_view in the result.
    t.preset("41", keys);
    // An empty size makes every load fail.
    t.fakes.images->setAnyImage(pictures ? QSize(120, 100) : QSize(), Qt::darkGreen);
    // Longer than the 700 ms settled below, so no picture can have answered when this function
    // returns.
    t.fakes.images->setDelay(1500);
    t.serveList("12", ListApp::answer(ListApp::category("12", "Volantini", int(items.size())), items));
    t.open(ListApp::listTarget("12"));
    t.settle(700); // entered and laid out; the pictures not in yet
    o.row = t.rowAs<FlyerPromoRow>("item-0");
    return o;
}

// Compares only the end of the path, so host and leading folders do not matter. The first match
// wins, and null means the picture was never asked for, which the geometry test relies on for rows
// without one.
const ImageRequest* requestFor(const ListApp& t, const QString& pathEnd)
{
    for (const ImageRequest& r : t.fakes.images->requests())
        if (r.url.path().endsWith(pathEnd))
            return &r;
    return nullptr;
}

// Two items are served although only the first is measured: the row's height H is taken as the
// distance from item-0 to item-1.
TEST(FlyerRows, GeometryOfTheThreeLayoutsAtPhoneAndTabletWidth)
{
    struct Case {
        const char* view;
        int layout;
        // False empties the item's image, and then neither box nor shadow nor picture request is
        // expected.
        bool picture;
        // Text column from W: x, width.
        std::function<double(double W, double Wi)> x, width;
        ScaleMode scale;
        HAlign hAlign;
    };
    // Wraps a fixed position in the two-argument form of the table, so at(2 * p) gives 20 whatever
    // W and Wi are.
    const auto at = [](double v) { return [v](double, double) { return v; }; };
    // Each layout is listed once with and once without a picture, alternating flyer and promo
    // names, since both share the geometry. In layout 2 the text runs to the row's right edge:
    // with a picture it starts at 130 + 20 = 150 and is W - 150 wide, without one it starts at 10
    // and is W - 10 wide.
    const std::vector<Case> cases = {
        // The column ends 0.5p before the picture, which rests tilted by 8 degrees inside the row.
        {"flyer", 1, true, at(2 * p),
         [](double W, double Wi) {
             // A 120 by 110 box turned by 8 degrees spans 120 * cos + 110 * sin, about 118.8 +
             // 15.3 = 134.1, across. Using the plain 120 would let the text run under the tilted
             // corner.
             const double tilt = 8 * M_PI / 180, Hi = 110;
             // The 2.5p is the column's left indent of 2p plus the gap of 0.5p before the picture.
             // For W = 320 this leaves about 320 - 5 - 134.1 - 25 = 155.9.
             return W - 0.5 * p - Wi * std::cos(tilt) - Hi * std::sin(tilt) - 2.5 * p;
         },
         ScaleMode::ProportionalOutside, HAlign::Center},
        {"promo", 1, false, at(2 * p), [](double W, double) { return W - 4 * p; }, ScaleMode::ProportionalOutside,
         HAlign::Center},
        {"flyer2", 2, true, [](double, double Wi) { return Wi + 2 * p; }, [](double W, double Wi) { return W - 2 * p - Wi; },
         ScaleMode::ProportionalOutside, HAlign::Right},
        {"promo2", 2, false, at(p), [](double W, double) { return W - p; }, ScaleMode::ProportionalOutside, HAlign::Right},
        {"promo3", 3, true, at(2 * p), [](double W, double) { return W - 4 * p; }, ScaleMode::ProportionalInside,
         HAlign::Center},
        {"flyer3", 3, false, at(2 * p), [](double W, double) { return W - 4 * p; }, ScaleMode::ProportionalInside,
         HAlign::Center},
    };
    for (const char* profile : {"android-phone", "ios-tablet"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(profile) + " " + c.view + (c.picture ? " with picture" : " without"));
            QJsonObject item = flyerItem(0);
            // Emptying the image is what takes the picture away; the preset keys passed below are
            // the same for both kinds of case.
            if (!c.picture)
                item.insert("image", "");
            // The picture shows even where the plain rows' switch hides it.
            const Opened o = openRows(profile, c.view, {item, flyerItem(1)},
                                      R"({"itemlist_items_show_image": "0", "itemlist_use_default_image": "0"})");
            ASSERT_TRUE(o.row);
            const FlyerPromoRow& row = *o.row;
            ListApp& t = *o.t;
            const double W = t.stg->baseW;
            EXPECT_EQ(row.layoutNumber(), c.layout);
            EXPECT_TRUE(row.cacheAsBitmap());
            // Measured between neighbours, so this is the slot the list gives the row and not a
            // height the row claims for itself.
            const double H = t.row("item-1")->y() - t.row("item-0")->y();
            const NodePtr box = row.child("imageContainer");
            EXPECT_EQ(bool(box), c.picture);
            EXPECT_EQ(bool(row.child("shadowContainer")), c.picture);
            EXPECT_FALSE(row.child("galleryIcon")) << "never shown";
            EXPECT_TRUE(row.child("featuredIcon"));
            EXPECT_FALSE(row.child("imageContainerSizer"));
            const double Wi = layoutWidth(c.layout);

            // Filled in stacking order, so that index 3 is the period and index 4 the details
            // further down.
            std::vector<std::shared_ptr<TextField>> lines;
            for (const char* name : {"DateTF", "TitleTF", "SubtitleTF", "PeriodTF", "DetailsTF"}) {
                const auto f = ListStyle::text(row, name);
                ASSERT_TRUE(f) << name;
                EXPECT_DOUBLE_EQ(f->x(), c.x(W, Wi)) << name;
                // The expected width may come out of sine and cosine, hence a tolerance here and
                // not on x.
                EXPECT_NEAR(f->width(), c.width(W, Wi), 1e-9) << name;
                // A line starts exactly where the one before it ends, with no gap; the first has
                // nothing to be compared with.
                if (!lines.empty()) {
                    EXPECT_DOUBLE_EQ(f->y(), lines.back()->y() + lines.back()->height()) << name;
                }
                lines.push_back(f);
            }
            EXPECT_EQ(lines[3]->text(), "12 - 25 maggio");
            EXPECT_EQ(lines[4]->text(), "In tutti i negozi");
            const double bottom = lines.back()->y() + lines.back()->height();
            // Layout 3 builds downwards from a fixed top and puts the picture below the text. The
            // other two centre the text block on the row's height.
            if (c.layout == 3) {
                EXPECT_DOUBLE_EQ(lines.front()->y(), 2 * p);
                if (box) {
                    EXPECT_DOUBLE_EQ(box->y(), bottom + p);
                    EXPECT_DOUBLE_EQ(box->x(), (W - box->width()) / 2);
                }
            } else {
                // With H = 140 and 80 of text the first line starts at (140 - 80) / 2 = 30.
                EXPECT_DOUBLE_EQ(lines.front()->y(), (H - (bottom - lines.front()->y())) / 2) << "centred on H";
                // This is the place before the tilt: for W = 320 it is 320 - 120 - 5 = 195. The
                // fly-in test covers where the turned box ends up.
                if (box && c.layout == 1) {
                    EXPECT_DOUBLE_EQ(row.orgImgX, W - Wi - 0.5 * p);
                }
                if (box && c.layout == 2) {
                    EXPECT_DOUBLE_EQ(row.orgImgX, p);
                    EXPECT_DOUBLE_EQ(row.orgImgY, p);
                    EXPECT_FALSE(box->visible()) << "hidden until its picture is in";
                }
            }
            // orgImgX and orgImgY hold the box's laid-out place. They match the box only until it
            // flies; afterwards they stay as the reference for where it should land.
            if (box) {
                EXPECT_DOUBLE_EQ(row.orgImgX, box->x());
                EXPECT_DOUBLE_EQ(row.orgImgY, box->y());
            }
            for (const char* name : {"fullColorContainer", "CTA_button", "imageMask"})
                EXPECT_DOUBLE_EQ(row.child(name)->width(), W) << name;

            // Item 0 has id 100, which also names its picture file.
            const ImageRequest* picture = requestFor(t, "/i/100.png");
            EXPECT_EQ(bool(picture), c.picture);
            if (picture) {
                EXPECT_EQ(picture->scale, c.scale);
                EXPECT_EQ(picture->vAlign, VAlign::Top);
                EXPECT_EQ(picture->hAlign, c.hAlign);
                EXPECT_FALSE(picture->crop);
                // The shadow is a picture of its own, loaded beside the item's.
                EXPECT_TRUE(requestFor(t, "/icons/promo_itemlist_shadow.png"));
            }
        }
    }
}

// The first row is followed from before its picture arrives until its flight is over, once per
// layout; the second is there to be taken off the list.
TEST(FlyerRows, PictureFliesInOnceOnTheClockAndStopsWithItsRow)
{
    struct End {
        const char* view;
        std::function<void(const FlyerPromoRow&, const Node& box, const Node& shadow)> check;
    };
    // The tilted picture rests inside its row, half an indent from the edges it would
    // have run past, as near to its place as that allows.
    const auto inside = [](const FlyerPromoRow& r, const Node& box) {
        // Bounds in the row's coordinates include the rotation. The box's own x and y give only
        // its turned origin, which says nothing about where the corners reach.
        const QRectF drawn = box.boundsIn(&r);
        const double W = r.boundsIn(&r).width(), H = r.boundsIn(&r).height();
        EXPECT_GE(drawn.left(), 0.5 * p - 1e-9);
        EXPECT_LE(drawn.right(), W - 0.5 * p + 1e-9);
        EXPECT_LE(drawn.bottom(), H - 0.5 * p + 1e-9);
        // Returned so that the caller can also check the one edge the picture must touch exactly.
        return drawn;
    };
    const std::vector<End> ends = {
        {"flyer",
         [&inside](const FlyerPromoRow& r, const Node& box, const Node& shadow) {
             // The same 8 degrees that the text column's width allows for in the geometry test.
             EXPECT_DOUBLE_EQ(box.rotation(), 8);
             EXPECT_NEAR(inside(r, box).right(), r.boundsIn(&r).width() - 0.5 * p, 1e-9) << "at the right edge";
             // Keeping the turned box inside the right edge must have held it left of orgImgX +
             // 30.
             EXPECT_LT(box.x(), r.orgImgX + 3 * p);
             EXPECT_DOUBLE_EQ(shadow.rotation(), 5);
             // The offset counts from where the box really ended, so the shadow follows any shift
             // made to keep the box inside the row.
             EXPECT_DOUBLE_EQ(shadow.x(), box.x() - 15);
             EXPECT_DOUBLE_EQ(shadow.y(), box.y());
         }},
        {"promo2",
         [&inside](const FlyerPromoRow& r, const Node& box, const Node& shadow) {
             EXPECT_DOUBLE_EQ(box.rotation(), -5);
             EXPECT_NEAR(inside(r, box).left(), 0.5 * p, 1e-9) << "at the left edge";
             // Down the row the end is a fixed 30, with the shadow 3 lower at 33; only x depends
             // on the edge.
             EXPECT_DOUBLE_EQ(box.y(), 3 * p);
             EXPECT_DOUBLE_EQ(shadow.rotation(), -3);
             EXPECT_DOUBLE_EQ(shadow.x(), box.x() + 10);
             EXPECT_DOUBLE_EQ(shadow.y(), 3 * p + 3);
         }},
        {"flyer3",
         [](const FlyerPromoRow& r, const Node& box, const Node& shadow) {
             // Without a tilt nothing can stick out, so the box simply lands on its laid-out place
             // and needs no check against the edges.
             EXPECT_DOUBLE_EQ(box.rotation(), 0);
             EXPECT_DOUBLE_EQ(box.x(), r.orgImgX);
             EXPECT_DOUBLE_EQ(box.y(), r.orgImgY);
             EXPECT_DOUBLE_EQ(shadow.x(), r.orgImgX + 5);
             EXPECT_DOUBLE_EQ(shadow.y(), r.orgImgY);
         }},
    };
    for (const End& e : ends) {
        SCOPED_TRACE(e.view);
        const Opened o = openRows("android-phone", e.view, {flyerItem(0), flyerItem(1)});
        ListApp& t = *o.t;
        const NodePtr box = o.row->child("imageContainer");
        const NodePtr shadow = o.row->child("shadowContainer");
        ASSERT_TRUE(box && shadow);
        // Only 700 ms have passed, so neither the flight nor the shadow may have started to show.
        EXPECT_FALSE(o.row->flewIn());
        EXPECT_FALSE(shadow->visible());
        // Small steps stop close to the start of the flight. The limit of 200 * 16 = 3200 ms is
        // well past the 1500 ms answer, so a row that never flies ends the loop and fails below
        // instead of hanging.
        for (int i = 0; i < 200 && !o.row->flewIn(); ++i)
            t.settle(16);
        // A little way into the flight: it must have begun and still be running.
        t.settle(100);
        EXPECT_TRUE(o.row->flewIn());
        EXPECT_TRUE(t.app->tweens().isTweening(box.get()));
        EXPECT_TRUE(box->visible());
        // Long enough for the flights of box and shadow to end, so the checks read resting values
        // and not a frame in between.
        t.settle(2600);
        EXPECT_FALSE(t.app->tweens().isTweening(box.get()));
        EXPECT_FALSE(t.app->tweens().isTweening(shadow.get()));
        EXPECT_TRUE(shadow->visible());
        EXPECT_DOUBLE_EQ(box->alpha(), 1);
        EXPECT_DOUBLE_EQ(shadow->alpha(), 1);
        e.check(*o.row, *box, *shadow);

        // The same event again flies nothing (the row stopped listening).
        box->setX(0);
        // The event carries the row's own id, so the id filter cannot be the reason that nothing
        // moves.
        box->dispatch(FlyerPromoRow::imageLoadedEvent(o.row->id));
        EXPECT_FALSE(t.app->tweens().isTweening(box.get()));

        // A row taken off mid-flight ends its fly-in in place.
        const auto second = t.rowAs<FlyerPromoRow>("item-1");
        const NodePtr box2 = second->child("imageContainer");
        // There is no settle after this, so the tweens have to end within the removal itself and
        // not at a later frame. The handles second and box2 keep the nodes readable.
        second->removeFromParent();
        EXPECT_FALSE(t.app->tweens().isTweening(box2.get()));
        EXPECT_FALSE(t.app->tweens().isTweening(second->child("shadowContainer").get()));
        // A picture must not be left half transparent when its flight is cut short.
        EXPECT_DOUBLE_EQ(box2->alpha(), 1);
    }
}

// With failing loads no row flies by itself, which leaves the events to be sent by hand, one at a
// time.
TEST(FlyerRows, EachRowFliesItsOwnPictureAndAFailedOneFliesNothing)
{
    const Opened o = openRows("android-phone", "flyer", {flyerItem(0), flyerItem(1), flyerItem(2)}, "{}", false);
    ListApp& t = *o.t;
    // Brings the clock to 2700 ms, past the 1500 ms delay even for pictures asked for late in the
    // first 700 ms.
    t.settle(2000); // every load failed
    std::vector<std::shared_ptr<FlyerPromoRow>> rows;
    for (const char* name : {"item-0", "item-1", "item-2"})
        rows.push_back(t.rowAs<FlyerPromoRow>(name));
    for (const auto& row : rows) {
        EXPECT_FALSE(row->flewIn());
        const NodePtr shadow = row->child("shadowContainer"); // a shadow that failed is taken away
        EXPECT_TRUE(!shadow || !shadow->visible());
        EXPECT_TRUE(row->ctaButton()) << "texts and tap stay";
    }
    // Answers in the opposite order: each row hears only its own item's event.
    rows[2]->child("imageContainer")->dispatch(FlyerPromoRow::imageLoadedEvent("102"));
    // Row 1 shows item 101, so an event for 100 must leave it alone even though it arrives at its
    // own box. The same event flies row 0 below.
    rows[1]->child("imageContainer")->dispatch(FlyerPromoRow::imageLoadedEvent("100"));
    EXPECT_TRUE(rows[2]->flewIn());
    EXPECT_FALSE(rows[1]->flewIn());
    EXPECT_FALSE(rows[0]->flewIn());
    rows[0]->child("imageContainer")->dispatch(FlyerPromoRow::imageLoadedEvent("100"));
    EXPECT_TRUE(rows[0]->flewIn());
}

// The arguments are checked on the row before the tap, as layout already fills them, and then on
// the screen that the tap opens.
TEST(FlyerRows, TapTargetNamesTheScreenAndAsksForPagesWithoutTouchingThePresets)
{
    struct Case {
        const char* view;
        const char* callWebview;
        bool period;
        const char* targetView;
        // Null stands for the item's own id; otherwise this is the tail of the page address.
        const char* targetViewId;
    };
    const QString page = "http://127.0.0.1:8123/index.php?option=";
    // Flyer views open the web page with the key at 0 as well as at 1. Promo views do so only at
    // 1; both 0 and an empty value open the item screen.
    const std::vector<Case> cases = {
        {"flyer", "0", true, "webview", "com_vennot&view=flyer&id=7%20%26%208&template=vennot"},
        {"flyer2", "1", false, "webview", "com_vennot&view=flyer&id=7%20%26%208&template=vennot"},
        {"promo", "1", true, "webview", "com_k2&view=item&id=7%20%26%208&template=vennot"},
        {"promo3", "0", false, "item", nullptr},
        {"promo2", "", true, "item", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " itemlist_call_webview \"" + c.callWebview + "\"");
        QJsonObject item = flyerItem(0, c.period);
        // An id with spaces and an ampersand shows the encoding: in an address it must become
        // 7%20%26%208, or the ampersand would end the id parameter. As an item target it stays as
        // it is.
        item.insert("id", "7 & 8");
        const QByteArray keys = QStringLiteral(R"({"itemlist_call_webview": "%1", "item_view": "promo"})")
                                    .arg(c.callWebview)
                                    .toUtf8();
        const Opened o = openRows("android-phone", c.view, {item}, keys.constData());
        ListApp& t = *o.t;
        const ScreenPtr list = t.screens->current();
        const ScreenArguments& a = o.row->ctaArguments;
        // Title and period are joined by two bars; without a period the bars go too.
        EXPECT_EQ(a.screen.str("name"), c.period ? "Titolo 0||12 - 25 maggio" : "Titolo 0");
        EXPECT_EQ(a.screen.str("targetView"), c.targetView);
        EXPECT_EQ(a.screen.str("targetViewId"), c.targetViewId ? page + c.targetViewId : QString("7 & 8"));
        EXPECT_EQ(a.screen.str("preset"), "41");
        // Paging is switched on in the override alone. The checks below make sure that the list's
        // presets and the stored record 41 still say vertical, since writing to either would
        // change other screens that use them.
        EXPECT_EQ(a.preset_override.str("page_scroller"), "horizontal");
        EXPECT_EQ(a.preset_override.str("itemlist_view"), c.view) << "the styling preset's keys";
        EXPECT_EQ(list->presets.str("page_scroller"), "vertical") << "the list's preset is not changed";
        EXPECT_EQ(t.conf->Presets.record("41").str("page_scroller"), "vertical");

        t.tap(o.row->ctaButton());
        t.settle(600);
        const ScreenPtr opened = t.screens->current();
        ASSERT_NE(opened, list);
        // The opened screen holds its caller weakly, and it must be the row that was tapped.
        EXPECT_EQ(opened->caller.lock(), o.row);
        EXPECT_EQ(opened->presets.str("page_scroller"), "horizontal");
        EXPECT_EQ(opened->targetView(), c.targetView);
    }

    // A related row with a forced preset hands that one on, as its record with pages.
    ListApp t;
    t.params(R"({"promo_period_ef": "15"})");
    t.preset("1", R"({"itemlist_call_webview": "0"})");
    t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", 1), ListApp::items(1)));
    const ScreenPtr list = t.openList("12");
    // Made directly by the factory, because the served list has only an ordinary item. Forced
    // preset, screen and data are set before the row joins the list, since the next prepareFrame
    // lays it out from them.
    auto row = t.factory->createAs<FlyerPromoRow>("promo_ItemListRow");
    ASSERT_TRUE(row);
    row->forced_preset = "1";
    row->setScreenContainer(list);
    row->datas = Record(flyerItem(4));
    row->setY(2000);
    list->contentContainer->addChild(row);
    t.stage->prepareFrame();
    ASSERT_TRUE(row->laidOut());
    EXPECT_EQ(row->ctaArguments.screen.str("preset"), "1");
    // The name shows that the whole of record 1 is handed on, and not just the paging key.
    EXPECT_EQ(row->ctaArguments.preset_override.str("name"), "default");
    EXPECT_EQ(row->ctaArguments.preset_override.str("page_scroller"), "horizontal");
    EXPECT_EQ(t.conf->Presets.record("1").str("page_scroller"), "vertical");
}

} // namespace
