// The favourites screen: the check request, outdated favourites, the empty screen's
// instructions, and the rows: picture, texts, tap and trash bin.
#include "support/ListApp.h"
#include "support/SystemApp.h"

#include "views/user/FavoriteRow.h"

#include <gtest/gtest.h>

namespace {

// Layout numbers in template units, before the stage scale is applied. A test that compares with
// real pixels multiplies first, as the picture's requested area does with stageScale.
constexpr double p = 10;       // default_indent
constexpr double kRowH = 96;   // the row's template height
constexpr double kImage = 70;  // imageDim and the picture box
constexpr double kTrash = 48;  // the trash bin's width

// The view and id together form the store's key, so "item" and "101" become item_101. The last
// text built here is the stored title the opened screen later carries: "Dispensa" gives
// "Dispensa||Dispensa".
void addFavorite(SystemApp& t, const QString& view, const QString& id, const QString& title = QStringLiteral("Titolo"),
                 const QString& image = QStringLiteral("images/f/1.png"), const QString& preset = QStringLiteral("24"))
{
    t.datas->addToFavorite(title, QStringLiteral("Sottotitolo"), QStringLiteral("Home > Dispensa"), image, view, id, {},
                           preset, title + QStringLiteral("||Dispensa"));
}

// The favourite screen built from what is stored now (the check answers: nothing outdated).
ScreenPtr openFavorites(SystemApp& t)
{
    // The answer has to be in place before the screen is opened, because opening it is what sends
    // the check.
    t.answerFavorites(R"({"categories": {"outdated": []}, "items": {"outdated": []}})");
    return t.openSystem(QStringLiteral("favorites"));
}

// Five favourites of three kinds are stored, and the answer names item 101 and category 12 as
// outdated. Three must be left, both as rows and in the store.
TEST(FavoritesScreen, TheCheckSendsTheStoredIdsAndOutdatedFavouritesNeverShow)
{
    SystemApp t;
    // The kinds are mixed on purpose: items and categories travel in separate variables, each
    // keeping the order of adding, while the row order still follows the whole sequence.
    addFavorite(t, "item", "101");
    addFavorite(t, "itemlist", "12");
    addFavorite(t, "screen", "20");
    addFavorite(t, "item", "7");
    addFavorite(t, "itemlist", "3");
    // Ids as numbers or texts; one the user doesn't have.
    t.answerFavorites(R"({"categories": {"outdated": ["12", 99]}, "items": {"outdated": [101]}})");
    // The screen is requested directly, not through openFavorites, so that the scroller counter is
    // installed before settle lets the body be built.
    t.screens->getSystemScreen(nullptr, "favorites");
    const auto scrollers = t.countScrollerRequests();
    t.settle(1000);
    const ScreenPtr s = t.screens->current();

    const auto asked = t.fakes.http->requestsToView("services");
    // An assertion that stops the test, since the lines below index the first request.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].var("task"), "favorites");
    // Items go in "i" and categories in "c". Screen 20 is in neither, so the server isn't asked
    // about it and it stays.
    EXPECT_EQ(asked[0].var("i"), "101,7");
    EXPECT_EQ(asked[0].var("c"), "12,3");
    EXPECT_EQ(asked[0].var("cache"), "0") << "a system screen is always built afresh";
    // In the order they were added, the outdated ones gone from the list and the store.
    EXPECT_EQ(t.rowNames(), (QStringList{"fav-screen_20", "fav-item_7", "fav-itemlist_3"}));
    // The keys come out in alphabetical order, so this line proves which favourites are left,
    // while the row names above prove their order.
    EXPECT_EQ(t.defaults->activeFavorites.keys(), (QStringList{"item_7", "itemlist_3", "screen_20"}));
    EXPECT_FALSE(t.messages->preloaderShown());
    EXPECT_EQ(*scrollers, 1);
    EXPECT_EQ(s->presets.str("can_be_favorite"), "0");
    // Rows must stack without gaps where the outdated ones were: 0, 96 and 192, with the next free
    // position at 288.
    double y = 0;
    for (const NodePtr& row : t.rows()) {
        EXPECT_DOUBLE_EQ(row->y(), y) << row->name().toStdString();
        y += kRowH;
    }
    EXPECT_DOUBLE_EQ(s->contentContainer->nextY, 3 * kRowH);
}

// With an empty store there is nothing to check, so no request goes out. The instructions appear
// as an alert after a delay, and then just if messages are on and the user is still there.
TEST(FavoritesScreen, NothingStoredAsksNothingAndExplainsASecondLater)
{
    struct Case {
        const char* what;
        bool messages;
        bool leaveFirst; // the user leaves before the second is over
        bool alert;
    };
    for (const Case& c : {Case{"messages on", true, false, true}, Case{"messages off", false, false, false},
                          Case{"screen left first", true, true, false}}) {
        SCOPED_TRACE(c.what);
        SystemApp t;
        t.defaults->messageEnabled = c.messages;
        t.screens->getSystemScreen(nullptr, "favorites");
        const auto scrollers = t.countScrollerRequests();
        t.settle(700); // entered (0.2 s) and body built
        EXPECT_TRUE(t.fakes.http->requestsToView("services").empty());
        EXPECT_FALSE(t.messages->preloaderShown());
        EXPECT_EQ(*scrollers, 1) << "the empty screen still asks for its scroller";
        EXPECT_FALSE(t.alertOnTop("Preferiti")) << "not before a second has passed";
        // Leaving before the delay ends must cancel the alert, or it would open over whatever
        // screen the user went to.
        if (c.leaveFirst)
            t.backKey();
        // Together with the 700 ms above this makes 2200 ms. Even if the second is counted from
        // the moment the body was built, it is over by then.
        t.settle(1500);
        EXPECT_EQ(t.alertOnTop("Preferiti"), c.alert);
        if (c.alert) {
            const ScreenPtr alert = t.screens->current();
            // The alert is a screen of its own and has become the current one, so its text is read
            // from that screen's data.
            EXPECT_EQ(alert->datas.record("staticContents").str("message"), "<p>Tocca la stella</p>");
        }
    }
}

// The mask comes from the preset stored with the favourite, not from the list's, and it counts for
// items alone. The other views tested get the same picture treatment whatever that preset says.
TEST(FavoriteRow, PictureFitAndMaskFollowTheFavouritesOwnPresetForItemsOnly)
{
    struct Case {
        const char* what;
        const char* view;
        const char* ownMask; // the favourite's preset's mask; nullptr: no such preset
        ScaleMode scale;
        const char* mask;
    };
    // For an item, "circle" and "rounded" fill the box and clip it. "squared" fits the picture
    // inside and still gets rounded_mask, as do a missing preset and the other views. An unknown
    // name such as "star" fills the box too, but ends up without a mask.
    const std::vector<Case> cases = {
        {"item, circle", "item", "circle", ScaleMode::ProportionalOutside, "circle_mask"},
        {"item, rounded", "item", "rounded", ScaleMode::ProportionalOutside, "rounded_mask"},
        {"item, squared", "item", "squared", ScaleMode::ProportionalInside, "rounded_mask"},
        {"item, a mask the template lacks", "item", "star", ScaleMode::ProportionalOutside, ""},
        {"item, preset missing", "item", nullptr, ScaleMode::ProportionalInside, "rounded_mask"},
        {"category, circle", "itemlist", "circle", ScaleMode::ProportionalInside, "rounded_mask"},
        {"notification screen, circle", "notification", "circle", ScaleMode::ProportionalInside, "rounded_mask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemApp t;
        if (c.ownMask)
            t.preset("24", QStringLiteral(R"({"itemlist_items_show_image_mask": "%1"})").arg(c.ownMask).toUtf8().constData());
        // Without a mask to test, the favourite points at preset 404, which this test doesn't
        // define.
        addFavorite(t, c.view, "5", "Mele", "images/f/5.png", c.ownMask ? "24" : "404");
        openFavorites(t);
        const auto row = t.rowAs<FavoriteRow>(0);
        ASSERT_TRUE(row);
        const auto asked = t.imagesAsked("images/f/5.png");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].scale, c.scale);
        // The size asked for is in pixels and cut to whole numbers: 70 times the stage scale, not
        // 70.
        EXPECT_EQ(asked[0].area, QSize(int(kImage * t.stg->stageScale), int(kImage * t.stg->stageScale)));
        const NodePtr box = row->child("imageContainer");
        ASSERT_TRUE(box);
        // A box without a mask reads as an empty name, which is what the "star" case expects.
        EXPECT_EQ(box->mask() ? box->mask()->name() : QString(), c.mask);
        EXPECT_DOUBLE_EQ(box->x(), 2 * p);
        // The box is centred in the row's height: (96 - 70) / 2 = 13.
        EXPECT_DOUBLE_EQ(box->y(), (kRowH - kImage) / 2);
    }
}

