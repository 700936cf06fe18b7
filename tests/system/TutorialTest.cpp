// Tutorials: the pages side by side with the pager's dots, the header's close and lock
// controls following the page, an empty tutorial's way out, and the page itself: its
// block, button, background and events.
#include "support/ListApp.h"
#include "support/SystemApp.h"

#include "views/elements/Buttons.h"
#include "views/elements/TutorialItem.h"

#include <gtest/gtest.h>

namespace {

// Unit behind the expected positions: the title's inset of 3 * p is 30 on each side, which is why
// its width is baseW - 6 * p.
constexpr double p = 10;

// A null navigation leaves the navigation_params key out altogether rather than sending an empty
// object; the layout test uses this to get a page without a button.
QJsonObject page(const QString& id, const char* aspect, const char* navigation = nullptr)
{
    QJsonObject o{{"id", id}, {"aspect_params", ScreenApp::json(aspect)}};
    if (navigation)
        o.insert("navigation_params", ScreenApp::json(navigation));
    return o;
}

QByteArray pages(const QJsonArray& list) { return QJsonDocument(QJsonObject{{"elements", list}}).toJson(); }

struct Controls {
    double closeAlpha, closeScale, lockAlpha, lockScale;
    bool backBtn, blockBtn;
};
// The bar and its four children are read without null checks, so call this only on a screen whose
// header is built. Scale is sampled on x alone.
Controls controlsOf(const ScreenContainer& s)
{
    const NodePtr bar = s.headerBar;
    const NodePtr close = bar->child("closeContainer");
    const NodePtr lock = bar->child("blockContainer");
    return {close->alpha(), close->scaleX(), lock->alpha(), lock->scaleX(), bar->child("backBtn")->visible(),
            bar->child("blockBtn")->visible()};
}

// Takes the strip's children in order and skips those that are not a TwoStateView. In the
// expectations 2 marks the current page and 1 the others; an empty list also stands for a screen
// without a strip.
QList<int> dotStates(const ScreenContainer& s)
{
    QList<int> out;
    const NodePtr strip = s.child("tutorialPager");
    if (!strip)
        return out;
    for (const NodePtr& d : strip->children())
        if (const auto dot = std::dynamic_pointer_cast<TwoStateView>(d))
            out << dot->state();
    return out;
}

// Three pages: close and lock only on the second; the first dot tinted.
QJsonArray threePages()
{
    // The second page sends an empty colour and the third leaves the key out, so both ways of
    // having no tint are in the data.
    return {page("1", R"({"title": "Uno", "element_pager_color": "#E30613"})"),
            page("2", R"({"title": "Due", "tutorial_close": "1", "tutorial_block": "1", "element_pager_color": ""})"),
            page("3", R"({"title": "Tre"})")};
}

TEST(TutorialScreen, PagesDotsAndControlsFollowThePage)
{
    // Each round builds a new app with the same pages, so a difference in the lock control can
    // only come from lockable.
    for (const bool lockable : {true, false}) {
        SCOPED_TRACE(lockable ? "a screen's own tutorial" : "opened from a link");
        SystemApp t;
        t.answerTutorial("8", pages(threePages()));
        const ScreenPtr s = t.openTutorial("8", lockable);
        const auto asked = t.fakes.http->requestsToView("tutorial");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].var("id"), "8");
        EXPECT_FALSE(t.messages->preloaderShown());

        EXPECT_EQ(t.rowNames(), (QStringList{"page-0", "page-1", "page-2"}));
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(t.rows()[std::size_t(i)]->x(), i * t.stg->baseW);
        ASSERT_TRUE(s->scroller) << "pages wider than the stage page sideways";
        // The strip of dots: 16 units a dot, centred, three of its heights above the bottom.
        const NodePtr strip = s->child("tutorialPager");
        ASSERT_TRUE(strip);
        const double scale = t.stg->stageScale;
        // Three dots of 16 units make the width 48, and the scale turns units into stage pixels:
        // with a stage 750 wide at scale 2, x is (750 - 96) / 2 = 327. The 48 in the y check is
        // three heights of 16 instead, so a fourth page would change this line but not that one.
        EXPECT_DOUBLE_EQ(strip->x(), (t.stg->stageW - 48 * scale) / 2);
        EXPECT_DOUBLE_EQ(strip->y(), t.stg->stageH - 48 * scale);
        EXPECT_GT(s->childIndex(strip.get()), s->childIndex(s->gestureContainer.get())) << "above the pages";
        EXPECT_EQ(dotStates(*s), (QList<int>{2, 1, 1}));
        EXPECT_EQ(strip->child("pagerElm0")->tintAmount(), 1);
        // QColor::rgb() carries the alpha in its top byte, so the mask keeps just the colour for
        // the comparison.
        EXPECT_EQ(strip->child("pagerElm0")->tintColor().rgb() & 0xFFFFFF, 0xE30613u);
        EXPECT_EQ(strip->child("pagerElm1")->tintAmount(), 0) << "an empty colour keeps the dot's own";
        Controls c = controlsOf(*s);
        EXPECT_DOUBLE_EQ(c.closeAlpha, 0);
        EXPECT_DOUBLE_EQ(c.closeScale, 0.5);
        EXPECT_FALSE(c.backBtn);
        EXPECT_FALSE(c.blockBtn);

        // Pages count from 0, so this goes to the second one. The dots and controls are read after
        // settle, once the move and the controls' change have had time to finish.
        s->scroller->scrollToPage(1, true);
        t.settle(1500);
        EXPECT_EQ(s->scroller->currentPage().x(), 1);
        EXPECT_EQ(dotStates(*s), (QList<int>{1, 2, 1}));
        c = controlsOf(*s);
        EXPECT_DOUBLE_EQ(c.closeAlpha, 1);
        EXPECT_DOUBLE_EQ(c.closeScale, 1);
        EXPECT_TRUE(c.backBtn);
        // The lock needs two things at once: the page's tutorial_block and a tutorial opened as
        // lockable. Opened from a link, this same page still gets its close control but the lock
        // stays at alpha 0, scale 0.5 and not visible.
        EXPECT_DOUBLE_EQ(c.lockAlpha, lockable ? 1 : 0);
        EXPECT_DOUBLE_EQ(c.lockScale, lockable ? 1 : 0.5);
        EXPECT_EQ(c.blockBtn, lockable);

        s->scroller->scrollToPage(2, true);
        t.settle(1500);
        EXPECT_EQ(dotStates(*s), (QList<int>{1, 1, 2}));
        // The third page sets no tutorial_close, so the control shown a moment ago has to go away
        // again, both faded out and no longer visible.
        c = controlsOf(*s);
        EXPECT_DOUBLE_EQ(c.closeAlpha, 0);
        EXPECT_FALSE(c.backBtn);
    }
}

