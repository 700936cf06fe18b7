// The notifications screen: its request, the rows' read and unread looks, the tap
// that marks one read and opens it, and the lines of a row.
#include "support/ListApp.h"
#include "support/SystemApp.h"

#include "Startup/Ui.h"
#include "views/user/NotificationRow.h"

#include <gtest/gtest.h>

namespace {

// Template units, as in the row's layout. The chevron takes 24 at the right, one indent from the
// edge, so it starts at W - 34.
constexpr double p = 10;
constexpr double kRowH = 96;
constexpr double kImage = 70;
constexpr double kChevron = 24;

// The id is a JSON value, not a text, so that a test can send the number 12 or the text "12".
// Empty texts are still sent as fields, which is how the "no title" and "no image" cases are made.
QJsonObject entry(const QJsonValue& id, const QString& date, const QString& title, const QString& subtitle,
                  const QString& image = QStringLiteral("images/n/1.png"))
{
    return QJsonObject{{"id", id},
                       {"scheduled_date", date},
                       {"content_params", QJsonObject{{"title", title}, {"subtitle", subtitle}, {"content_image", image}}}};
}

// Wraps the entries in the full shape of an answer, with its other lists present but empty, so
// that just "contents" can produce rows.
QByteArray answer(const QJsonArray& entries)
{
    return QJsonDocument(QJsonObject{{"contents", entries}, {"categories", QJsonArray()}, {"children", QJsonArray()},
                                     {"inrowads", QJsonArray()}})
        .toJson();
}

ScreenPtr openNotifications(SystemApp& t, const QJsonArray& entries)
{
    t.answerNotifications(answer(entries));
    return t.openSystem(QStringLiteral("notifications"));
}

// Drops the alpha byte, which QColor puts in front, so that the result compares with plain
// 0xRRGGBB numbers.
quint32 rgb(const QColor& c) { return c.rgb() & 0xFFFFFF; }

// Covers a normal answer with two entries, then three answers that hold no usable entry.
TEST(NotificationsScreen, RequestRowsAndAnEmptyList)
{
    {
        SystemApp t;
        // Preset 61 belongs to the list; its quality and split settings must reappear as variables
        // of the request below.
        t.preset("61", R"({"itemlist_items_image_quality": "H", "splitTitle": "1"})");
        const ScreenPtr s = openNotifications(t, {entry(12, "Oggi", "Promo", "Solo oggi"), entry("13", "", "", "Ciao")});
        const auto asked = t.fakes.http->requestsToView("notifications");
        ASSERT_EQ(asked.size(), 1u);
        // The variable must be absent, because a "task" on this view marks a different request,
        // such as the home screen's for active notifications.
        EXPECT_FALSE(asked[0].hasVar("task"));
        EXPECT_EQ(asked[0].var("imageQuality"), "H");
        EXPECT_EQ(asked[0].var("split"), "1");
        // Rows are named by their position from 0, not by the notification's id, which here are 12
        // and "13".
        EXPECT_EQ(t.rowNames(), (QStringList{"notification-0", "notification-1"}));
        EXPECT_EQ(s->notifications.size(), 2);
        // The counter stands one past the two rows placed, so it starts from 1, unlike the row
        // names.
        EXPECT_EQ(s->nextInrow, 3);
        EXPECT_DOUBLE_EQ(t.rows()[1]->y(), kRowH);
        EXPECT_FALSE(t.messages->preloaderShown());
    }
    // An empty list, no list and an object in the list's place must all end the same way: no rows
    // and the alert.
    for (const char* body : {R"({"contents": []})", R"({"categories": []})", R"({"contents": {"id": 1}})"}) {
        SCOPED_TRACE(body);
        SystemApp t;
        t.answerNotifications(QByteArray(body));
        t.screens->getSystemScreen(nullptr, "notifications");
        // Kept now because the alert becomes the current screen later, and the list's own
        // container is still to be examined.
        const ScreenPtr s = t.newestScreen();
        const auto scrollers = t.countScrollerRequests();
        t.settle(1000);
        EXPECT_TRUE(s->contentContainer->children().empty());
        // Differs from the empty favourites screen, which does ask for its scroller.
        EXPECT_EQ(*scrollers, 0);
        EXPECT_TRUE(t.alertOnTop("Notifiche")) << "at once";
        EXPECT_EQ(t.screens->current()->datas.record("staticContents").str("message"), "<p>Qui i messaggi</p>");
    }
}

// A row has three looks. An unread one shows the preset's colours, one read in an earlier visit
// has lighter texts, and one tapped in this visit has a darker fill as well.
TEST(NotificationRow, UnreadReadBeforeAndTappedLooks)
{
    struct Case {
        const char* what;
        const char* opacity; // the list preset's itemlist_items_background_opacity
        bool readBefore, tapped;
        double alpha;
        bool darker, lighterTexts;
    };
    const std::vector<Case> cases = {
        {"unread", "0.8", false, false, 0.8, false, false},
        {"read in an earlier visit", "0.8", true, false, 0.8, false, true},
        {"tapped now", "0.8", false, true, 0.8, true, true},
        // Without the list's opacity unread and tapped rows are see-through, while a row
        // made read keeps the fill's own opacity (background_opacity).
        {"unread, no opacity", "", false, false, 0, false, false},
        {"read before, no opacity", "", true, false, 0.9, false, true},
        {"tapped, no opacity", "", false, true, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemApp t;
        // An empty opacity stands for a list that sets none, which gives the alpha of 0 or 0.9 in
        // the last three cases.
        t.preset("61", QStringLiteral(R"({"itemlist_items_background_opacity": "%1", "itemlist_items_background_color": "#E0F0FF"})")
                           .arg(c.opacity).toUtf8().constData());
        // Stored before the screen opens, so the row is already read when it is built. The tapped
        // case instead changes a row that was built as unread.
        if (c.readBefore)
            t.defaults->readNotifications.insert("12", QJsonObject{{"id", "12"}});
        const ScreenPtr list = openNotifications(t, {entry(12, "Oggi", "Promo", "Solo oggi")});
        const auto row = t.rowAs<NotificationRow>(0);
        ASSERT_TRUE(row);
        if (c.tapped) {
            t.tap(row->child("CTA_button"));
            // A short wait is enough, since the row changes its look without waiting for the
            // opened screen to finish moving.
            t.settle(50);
        }
        const NodePtr fill = row->child("fullColorContainer");
        EXPECT_DOUBLE_EQ(fill->alpha(), c.alpha);
        // The fill darkens by 5 for a tap alone; a row read earlier keeps the preset's colour.
        EXPECT_EQ(rgb(fill->tintColor()), c.darker ? Ui::darkenColor(0xE0F0FF, 5) : 0xE0F0FFu);
        // Both text colours are brightened by the same amount, 35, so the title stays distinct
        // from the subtitle and date.
        const quint32 base = c.lighterTexts ? Ui::brightenColor(0x1B1B1B, 35) : 0x1B1B1Bu;
        const quint32 sub = c.lighterTexts ? Ui::brightenColor(0x5A6270, 35) : 0x5A6270u;
        EXPECT_EQ(SystemApp::field(*row, "MessageTF")->textColor(), base);
        EXPECT_EQ(SystemApp::field(*row, "SubtitleTF")->textColor(), sub);
        EXPECT_EQ(SystemApp::field(*row, "DateTF")->textColor(), sub) << "the date takes the subtitle's colour";
    }
}

// Follows one notification through a long touch, a first tap, a second tap and a rebuilt list,
// counting what is stored on the way.
TEST(NotificationRow, ATapMarksItReadOnceAndOpensTheNotification)
{
    SystemApp t;
    // Read notifications the server no longer counts as active are forgotten on the home screen.
    t.http().onView("notifications", "active", FakeAnswer::json(QByteArray(R"({"activeNotifications": {"12": {"id": "12"}}})")));
    // The same notification sent as the number 12 and as the text "12".
    const ScreenPtr list = openNotifications(t, {entry(12, "Oggi", "Promo", "Solo oggi"), entry("12", "", "Promo", "")});
    const auto first = t.rowAs<NotificationRow>(0);
    ASSERT_TRUE(first);
    // The long touch comes first, while nothing is stored yet, so an empty store afterwards proves
    // that it left no mark.
    t.hold(first->child("CTA_button"), 300);
    t.settle(400);
    EXPECT_TRUE(t.defaults->readNotifications.isEmpty()) << "a long touch marks nothing";
    EXPECT_EQ(t.screens->current(), list);

    // Opening the screens may have saved things already, so the checks below compare with this
    // count and not with zero.
    const int saves = t.fakes.store->saves();
    t.tap(first->child("CTA_button"));
    t.settle(700);
    EXPECT_EQ(t.defaults->readNotifications.keys(), QStringList{"12"});
    EXPECT_EQ(t.fakes.store->saves() - saves, 1);
    const ScreenPtr opened = t.screens->current();
    ASSERT_NE(opened, list);
    EXPECT_EQ(opened->targetView(), "notification");
    EXPECT_EQ(opened->targetViewId(), "12");
    EXPECT_EQ(opened->datas.str("name"), "Notifica");
    EXPECT_EQ(opened->datas.str("preset"), "1");
    EXPECT_EQ(opened->caller.lock(), first);
    const auto items = t.fakes.http->requestsToView("notification");
    ASSERT_EQ(items.size(), 1u);
    // The list sent the id as the number 12; the store, the screen and this request all use it as
    // text.
    EXPECT_EQ(items[0].var("id"), "12");

    // Back on the list: the row keeps its tapped look; tapped again, nothing more is stored.
    t.backKey();
    t.settle(800);
    ASSERT_EQ(t.screens->current(), list);
    // The row object lived on under the opened screen, so it still has the look of this visit and
    // not that of an earlier one.
    EXPECT_EQ(first->look(), NotificationRow::Look::TappedNow);
    t.tap(first->child("CTA_button"));
    t.settle(700);
    // The id is already stored, so the second tap must not cause another save.
    EXPECT_EQ(t.fakes.store->saves() - saves, 1);

    // The list built again shows both rows read.
    t.backKey();
    // Two steps back are needed: the first leaves the notification, the second leaves the list, so
    // that the next opening builds new rows.
    t.settle(800);
    t.backKey();
    t.settle(800);
    openNotifications(t, {entry(12, "Oggi", "Promo", "Solo oggi"), entry("12", "", "Promo", "")});
    // One stored key, "12", must match both entries, the number and the text. The second row was
    // not tapped itself.
    for (int i : {0, 1})
        EXPECT_EQ(t.rowAs<NotificationRow>(i)->look(), NotificationRow::Look::ReadBefore) << i;
}

// The mask comes from the list's preset and holds for its rows, whereas a favourite uses the
// preset stored with it.
TEST(NotificationRow, LinesPictureAndMask)
{
    struct Case {
        const char* what;
        QJsonObject entry;
        const char* listMask;
        QStringList lines;     // the fields shown, top to bottom
        QString message;       // the message line's text
        bool picture;
        const char* mask;      // "" unmasked
    };
    // Without a title the subtitle moves up into the message line and its own field disappears.
    // "squared" means no mask here, while a favourite's row would still be rounded.
    const std::vector<Case> cases = {
        {"everything", entry(1, "Oggi", "Promo", "Solo oggi"), "circle", {"DateTF", "MessageTF", "SubtitleTF"}, "Promo",
         true, "circle_mask"},
        {"no title: the subtitle in the message line", entry(1, "Oggi", "", "Solo oggi"), "rounded",
         {"DateTF", "MessageTF"}, "Solo oggi", true, "rounded_mask"},
        {"no date", entry(1, "", "Promo", "Solo oggi"), "squared", {"MessageTF", "SubtitleTF"}, "Promo", true, ""},
        {"no image", entry(1, "Oggi", "Promo", "", ""), "circle", {"DateTF", "MessageTF"}, "Promo", false, ""},
    };
    for (const char* profile : {"android-phone", "ios-tablet"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(profile) + ": " + c.what);
            SystemApp t(ListApp::on(profile));
            const double W = t.stg->baseW;
            t.preset("61", QStringLiteral(R"({"itemlist_items_show_image_mask": "%1"})").arg(c.listMask).toUtf8().constData());
            openNotifications(t, {c.entry});
            const auto row = t.rowAs<NotificationRow>(0);
            ASSERT_TRUE(row);
            const SystemApp::TextBlock block = SystemApp::textBlock(*row, {"DateTF", "MessageTF", "SubtitleTF"}, kRowH);
            EXPECT_EQ(block.lines, c.lines);
            EXPECT_TRUE(block.centred);
            EXPECT_EQ(SystemApp::field(*row, "MessageTF")->text(), c.message);
            for (const QString& name : block.lines) {
                const auto f = SystemApp::field(*row, name);
                // The text starts at 100 beside a picture and at 20 without one.
                EXPECT_DOUBLE_EQ(f->x(), c.picture ? 3 * p + kImage : 2 * p) << name.toStdString();
                // The right end is W - 44 and the chevron starts at W - 34, which leaves the
                // indent of 10 between them.
                EXPECT_DOUBLE_EQ(f->x() + f->width(), W - kChevron - 2 * p) << "ends an indent before the chevron";
            }
            EXPECT_DOUBLE_EQ(row->child("chevronCont")->x(), W - kChevron - p);
            const NodePtr box = row->child("imageContainer");
            ASSERT_EQ(bool(box), c.picture);
            if (box) {
                EXPECT_EQ(box->mask() ? box->mask()->name() : QString(), c.mask);
                const auto asked = t.imagesAsked("images/n/1.png");
                ASSERT_EQ(asked.size(), 1u);
                // The picture fills its box for the three masks tested, "squared" included; a
                // favourite with that setting is fitted inside instead.
                EXPECT_EQ(asked[0].scale, ScaleMode::ProportionalOutside);
            }
        }
    }
}

} // namespace