// Missing texts must leave no hole: the remaining lines move together and are centred as a block.
// Without a picture they start further left and use its space.
TEST(FavoriteRow, TextLinesCloseUpAndCentreAndTakeThePictureRowWhenThereIsNone)
{
    struct Case {
        const char* what;
        QJsonValue title, subtitle, subtext, image;
        QStringList lines;
        bool picture;
    };
    // Three forms of "no text" are covered: an empty text, a JSON null and the word "null" itself.
    // A line with one of these isn't shown at all.
    const std::vector<Case> cases = {
        {"all three", "Mele", "Golden", "Frutta", "images/f/1.png", {"TitleTF", "SubtitleTF", "DetailsTF"}, true},
        {"title the text null", "null", "Golden", "Frutta", "images/f/1.png", {"SubtitleTF", "DetailsTF"}, true},
        {"subtitle stored as null, subtext empty", "Mele", QJsonValue::Null, "", "images/f/1.png", {"TitleTF"}, true},
        {"no texts", "", "", "", "images/f/1.png", {}, true},
        {"no picture", "Mele", "Golden", "Frutta", "", {"TitleTF", "SubtitleTF", "DetailsTF"}, false},
    };
    for (const char* profile : {"android-phone", "ios-tablet"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(profile) + ": " + c.what);
            SystemApp t(ListApp::on(profile));
            const double W = t.stg->baseW;
            // Written straight into the store because addFavorite takes only texts, and one case
            // needs a real JSON null.
            t.defaults->activeFavorites.insert("item_1", QJsonObject{{"fav_title", c.title}, {"fav_subtitle", c.subtitle},
                                                                     {"fav_subtext", c.subtext}, {"fav_image", c.image},
                                                                     {"fav_targetView", "item"}, {"fav_targetViewId", "1"},
                                                                     {"fav_preset", "24"}, {"fav_target_hb_title", "Mele||"}});
            openFavorites(t);
            const auto row = t.rowAs<FavoriteRow>(0);
            ASSERT_TRUE(row);
            const SystemApp::TextBlock block = SystemApp::textBlock(*row, {"TitleTF", "SubtitleTF", "DetailsTF"}, kRowH);
            EXPECT_EQ(block.lines, c.lines);
            EXPECT_TRUE(block.centred);
            for (const QString& name : block.lines) {
                const auto f = SystemApp::field(*row, name);
                // With a picture the text starts at 3 * 10 + 70 = 100, without one at 20. Its
                // right end is W - 78 either way.
                EXPECT_DOUBLE_EQ(f->x(), c.picture ? 3 * p + kImage : 2 * p) << name.toStdString();
                EXPECT_DOUBLE_EQ(f->x() + f->width(), W - 3 * p - kTrash) << "ends before the trash bin";
            }
            EXPECT_EQ(bool(row->child("imageContainer")), c.picture);
            EXPECT_EQ(bool(row->child("rounded_mask")), c.picture);
            const NodePtr trash = row->child("trashBinCont");
            ASSERT_TRUE(trash);
            // The bin's left edge and the tap button's width are the same number, W - 58. Change
            // one without the other and the two touch areas overlap or leave a gap.
            EXPECT_DOUBLE_EQ(trash->x(), W - kTrash - p);
            EXPECT_DOUBLE_EQ(row->child("CTA_button")->width(), W - kTrash - p);
            EXPECT_DOUBLE_EQ(row->child("fullColorContainer")->width(), W);
            EXPECT_DOUBLE_EQ(row->child("rowDiv")->x(), W / 2);
        }
    }
}