TEST(TutorialScreen, OnePageHasNeitherDotsNorScroller)
{
    SystemApp t;
    // The only page asks for the close control, so it must be there on opening, without any page
    // change to bring it up.
    t.answerTutorial("8", pages({page("1", R"({"title": "Solo", "tutorial_close": "1"})")}));
    const ScreenPtr s = t.openTutorial("8", true);
    EXPECT_EQ(t.rowNames(), QStringList{"page-0"});
    EXPECT_FALSE(s->scroller);
    EXPECT_FALSE(s->child("tutorialPager"));
    const Controls c = controlsOf(*s);
    EXPECT_DOUBLE_EQ(c.closeAlpha, 1);
    EXPECT_TRUE(c.backBtn);
}

TEST(TutorialScreen, ATutorialWithoutPagesShowsItsCloseControl)
{
    // Four ways to have no pages: an empty list, a value of the wrong type, a missing key and a
    // body that does not parse. The first three are valid answers that happen to be empty; only
    // the last counts as failed.
    for (const char* body : {R"({"elements": []})", R"({"elements": "none"})", R"({})", "not json"}) {
        SCOPED_TRACE(body);
        SystemApp t(ListApp::on("ios-phone"));
        t.answerTutorial("8", QByteArray(body));
        const ScreenPtr s = t.openTutorial("8", true);
        EXPECT_TRUE(t.rowNames().isEmpty());
        const Controls c = controlsOf(*s);
        EXPECT_DOUBLE_EQ(c.closeAlpha, 1) << "no back key on iOS: the close control is the way out";
        EXPECT_TRUE(c.backBtn);
        EXPECT_FALSE(c.blockBtn);
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        EXPECT_EQ(s->bodyFailed, std::string(body) == "not json") << "a failed answer is asked for again, never reused";
        t.messages->removePreloader(); // the problem row's button, when the answer failed
        t.settle(300);
        t.tap(s->headerBar->child("backBtn"));
        t.settle(800);
        EXPECT_TRUE(t.screens->current()->isMain);
    }
}

