// The call-to-action page: its two modes, its button and what a tap does.
#include "support/ItemApp.h"

#include "Startup/AppNotifications.h"
#include "views/elements/Buttons.h"
#include "views/items/ItemPart.h"
#include "views/items/cta_item.h"

#include <gtest/gtest.h>

namespace {

// The preset's image height of 200 differs from the 180 in the record below, so the height a test
// reads shows which of the two was used.
constexpr const char* kCtaKeys = R"({"item_view": "cta", "item_show_image": "1", "item_image_height": "200",
                                     "element_title_font_color": "#FFFFFF", "element_background_color": "#E30613"})";

// The id is written into a copy of the record, so the shared constants stay as they are. An empty
// aspect stands for the default button text, which means that a test cannot send an empty
// aspect_params through here.
QJsonObject ctaItem(const QJsonObject& record, const QJsonObject& nav, const QJsonObject& aspect = {})
{
    QJsonObject c = record;
    c.insert("id", "301");
    return QJsonObject{{"id", "301"},
                       {"content_params", c},
                       {"aspect_params", aspect.isEmpty() ? ItemApp::json(R"({"element_readmore_text": "Scopri"})") : aspect},
                       {"navigation_params", nav},
                       {"preset_override", QJsonObject()},
                       {"scheduled_date", "Dal 1 al 31 luglio"}};
}

// Event_label is the name under which the page's view, click and close are reported, so the
// expected events below end in "promo-estate".
const QJsonObject kScreenTarget = ItemApp::json(R"({"targetView": "screen", "targetViewId": "77",
    "target_headerbar_title": "Offerte||Selvor", "Event_label": "promo-estate", "canGoBack": "0"})");

// A test makes its own instance, and can pass platform options to run the page on another device
// profile.
struct CtaApp : ItemApp {
    explicit CtaApp(const FakePlatformOptions& o = {}) : ItemApp(o)
    {
        answerScreen("77");
        // A header bar with a back button, as the page listens on it.
        const Fonts* fonts = &app->need<Fonts>();
        // The pointer is captured by value because the factory calls this after the constructor
        // has returned, when the local variable is gone. The fonts themselves belong to the app.
        factory->registerView(QStringLiteral("HeaderBar_default"), [fonts] {
            auto bar = std::make_shared<SubMenuBar>(*fonts);
            auto back = SubMenuBar::box(QStringLiteral("backBtn"), 48, 48, 0);
            bar->addChild(back);
            return bar;
        });
    }

    // The item's answer is set before the page is opened, as opening asks for it. The result is
    // null when the opened page is of another type, so tests assert it first.
    std::shared_ptr<cta_item> openCta(const QJsonObject& record, const QJsonObject& nav = kScreenTarget,
                                      const QJsonObject& aspect = {}, const char* keys = kCtaKeys,
                                      const QString& view = QStringLiteral("item"))
    {
        answerItem("301", ctaItem(record, nav, aspect));
        return std::dynamic_pointer_cast<cta_item>(openItem("301", {}, keys, view));
    }
    QStringList ctaEvents() const
    {
        // Other content selections are filtered out by category. What remains is joined as action
        // and label, in the order sent, for example "View promo-estate".
        QStringList out;
        for (const auto& e : fakes.analytics->eventsNamed(Stats::SelectContentEvent))
            if (e.param("item_category") == "CTA Screen Button")
                out << e.param("character") + " " + e.param("item_name");
        return out;
    }
    std::shared_ptr<CTAButtonRounded> button(const cta_item& page) const
    {
        // Null means that the page made no button, which several tests expect.
        return std::dynamic_pointer_cast<CTAButtonRounded>(page.child("CTA_button"));
    }
};

// With content_image_size set to "1" the page is in normal mode; the full screen test removes the
// key. INH defers to the preset, while the explicit "top" and the height of 180 take effect from
// here.
const QJsonObject kNormal = ItemApp::json(R"({"title": "Estate", "subtitle": "Tutto al 30%",
    "introtext": "<p>Solo questa settimana</p>", "fulltext": "<p>Nei negozi aderenti</p>",
    "content_image": "images/cta/estate.jpg", "content_image_size": "1", "content_image_height": "180",
    "content_image_scale": "INH", "content_image_vAlign": "top", "content_image_hAlign": "INH",
    "content_image_use_dropshadow": "1", "show_readmore_button": "1"})");