// The second row is used for opening and the first for removing, so that the removal has rows
// below it that must move up.
TEST(FavoriteRow, ATapOpensItsScreenAndTheTrashBinRemovesIt)
{
    SystemApp t;
    addFavorite(t, "item", "101", "Olio");
    addFavorite(t, "itemlist", "12", "Dispensa");
    addFavorite(t, "screen", "20", "Offerte");
    const ScreenPtr list = openFavorites(t);
    const auto first = t.rowAs<FavoriteRow>(0);
    const auto second = t.rowAs<FavoriteRow>(1);
    const auto third = t.rowAs<FavoriteRow>(2);
    // The pointers keep the rows alive, so the first can still be asked for its parent after it
    // has left the list.
    ASSERT_TRUE(first && second && third);

    // A long touch opens nothing; a tap opens the favourite's screen under its stored title.
    t.hold(second->child("CTA_button"), 400);
    // Time is given for a screen to open, so that one wrongly started by the long touch would be
    // noticed.
    t.settle(500);
    EXPECT_EQ(t.screens->current(), list);
    t.tap(second->child("CTA_button"));
    t.settle(600);
    const ScreenPtr opened = t.screens->current();
    ASSERT_NE(opened, list);
    EXPECT_EQ(opened->datas.str("name"), "Dispensa||Dispensa");
    EXPECT_EQ(opened->targetView(), "itemlist");
    EXPECT_EQ(opened->targetViewId(), "12");
    EXPECT_EQ(opened->datas.str("preset"), "24");
    // The opened screen remembers the row it came from through a weak pointer, which must still
    // lock to this row.
    EXPECT_EQ(opened->caller.lock(), second);
    t.backKey();
    t.settle(800);
    ASSERT_EQ(t.screens->current(), list);

    // The trash bin: the favourite goes at once, the row slides out, the rows below close up.
    t.fakes.toasts->clear();
    t.tap(first->child("trashBinCont"));
    // Checked before the clock moves: the store must not wait for the row's animation.
    EXPECT_FALSE(t.datas->checkIfFavorite("item", "101"));
    EXPECT_EQ(t.screens->current(), list) << "the trash bin opens nothing";
    // The toasts were emptied just before the tap, so a message here could come only from the
    // removal.
    EXPECT_TRUE(t.fakes.toasts->toasts().isEmpty());
    t.settle(1200);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(t.rowNames(), (QStringList{"fav-itemlist_12", "fav-screen_20"}));
    // Each remaining row moves up by one height: from 96 to 0 and from 192 to 96.
    EXPECT_DOUBLE_EQ(second->y(), 0);
    EXPECT_DOUBLE_EQ(third->y(), kRowH);
}

} // namespace