// A page of one tutorial page laid out on a phone.
struct OnePage {
    // Declared before view so that it is destroyed after it: members go in reverse order, and the
    // page is released while its app still exists.
    std::unique_ptr<SystemApp> t = std::make_unique<SystemApp>();
    std::shared_ptr<TutorialItem> view;
    OnePage(const char* aspect, const char* navigation)
    {
        t->answerTutorial("8", pages({page("5", aspect, navigation)}));
        t->openTutorial("8", false);
        // Comes out null if row 0 is not a TutorialItem, so a test should check view before using
        // it.
        view = t->rowAs<TutorialItem>(0);
    }
};

TEST(TutorialItem, BlockCentredWithTheButtonFollowingOrPinned)
{
    const char* nav = R"({"targetView": "screen", "targetViewId": "20", "target_headerbar_title": "Offerte"})";
    struct Case {
        const char* what;
        const char* aspect;
        bool pinned;
    };
    for (const Case& c : {Case{"following", R"({"title": "Benvenuto", "button_label": "Avanti", "button_position": "0"})", false},
                          Case{"pinned", R"({"title": "Benvenuto", "button_label": "Avanti", "button_position": "1"})", true}}) {
        SCOPED_TRACE(c.what);
        OnePage o(c.aspect, nav);
        ASSERT_TRUE(o.view && o.view->laidOut());
        const double H = o.t->stg->stageHs;
        const auto title = SystemApp::field(*o.view, "TitleTF");
        const auto button = o.view->button();
        ASSERT_TRUE(title && button);
        EXPECT_FALSE(o.view->child("iconCont"));
        EXPECT_FALSE(o.view->child("imageCont"));
        EXPECT_FALSE(o.view->child("SubtitleTF"));
        // From here t is the title's height, not the app, and h the button's. Both are measured
        // from the laid-out page, so the expectations do not depend on font metrics.
        const double t = title->height();
        const double h = button->height();
        EXPECT_DOUBLE_EQ(button->x(), o.t->stg->baseW / 2);
        EXPECT_DOUBLE_EQ(title->x(), 3 * p);
        EXPECT_DOUBLE_EQ(title->width(), o.t->stg->baseW - 6 * p);
        if (!c.pinned) {
            // Title at 0, 2p for the missing picture, 2p before the button: t + 3p + h in all.
            EXPECT_DOUBLE_EQ(o.view->nextY, t + 3 * p + h);
            // With H = 600, t = 40 and h = 50, nextY is 40 + 30 + 50 = 120 and the offset 240. The
            // title sits at 240 and the button at 240 + 40 + 40 = 320. The total holds 3p but the
            // button's place 4p, so one cannot be worked out from the other by h alone.
            const double offset = (H - (t + 3 * p + h)) / 2;
            EXPECT_DOUBLE_EQ(title->y(), offset);
            EXPECT_DOUBLE_EQ(button->y(), offset + t + 4 * p);
        } else {
            EXPECT_DOUBLE_EQ(o.view->nextY, t + 2 * p);
            // A pinned button is left out of the block: with the same numbers nextY is 60, the
            // title sits at 270, and the button at 600 - 100 - 20 = 480 however tall the title is.
            EXPECT_DOUBLE_EQ(title->y(), (H - t - 2 * p) / 2);
            EXPECT_DOUBLE_EQ(button->y(), H - 2 * h - 2 * p);
        }
    }
    // A block taller than the page starts above its top by half the excess.
    const QString tall = QString("Una riga di testo della guida. ").repeated(80);
    // The temporary byte array lives until this declaration ends, long enough for the constructor
    // to parse the text; the pointer must not be kept beyond that.
    OnePage o(QJsonDocument(QJsonObject{{"title", "T"}, {"introtext", tall}}).toJson().constData(), nullptr);
    const double H = o.t->stg->stageHs;
    ASSERT_GT(o.view->nextY, H);
    // The same centring as for a short block, only negative: a block of 800 on a page of 600
    // starts at -100.
    EXPECT_DOUBLE_EQ(SystemApp::field(*o.view, "TitleTF")->y(), -(o.view->nextY - H) / 2);
    EXPECT_FALSE(o.view->button()) << "no navigation, no button";
}