TEST(CtaPageTest, NormalModeStacksPictureTextsAndButton)
{
    CtaApp t;
    const auto page = t.openCta(kNormal);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->fullScreen());
    EXPECT_DOUBLE_EQ(page->imageHeight(), 180);
    const auto load = t.fakes.images->requests().back();
    EXPECT_TRUE(load.url.toString().endsWith("images/cta/estate.jpg"));
    EXPECT_EQ(load.scale, ScaleMode::ProportionalOutside) << "INH takes the preset's";
    EXPECT_EQ(load.vAlign, VAlign::Top);
    EXPECT_DOUBLE_EQ(page->child("edgeShadowBottom")->y(), 180);

    // Date, title, subtitle, introduction, full text, button: each under the one before.
    const auto date = ItemLayout::field(*page, "DateTF");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->text(), "Dal 1 al 31 luglio");
    EXPECT_NEAR(date->x() + date->width() / 2, 200, 0.5) << "centred: x " << date->x() << " w " << date->width();
    // The walk starts at the picture's bottom plus the margin, 180 + 20 = 200. From then on y is
    // the bottom of the field just checked, so a field that overlaps the one before it fails under
    // its own name.
    double y = 180 + 20;
    for (const char* name : {"DateTF", "TitleTF", "SubtitleTF", "IntrotextTF", "FulltextTF"}) {
        SCOPED_TRACE(name);
        const NodePtr tf = page->child(name);
        ASSERT_TRUE(tf);
        EXPECT_GE(tf->y(), y - 0.5);
        // The date is centred, so its x depends on its text. The other fields start at the left
        // margin of 20.
        if (tf != date) {
            EXPECT_DOUBLE_EQ(tf->x(), 20);
        }
        y = tf->y() + tf->height();
    }
    const auto button = t.button(*page);
    ASSERT_TRUE(button);
    // 200 is the middle of the 400 units of page width. The y below is still the button's top
    // edge: the height of the row adds the whole button and a margin of 20 to it.
    EXPECT_DOUBLE_EQ(button->x(), 200) << "registered at its centre";
    EXPECT_DOUBLE_EQ(button->y(), y + 20);
    EXPECT_DOUBLE_EQ(page->child("rowBkg")->height(), button->y() + button->height() + 20);
    // Opening the page reports the view by itself, once, without a tap.
    EXPECT_EQ(t.ctaEvents(), QStringList{"View promo-estate"});
}

// Full screen: the picture fills what is visible under the fixed headers and the button
// stands 2p above the visible bottom, on a short and on a tall display.
TEST(CtaPageTest, FullScreenButtonIsPinnedToTheVisibleBottom)
{
    DeviceProfile shortPhone = DeviceProfiles::defaultProfile();
    shortPhone.heightPx = 1500;
    for (const DeviceProfile& profile : {shortPhone, *DeviceProfiles::byName("ios-phone")}) {
        SCOPED_TRACE(profile.heightPx);
        // A new app is needed for each profile, since the stage takes its size and scale from the
        // device.
        CtaApp t({profile});
        QJsonObject full = kNormal;
        full.remove("content_image_size"); // absent: full screen
        const auto page = t.openCta(full);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->fullScreen());
        const ScreenPtr screen = t.screens->current();
        const double scale = t.stg->stageScale;
        EXPECT_GT(screen->fixedHeadersH, 0) << "the header bar takes room";
        // The stage height and the headers are in stage pixels, the picture in base units. With a
        // stage of 1500, headers of 120 and a scale of 2.5 the picture would be (1500 - 120) / 2.5
        // = 552 high.
        EXPECT_DOUBLE_EQ(page->imageHeight(), (t.stg->stageH - screen->fixedHeadersH) / scale);
        for (const char* name : {"DateTF", "TitleTF", "SubtitleTF", "IntrotextTF", "FulltextTF", "edgeShadowBottom"})
            EXPECT_FALSE(page->child(name)) << name;
        const auto button = t.button(*page);
        ASSERT_TRUE(button);
        // These bounds are in stage pixels, so the margin of 20 base units is scaled before the
        // comparison. One pixel of tolerance allows for rounding.
        EXPECT_NEAR(button->boundsIn(nullptr).bottom(), t.stg->stageH - 20 * scale, 1);
        // Later children are drawn over earlier ones. The picture covers the whole visible area
        // here, so a button placed before it would be hidden.
        EXPECT_EQ(page->childIndex(button.get()), page->numChildren() - 1) << "over the picture";
        EXPECT_DOUBLE_EQ(page->child("rowBkg")->height(), page->imageHeight()) << "nothing to scroll";
    }
}