TEST(TutorialItem, BackgroundFillAndPicture)
{
    OnePage o(R"({"title": "T", "element_background_color": "#123456", "element_background_opacity": "",
                  "element_bkg_image_phone": "images/t/bg.png", "element_bkg_image_tablet": "images/t/bg_t.png"})",
              nullptr);
    const NodePtr fill = o.view->child("background");
    ASSERT_TRUE(fill);
    EXPECT_EQ(o.view->childIndex(fill.get()), 0) << "under everything";
    EXPECT_DOUBLE_EQ(fill->width(), o.t->stg->baseW);
    // The fill is see-through without an opacity, and its picture still shows.
    ASSERT_EQ(fill->graphics().items().size(), 1u);
    EXPECT_DOUBLE_EQ(fill->graphics().items().front().fill->alpha, 0);
    // The searched text is common to both picture names, so a single request also shows that the
    // tablet's picture was not asked for.
    const auto asked = o.t->imagesAsked("images/t/bg");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].url.toString().endsWith("images/t/bg.png")) << "the phone's picture on a phone";
    o.t->settle(800);
    ASSERT_FALSE(fill->children().empty());
    // The picture is a child of the fill with an alpha of its own, so the fill's 0 must not be
    // applied to the whole node.
    EXPECT_DOUBLE_EQ(fill->children().front()->alpha(), 1);
}

TEST(TutorialItem, TheButtonOpensItsTargetAndRecordsEventsOnlyWithALabel)
{
    struct Case {
        const char* what;
        const char* navigation;
        QStringList events; // action of each "Tutorial CTA Button" event, in order
        QString opened;     // the outside address opened ("" none)
        QString screen;     // the target view of the screen opened ("" none)
        bool canGoBack;
    };
    // "View" is expected without a tap, while the second event needs one: "Click" for a screen,
    // the address itself for an outside link. A refused address leaves only "View". The j
    // delimiter in that row is needed because its text contains a bracket followed by a quote,
    // which would end a plain raw string.
    const std::vector<Case> cases = {
        {"a screen with a label", R"({"targetView": "screen", "targetViewId": "20", "Event_label": "guida", "canGoBack": "1"})",
         {"View", "Click"}, "", "screen", true},
        {"a screen without a label", R"({"targetView": "screen", "targetViewId": "20", "Event_label": ""})", {}, "", "screen",
         false},
        {"outside", R"({"targetView": "external", "externalUrl": "https://www.selvor.example/spesa", "Event_label": "guida"})",
         {"View", "https://www.selvor.example/spesa"}, "https://www.selvor.example/spesa", "", false},
        {"a scheme the opener refuses", R"j({"targetView": "external", "externalUrl": "javascript:alert(1)", "Event_label": "guida"})j",
         {"View"}, "", "", false},
        {"no target", R"({"targetView": "none", "Event_label": "guida"})", {}, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnePage o(R"({"title": "T", "button_label": "Vai", "button_position": "0"})", c.navigation);
        SystemApp& t = *o.t;
        // Kept from before the tap, so that the check at the end can tell a newly opened screen
        // from the tutorial still being on top.
        const ScreenPtr tutorial = t.screens->current();
        if (const auto button = o.view->button()) {
            t.tap(button);
            t.settle(800);
        } else {
            // Searches the raw JSON text, so a new case that has a button must not contain the
            // word "none" anywhere if it is to keep this check meaningful.
            EXPECT_EQ(QString(c.navigation).contains("none"), true) << "only a page without a target has no button";
        }
        QStringList events;
        for (const auto& e : t.fakes.analytics->eventsNamed("select_content"))
            if (e.param("item_category") == "Tutorial CTA Button") {
                events << e.param("character");
                EXPECT_EQ(e.param("item_name"), "guida");
            }
        EXPECT_EQ(events, c.events);
        QStringList opened;
        for (const QUrl& u : t.fakes.urls->opened())
            opened << u.toString();
        // No address expected means an empty list, which is not equal to a list holding one empty
        // string.
        EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
        const ScreenPtr top = t.screens->current();
        EXPECT_EQ(top == tutorial ? QString() : top->targetView(), c.screen);
        if (top != tutorial) {
            EXPECT_EQ(top->canGoBack, c.canGoBack);
        }
    }
}

} // namespace