// The button opens its screen and the page leaves; the target stays on top, whether it
// came before the page left or after.
TEST(CtaPageTest, TapOpensTheTargetAndRemovesOnlyThePage)
{
    // The two delays give both orders: with 20 the page has begun to leave when the target's
    // answer comes, with 0 the answer does not wait for it. The answer set here replaces the one
    // from the constructor.
    for (const qint64 targetDelay : {qint64(20), qint64(0)}) {
        SCOPED_TRACE(targetDelay);
        CtaApp t;
        t.answerScreen("77", "[]", targetDelay);
        const auto page = t.openCta(kNormal);
        ASSERT_TRUE(page);
        // The name is taken before the tap, because afterwards the current screen is the target.
        const QString ctaName = t.screens->current()->name();
        t.tap(t.button(*page));
        // The page is still held here, so its button can be reached while the screen is going. The
        // event list below must show a single click.
        t.tap(t.button(*page)); // a second tap while leaving does nothing more
        t.settle(1500);
        EXPECT_EQ(t.screens->current()->datas.str("targetViewId"), "77");
        EXPECT_FALSE(t.router->navArray.contains(ctaName));
        // Home is level 0 and the target level 1. Had the page stayed in the history, the level
        // would be 2 and going back would lead to it.
        EXPECT_EQ(t.router->navLevel, 1) << t.router->navArray.join(", ").toStdString();
        EXPECT_EQ(t.ctaEvents(), (QStringList{"View promo-estate", "Click promo-estate"}));
        EXPECT_TRUE(t.screens->current()->visible());
        // Visible and at x 0 means that the transition has finished with the target in place, not
        // left off stage by the page's own removal.
        EXPECT_DOUBLE_EQ(t.screens->current()->x(), 0);
    }
}

TEST(CtaPageTest, ExternalTargetOpensItsAddressAndBadOnesGetNoButton)
{
    CtaApp t;
    auto page = t.openCta(kNormal, ItemApp::json(R"({"targetView": "external",
        "externalUrl": "https://shop.example/estate", "Event_label": "ext"})"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->externalUrl(), "https://shop.example/estate");
    t.tap(t.button(*page));
    t.settle(1500);
    EXPECT_EQ(t.fakes.urls->opened(), QList<QUrl>{QUrl("https://shop.example/estate")});
    // For an external target the click event carries the opened address where a screen target
    // reports "Click".
    EXPECT_EQ(t.ctaEvents(), (QStringList{"View ext", "https://shop.example/estate ext"}));
    EXPECT_EQ(t.router->navLevel, 0) << "the page left";

    // The flag says whether opening the page still reports a view. Of these targets the "none"
    // case does, and it is also the one that carries an Event_label.
    struct Case {
        const char* nav;
        bool view;
    };
    for (const Case& c : std::vector<Case>{{R"j({"targetView": "external", "externalUrl": "javascript:alert(1)"})j", false},
                                           {R"({"targetView": "external", "externalUrl": ""})", false},
                                           {R"({"targetView": "none", "Event_label": "n"})", true},
                                           {R"({})", false}}) {
        SCOPED_TRACE(c.nav);
        // A new app starts with an empty event list, so the size checked below counts this case
        // alone.
        CtaApp u;
        page = u.openCta(kNormal, ItemApp::json(c.nav));
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->hasTarget());
        EXPECT_FALSE(page->child("CTA_button"));
        EXPECT_EQ(u.ctaEvents().size(), c.view ? 1 : 0);
    }
}

// Without a picture the texts leave room for the overlay close control only when there is
// a target; the default image stands in for a missing one.
TEST(CtaPageTest, MissingPictureAndDefaultImage)
{
    QJsonObject bare = kNormal;
    bare.remove("content_image");
    {
        CtaApp t;
        const auto page = t.openCta(bare);
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->child("imgContainerBox"));
        // The cut-out is converted from stage pixels to base units. The date then starts below the
        // 72 units kept for the close control, the cut-out and the usual margin of 20; without a
        // cut-out that would be 92.
        const double inset = t.dev->deviceTopCorrection / t.stg->stageScale;
        EXPECT_DOUBLE_EQ(page->child("DateTF")->y(), 72 + inset + 20);
    }
    {
        CtaApp t;
        const auto page = t.openCta(bare, ItemApp::json(R"({"targetView": "none"})"));
        ASSERT_TRUE(page);
        // With no target no room is kept, neither for the control nor for the cut-out, and the
        // margin of 20 is all that remains.
        EXPECT_DOUBLE_EQ(page->child("DateTF")->y(), 20);
    }
    {
        CtaApp t;
        // The record still names no picture. The preset has to switch the default on and name it
        // as well, and the page then builds its picture box as for a picture of its own.
        const auto page = t.openCta(bare, kScreenTarget, {},
                                    R"({"item_view": "cta", "item_show_image": "1", "item_use_default_image": "1",
                                        "item_default_image": "images/cta/default.jpg"})");
        ASSERT_TRUE(page);
        EXPECT_TRUE(t.fakes.images->requests().back().url.toString().endsWith("images/cta/default.jpg"));
        EXPECT_TRUE(page->child("imgContainerBox"));
    }
}

// A linked picture becomes a tap target once loaded, "0" included.
TEST(CtaPageTest, LinkedPictureTapsOnceLoaded)
{
    CtaApp t;
    QJsonObject noButton = kNormal;
    // The button is switched off so that the picture is what carries the target to the tap.
    noButton.insert("show_readmore_button", "0");
    const auto page = t.openCta(noButton, kScreenTarget, ItemApp::json(R"({"element_image_linked": "0"})"));
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->child("CTA_button"));
    t.tap(page->child("imgContainerBox"));
    t.settle(1500);
    EXPECT_EQ(t.screens->current()->datas.str("targetViewId"), "77");
    // The picture behaves like the button: the target is at level 1, so the page has left the
    // history.
    EXPECT_EQ(t.router->navLevel, 1);
}

TEST(CtaPageTest, PushPageLeftByItsBackButtonLeavesThePushPending)
{
    CtaApp t;
    auto& notifications = t.app->create<AppNotifications>();
    // The flag is cleared first, so that finding it true at the end can be put down to the back
    // button.
    notifications.notificationPending = false;
    t.answerItem("301", ctaItem(kNormal, kScreenTarget));
    t.preset("3", kCtaKeys);
    // The screen is opened directly instead of through openCta() because the push marker must be
    // passed along; it is what gives the screen its "isPush" actionVar. The answer and the preset
    // therefore have to be set by hand beforehand.
    t.screens->getScreen(ItemApp::target("Offerta", "notification", "301", "3"), t.stage.get(), false, false, {},
                         AppNotifications::PushMarker);
    t.settle(1500);
    ASSERT_TRUE(std::dynamic_pointer_cast<cta_item>(t.page()));
    const ScreenPtr screen = t.screens->current();
    ASSERT_EQ(screen->actionVar, "isPush");
    const NodePtr back = screen->headerBar->child("backBtn");
    ASSERT_TRUE(back);
    // The click is dispatched straight to the back button. The checks follow without settling, so
    // the page must set the flag and report the close within that same dispatch.
    Event click(PointerEvents::Click);
    back->dispatch(click);
    EXPECT_TRUE(notifications.notificationPending);
    EXPECT_EQ(t.ctaEvents().back(), "Close promo-estate");
}

} // namespace
