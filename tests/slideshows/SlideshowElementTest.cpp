// The slideshow element: its slides request, the slides laid out with titles,
// shadows, tap areas and pager, automatic paging on the clock and its stop while the
// screen is covered, finger paging, arrows, taps, and answers with few slides.
#include "slideshows/SlideshowApp.h"

#include "display/TextField.h"

#include <gtest/gtest.h>

namespace {

// Puts a slideshow element on the home page, answers its slides request from a fake server, and
// reads the result from the view's strip, pager and scroller while the clock is moved by hand.
// show() does this for the common case and returns 100 ms later, when the slides are laid out;
// tests that need special slides register their own list and call addElement(). Gestures and taps
// go through the stage, and their effects are read from the current screen, the router, the opened
// addresses and the recorded events. With these parameters the first step comes 2 s after the
// scroller exists and the next ones 4 s apart.
constexpr const char* kAuto = R"({"slideshow_catid": "7", "element_height": "200", "slideshow_mode": "3",
    "slideshow_start_after": "2", "slideshow_pause_time": "4", "slideshow_pager_position": "bottom",
    "slideshow_pager_inactive_image": "images/slides/dot.png", "slideshow_pager_active_image": "images/slides/dot_on.png"})";

struct SlideshowElementTest : ::testing::Test {
    SlideshowApp t;
    std::shared_ptr<slideshowRow> show(const char* typeParams = kAuto, int n = 3, const char* aspect = "{}")
    {
        // Registered before the element is added, since adding it sends the request. The answer
        // takes 20 ms, so the 100 ms below are enough for it.
        t.answerSlides("7", SlideshowApp::slides(n));
        auto v = t.addElement(typeParams, aspect);
        t.settle(100);
        return v;
    }
    // Rounds the scroll position to the nearest page and gives 0 without a scroller, so it can't
    // tell "first page" from "not scrollable".
    int page(const std::shared_ptr<slideshowRow>& v) const { return SlideshowApp::shownPage(v->scroller, v->W); }
    NodePtr tapArea(const std::shared_ptr<slideshowRow>& v, int i) const
    {
        // Tap areas are siblings of the slide boxes in the strip, found by name; the result is
        // null if the slide has none.
        return v->strip()->contentContainer->child(QStringLiteral("Button for Slide %1").arg(i));
    }
};

TEST_F(SlideshowElementTest, SlidesRequestCarriesItsVariables)
{
    // An empty list will do, as this test looks at what is sent and not at what is laid out.
    t.answerSlides("7", {});
    t.addElement(R"({"slideshow_catid": "7", "element_height": "200", "slideshow_use_sliderman": "1",
                     "sliderman_sizes": "1080x486"})");
    t.settle(50);
    auto requests = t.http().requestsToView("slides");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, QUrl("http://127.0.0.1:8123/index.php"));
    const FormVars expected = {{"appkey", t.app->config().APP_KEY},
                               {"option", "com_vennot"},
                               {"cache", "1"},
                               {"view", "slides"},
                               {"id", "7"},
                               {"l", "1,3,4"},
                               {"appinfo", t.app->helper().encrypt("55")},
                               {"u", "55"},
                               {"sm", "1"},
                               {"ss", "1080x486"}};
    // Compares the complete set of variables, so an additional one fails the test just as a
    // missing or changed one does.
    EXPECT_EQ(requests[0].vars, expected);

    // A logged-out user on a screen asked for fresh: cache 0, no user id, no appinfo.
    t.defaults->userLogged = false;
    // The record isn't cleared in between, so the second slideshow's request is entry 1 of two.
    // The element goes on the new current screen, because cache follows the screen it stands on.
    t.answerScreen("20");
    t.screens->getScreen(ScreenApp::target("Offerte", "screen", "20"), t.stage.get(), false, true);
    t.settle();
    t.addElement(R"({"slideshow_catid": "7", "element_height": "200"})", "{}", 0, t.screens->current());
    t.settle(50);
    requests = t.http().requestsToView("slides");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].var("cache"), "0");
    EXPECT_FALSE(requests[1].hasVar("appinfo"));
    EXPECT_FALSE(requests[1].hasVar("u"));
}

TEST_F(SlideshowElementTest, SlidesSideBySideWithTheirPartsInOrder)
{
    // slide() fills in a title where the key is missing, so slides 1 and 2 bring the key
    // themselves to stay without titles.
    QJsonArray list = {SlideshowApp::slide(0, R"({"subtitle": "Solo oggi", "titles_drop_shadow": "1",
                                                  "titles_drop_shadow_color": "#102030",
                                                  "element_custom_color_use": "1", "element_base_color": "#FFCC00"})"),
                       SlideshowApp::slide(1, R"({"title": ""})"), SlideshowApp::slide(2, R"({"title": ""})")};
    // Set before the element is added, so the colours are there when the titles are made. Slide 0
    // overrides the title's colour but not the subtitle's, which shows that the fallback works for
    // each colour separately.
    t.home->presets.set("element_title_font_color", "#EEEEEE");
    t.home->presets.set("element_subtitle_font_color", "#DDDDDD");
    t.answerSlides("7", list);
    auto v = t.addElement(kAuto);
    t.settle(100);
    ASSERT_TRUE(v->laidOut());
    EXPECT_EQ(v->W, 400);
    EXPECT_EQ(v->H, 200);
    EXPECT_EQ(v->totalSlides, 3);
    const NodePtr strip = v->strip()->contentContainer;
    for (int i = 0; i < 3; ++i) {
        const NodePtr box = strip->child(QStringLiteral("slide_%1").arg(i));
        ASSERT_TRUE(box);
        // Each page is one element width: the boxes start at 0, 400 and 800, and each tap area
        // starts with its box.
        EXPECT_EQ(box->x(), i * 400.0);
        EXPECT_EQ(tapArea(v, i)->x(), i * 400.0);
        EXPECT_GT(strip->childIndex(tapArea(v, i).get()), strip->childIndex(box.get())) << "the tap area lies on top";
    }
    // Only the first slide has titles and a shadow, in its own colours.
    EXPECT_FALSE(strip->child("titles_1"));
    EXPECT_FALSE(strip->child("shadow_1"));
    const NodePtr titles = strip->child("titles_0");
    const NodePtr shadow = strip->child("shadow_0");
    ASSERT_TRUE(titles && shadow);
    // A lower child index is drawn first, so the shadow lies behind the titles it belongs to.
    EXPECT_LT(strip->childIndex(shadow.get()), strip->childIndex(titles.get()));
    EXPECT_EQ(shadow->tintColor(), QColor("#102030"));
    auto title = std::dynamic_pointer_cast<TextField>(titles->child("TitleTF"));
    auto subtitle = std::dynamic_pointer_cast<TextField>(titles->child("SubtitleTF"));
    ASSERT_TRUE(title && subtitle);
    EXPECT_EQ(title->textColor(), 0xFFCC00u) << "the slide's own colour";
    EXPECT_EQ(subtitle->textColor(), 0xDDDDDDu) << "the preset's, the slide brings none";
    const double T = title->height() + subtitle->height();
    // The titles end at 200 - 20 - 16 = 164 and the pager starts at 200 - 10 - 16 = 174, which
    // leaves the one indent of 10 between them.
    EXPECT_DOUBLE_EQ(titles->y(), 200 - 2 * 10 - T - 16) << "one p above the pager at the bottom";
    EXPECT_DOUBLE_EQ(shadow->boundsIn(strip.get()).bottom(), 200);
    // The shadow ends at the slideshow's lower edge and is one indent taller than the two texts
    // together.
    EXPECT_NEAR(shadow->height(), T + 10, 1e-6);

    // The pager: dots side by side from the container's left, the first active.
    const NodePtr pager = v->strip()->pagerContainer;
    ASSERT_TRUE(pager);
    EXPECT_EQ(pager->y(), 200 - 10 - 16);
    EXPECT_EQ(pager->child("pagerElm2")->x(), 2 * pager->child("pagerElm0")->width());
    EXPECT_EQ(SlideshowApp::dots(v->strip()), "211");
    // "View" for each labelled slide as it is laid out.
    QStringList labels;
    for (const auto& e : t.fakes.analytics->eventsNamed("select_content"))
        if (e.param("item_category") == "Slide")
            labels << e.param("character") + " " + e.param("item_name");
    EXPECT_EQ(labels, (QStringList{"View promo0", "View promo1", "View promo2"}));
}

TEST_F(SlideshowElementTest, TitlesKeepClearOfAPagerOnTheirSide)
{
    struct Case {
        const char* pager;
        const char* titles;
        double expectY; // -1: from the bottom, H - 2p - T (less the pager at the bottom)
        bool pagerBelow;
    };
    // "0" places no pager, so titles at the top start at 20 there and at 36 under a pager of
    // height 16. At the bottom the same 16 is taken off only if the pager is there too. A pager on
    // the opposite side changes nothing.
    for (const Case& c : std::vector<Case>{{"top", "top", 2 * 10 + 16, false},
                                           {"0", "top", 2 * 10, false},
                                           {"bottom", "top", 2 * 10, false},
                                           {"top", "bottom", -1, false},
                                           {"bottom", "bottom", -1, true}}) {
        SCOPED_TRACE(std::string(c.pager) + " / " + c.titles);
        // Each round answers category 7 with another slide; the rules of the round before must not
        // answer in its place.
        t.http().clearRules();
        t.answerSlides("7", {SlideshowApp::slide(0, QString(R"({"titles_position": "%1"})").arg(c.titles).toUtf8())});
        const QString params = QString(R"({"slideshow_catid": "7", "element_height": "200",
                                          "slideshow_pager_position": "%1"})").arg(c.pager);
        auto v = t.addElement(params.toUtf8());
        t.settle(100);
        const NodePtr titles = v->strip()->contentContainer->child("titles_0");
        ASSERT_TRUE(titles);
        // The text's height is read after layout instead of being written down, so the expected
        // place holds for whatever font is used.
        const double T = titles->height();
        const double y = c.expectY >= 0 ? c.expectY : 200 - 2 * 10 - T - (c.pagerBelow ? 16 : 0);
        EXPECT_NEAR(titles->y(), y, 1e-6);
        EXPECT_EQ(titles->x(), 2 * 10);
        // Taken off again so that the rounds don't pile up slideshows at the same place on the
        // home page.
        v->removeFromParent();
    }
}

// The scroller appears within the 100 ms of show(), so the first step falls shortly after 2 s.
// Page 0 is read at 2 s, page 1 at 2.6 s, then pages 2, 0 and 1 at 6.6, 10.6 and 14.6 s: after the
// last slide it goes back to the first.
TEST_F(SlideshowElementTest, PagesByItselfAndTheDotsFollow)
{
    auto v = show();
    ASSERT_TRUE(v->scroller);
    EXPECT_EQ(page(v), 0);
    t.settle(1900);
    EXPECT_EQ(page(v), 0) << "the first step comes slideshow_start_after after the scroller";
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        t.settle(i == 0 ? 600 : 4000);
        seen << QString::number(page(v)) + ":" + SlideshowApp::dots(v->strip());
    }
    EXPECT_EQ(seen, (QStringList{"1:121", "2:112", "0:211", "1:121"}));
    // The index follows the automatic steps 1, 2, 0, 1 and so ends on the second slide.
    EXPECT_EQ(v->slideIndex, 1u);
}

// The finger is down from 1.6 to 2.6 s, over the step due shortly after 2 s. That step is tried
// again 4 s later, just after 6 s: page 0 is still shown at 5.1 s, page 1 at 6.3 s.
TEST_F(SlideshowElementTest, AFingerOnTheSlidesPutsTheStepOffByAPause)
{
    auto v = show();
    t.settle(1500);
    t.fingerDown(SlideshowApp::centre(v));
    t.settle(1000);
    EXPECT_EQ(page(v), 0) << "held";
    t.fingerUp(SlideshowApp::centre(v));
    t.settle(2500);
    EXPECT_EQ(page(v), 0);
    t.settle(1200);
    EXPECT_EQ(page(v), 1) << "one pause after the held step";
}

// The first step has been made before the screen is covered, so page 1 also shows that the
// position is kept. After the return the next step waits for start_after (2 s) and not for the 4 s
// pause: still page 1 at 1.9 s after the back key, page 2 at 2.9 s.
TEST_F(SlideshowElementTest, CoveredItStopsAndOnTopAgainItStartsOver)
{
    auto v = show();
    t.settle(2600);
    ASSERT_EQ(page(v), 1);
    t.answerScreen("20");
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    t.settle(1000);
    EXPECT_FALSE(v->stepPending()) << "no timer runs while the screen is covered";
    t.settle(20000);
    EXPECT_EQ(page(v), 1);
    t.backKey();
    t.settle(400);
    // Checked before the timer, because a slideshow on a screen that isn't on top yet would have
    // no step pending for a good reason.
    ASSERT_EQ(t.screens->current(), t.home);
    EXPECT_TRUE(v->stepPending());
    t.settle(1500);
    EXPECT_EQ(page(v), 1);
    t.settle(1000);
    EXPECT_EQ(page(v), 2) << "slideshow_start_after after the screen is on top again";
}

TEST_F(SlideshowElementTest, ALeftOrRemovedScreenKeepsNoTimerAndNoCallbackReachesItsView)
{
    t.answerScreen("20");
    t.answerScreen("21");
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    t.settle();
    const ScreenPtr offers = t.screens->current();
    t.answerSlides("7", SlideshowApp::slides(3), 500);
    // Held weakly, so the test itself doesn't keep the view alive and lock() tells whether
    // something else does.
    std::weak_ptr<slideshowRow> weak = t.addElement(kAuto, "{}", 0, offers);
    t.settle(1000);
    // The answer came after 500 ms, so a step is pending at 1 s. Without this check the one after
    // the back key could pass on a slideshow that hadn't started.
    ASSERT_TRUE(weak.lock()->stepPending());
    t.backKey();
    t.settle();
    ASSERT_TRUE(weak.lock());
    EXPECT_FALSE(weak.lock()->stepPending()) << "left (kept as a cache entry)";

    // Removed before its slides come: the view goes with its screen, and its answer
    // and steps find nothing to call.
    t.open(ScreenApp::target("Negozi", "screen", "21"));
    t.settle();
    // Weak for the same reason: a strong pointer in the test would keep the screen, and the view
    // in it, from being destroyed.
    std::weak_ptr<ScreenContainer> stores = t.screens->current();
    std::weak_ptr<slideshowRow> late = t.addElement(kAuto, "{}", 0, stores.lock());
    // Well short of the answer's 500 ms, so the request is still open when the screen is removed.
    t.settle(50);
    t.screens->screenExit(stores.lock(), true);
    t.settle();
    EXPECT_TRUE(stores.expired());
    EXPECT_TRUE(late.expired()) << "nothing keeps the view alive";
    t.settle(10000); // its answer and any step would come now
    EXPECT_EQ(t.screens->current(), t.home);
}

// The finger travels 600 points in six moves, yet one swipe turns one page. The swipe back shows
// the same in the other direction.
TEST_F(SlideshowElementTest, AFlingPagesOneSlideAndIsNoTap)
{
    auto v = show(R"({"slideshow_catid": "7", "element_height": "200", "slideshow_mode": "2"})");
    ASSERT_TRUE(v->scroller);
    const QPointF c = SlideshowApp::centre(v);
    t.swipe(c + QPointF(300, 0), c - QPointF(300, 0), 96);
    t.settle(1000);
    EXPECT_EQ(page(v), 1);
    EXPECT_EQ(t.router->navLevel, 0) << "a fling opens nothing";
    EXPECT_EQ(SlideshowApp::dots(v->strip()), "121");
    t.swipe(c - QPointF(300, 0), c + QPointF(300, 0), 96);
    t.settle(1000);
    EXPECT_EQ(page(v), 0);
    // Longer than any start or pause used in this file, so automatic paging would show here.
    t.settle(10000);
    EXPECT_EQ(page(v), 0) << "mode 2 has no automatic paging";
}

TEST_F(SlideshowElementTest, ArrowsWrapAtBothEndsAndThenOnlyTheyPage)
{
    auto v = show(R"({"slideshow_catid": "7", "element_height": "200", "slideshow_mode": "2",
                      "slideshow_arrow_l": "images/slides/left.png", "slideshow_arrow_r": "images/slides/right.png"})");
    // The arrows are children of the element and not of the strip, so they stay in place while the
    // slides scroll.
    const NodePtr left = v->child("BtnLeft");
    const NodePtr right = v->child("BtnRight");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(v->childIndex(right.get()), v->numChildren() - 1) << "the arrows lie above the slides";
    EXPECT_EQ(right->x(), 400 - right->width());
    // Centred on the height of 200: the arrow's middle lies at 100.
    EXPECT_EQ(right->y(), 100 - right->height() / 2);
    // The pages go 0, 2, 0, 1, 0: one wrap at each end, then a plain step each way. Each press
    // gets 600 ms so that the page change has ended before the next.
    t.tap(left);
    t.settle(600);
    EXPECT_EQ(page(v), 2) << "left from the first goes to the last";
    t.tap(right);
    t.settle(600);
    EXPECT_EQ(page(v), 0) << "right from the last goes to the first";
    t.tap(right);
    t.settle(600);
    t.tap(left);
    t.settle(600);
    EXPECT_EQ(page(v), 0);
    EXPECT_EQ(t.router->navLevel, 0) << "an arrow press is no slide tap";
    const QPointF c = SlideshowApp::centre(v);
    // The swipe that turns a page in the fling test leaves this slideshow on page 0, because an
    // arrow has been pressed before.
    t.swipe(c + QPointF(300, 0), c - QPointF(300, 0), 96);
    t.settle(1000);
    EXPECT_EQ(page(v), 0) << "after an arrow press a finger no longer pages";
}

TEST_F(SlideshowElementTest, ModesDecideWhatAFingerMoves)
{
    // Returns the bytes by value. constData() may be used only inside the same full expression, as
    // the temporary is gone after it; show() parses the text before that.
    const auto params = [](const char* mode) {
        return QString(R"({"slideshow_catid": "7", "element_height": "200", "slideshow_mode": "%1"})")
            .arg(mode)
            .toUtf8();
    };
    // The helper's tall page gives the home screen this scroller; the checks below read its paused
    // state directly.
    ASSERT_TRUE(t.home->scroller);
    // Mode 0: the slides follow no finger.
    auto v0 = show(params("0").constData());
    EXPECT_TRUE(v0->scroller->scrollingPaused());
    v0->removeFromParent();
    // Mode 1: a slide being dragged holds the screen still until the slide stops.
    auto v1 = show(params("1").constData());
    EXPECT_FALSE(v1->scroller->scrollingPaused());
    const QPointF c = SlideshowApp::centre(v1);
    t.fingerDown(c);
    // The screen is held as soon as the finger is down, before it has moved.
    EXPECT_TRUE(t.home->scroller->scrollingPaused());
    t.settle(32);
    t.fingerUp(c);
    t.settle(1000);
    EXPECT_FALSE(t.home->scroller->scrollingPaused());
    // A slideshow taken away mid-drag leaves the screen free.
    t.fingerDown(c);
    ASSERT_TRUE(t.home->scroller->scrollingPaused());
    v1->removeFromParent();
    // No settle() before this check: taking the view off must release the screen at once, since
    // the slide's scroller won't be there to report its stop.
    EXPECT_FALSE(t.home->scroller->scrollingPaused());
    // Ends the touch that outlived its view, so the stage isn't left with a finger down.
    t.fingerUp(c);
}

TEST_F(SlideshowElementTest, ATapOpensTheTappedSlidesOwnTarget)
{
    // The first two slides differ in both canGoBack and screenParams, so values taken from the
    // wrong slide would show.
    QJsonArray list = {SlideshowApp::slide(0, "{}", R"({"canGoBack": "1", "screenParams": "a=0"})"),
                       SlideshowApp::slide(1, "{}", R"({"canGoBack": "0", "screenParams": "b=1"})"),
                       SlideshowApp::slide(2, "{}", R"({"targetView": "none"})")};
    t.answerSlides("7", list);
    auto v = t.addElement(R"({"slideshow_catid": "7", "element_height": "200", "slideshow_mode": "2"})");
    t.settle(100);
    // Paged by finger to the second slide: the last automatic page stays 0.
    const QPointF c = SlideshowApp::centre(v);
    t.swipe(c + QPointF(300, 0), c - QPointF(300, 0), 96);
    t.settle(1000);
    ASSERT_EQ(page(v), 1);
    // slideIndex counts automatic steps only, so after a finger's page change it still names slide
    // 0. A tap that used it would open screen 100 instead of 101.
    ASSERT_EQ(v->slideIndex, 0u);
    t.tap(tapArea(v, 1));
    t.settle();
    const ScreenPtr opened = t.screens->current();
    ASSERT_NE(opened, t.home);
    EXPECT_EQ(opened->datas.str("targetViewId"), "101");
    EXPECT_EQ(opened->datas.str("name"), "Promo 1");
    EXPECT_EQ(opened->datas.str("Event_Label"), "promo1");
    // The fixed slideshow ignores these two fields; the element passes them on to the screen it
    // opens.
    EXPECT_FALSE(opened->canGoBack) << "the tapped slide's own flag";
    EXPECT_EQ(opened->screenParams, "b=1");
    EXPECT_EQ(opened->caller.lock(), v);
    t.backKey();
    t.settle();

    // An inert slide takes no taps.
    v->scroller->scrollToPage(2, false);
    // A targetView of "none" opens nothing. That home is still current also means the back key
    // above has closed the opened screen.
    t.tap(tapArea(v, 2));
    t.settle();
    EXPECT_EQ(t.screens->current(), t.home);
}

TEST_F(SlideshowElementTest, OutsideAddressesGoThroughTheUrlOpener)
{
    // Set before the slideshow is made, so it holds for all three taps; the toasts read at the end
    // give the reasons for the refused addresses.
    t.params(R"({"app_debug": "all"})");
    // The second literal uses the delimiter x because its text contains a parenthesis followed by
    // a quote, which would end a plain raw string early.
    QJsonArray list = {SlideshowApp::slide(0, "{}", R"({"targetView": "external", "externalUrl": "https://selvor.it/promo"})"),
                       SlideshowApp::slide(1, "{}", R"x({"targetView": "external", "externalUrl": "javascript:alert(1)"})x"),
                       SlideshowApp::slide(2, "{}", R"({"targetView": "external", "externalUrl": ""})")};
    t.answerSlides("7", list);
    auto v = t.addElement(R"({"slideshow_catid": "7", "element_height": "200", "slideshow_mode": "2"})");
    t.settle(100);
    for (int i = 0; i < 3; ++i) {
        // Each slide is brought onto the stage before its tap area is tapped.
        v->scroller->scrollToPage(i, false);
        t.tap(tapArea(v, i));
        t.settle(100);
    }
    // One address out of three is opened: a script scheme and a missing address are both refused,
    // and neither is recorded as an outside link.
    EXPECT_EQ(t.fakes.urls->opened(), (QList<QUrl>{QUrl("https://selvor.it/promo")}));
    EXPECT_EQ(t.router->navLevel, 0) << "no screen for an outside link";
    QStringList outside;
    for (const auto& e : t.fakes.analytics->eventsNamed("select_content"))
        if (e.param("item_category") == "External URL")
            outside << e.param("character") + " " + e.param("item_name");
    EXPECT_EQ(outside, QStringList{"https://selvor.it/promo [ From: " + t.home->name() + " ]"});
    const QString toasts = t.fakes.toasts->texts().join("\n");
    EXPECT_TRUE(toasts.contains("scheme \"javascript\""));
    EXPECT_TRUE(toasts.contains("without an address"));
}

TEST_F(SlideshowElementTest, NoneOneOrABrokenSlideStillGiveAUsableScreen)
{
    // No slides: the background and an empty pager; no scroller, nothing pending.
    auto none = show(kAuto, 0);
    EXPECT_FALSE(none->scroller);
    EXPECT_EQ(SlideshowApp::dots(none->strip()), "");
    EXPECT_FALSE(none->stepPending());
    EXPECT_EQ(none->height(), 200);
    none->removeFromParent();

    // One slide: no scroller, its dot active, arrows do nothing, a tap opens it.
    t.http().clearRules();
    auto one = show(R"({"slideshow_catid": "7", "element_height": "200", "slideshow_mode": "2",
                        "slideshow_pager_position": "top", "slideshow_arrow_r": "images/slides/right.png"})",
                    1);
    EXPECT_FALSE(one->scroller);
    EXPECT_EQ(SlideshowApp::dots(one->strip()), "2");
    // Called directly and then through its button, since both ways must cope with a missing
    // scroller. The press on the arrow mustn't count as a tap on the slide either.
    one->moveRight();
    t.tap(one->child("BtnRight"));
    t.settle(500);
    EXPECT_EQ(t.router->navLevel, 0);
    one->removeFromParent();

    // A slide whose picture fails: its box stays empty, the slideshow pages and taps.
    t.http().clearRules();
    // From here a picture loads only if its address is added below. promo1 and promo2 are added
    // and promo0 isn't, so the first slide is the one that fails.
    t.fakes.images->setAnyImage(QSize(), Qt::gray); // an address not in the table fails
    for (int i : {1, 2}) {
        QImage picture(40, 20, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::darkGreen);
        t.fakes.images->add(QUrl(QStringLiteral("http://127.0.0.1:8123/images/slides/promo%1.png").arg(i)), picture);
    }
    auto broken = show();
    ASSERT_TRUE(broken->scroller);
    t.settle(100);
    // The failed picture leaves no child in its box, while its neighbour has one.
    EXPECT_EQ(broken->strip()->contentContainer->child("slide_0")->numChildren(), 0);
    EXPECT_EQ(broken->strip()->contentContainer->child("slide_1")->numChildren(), 1);
    // Only about 200 ms have passed, well before the first step at 2 s, so slide 0 is still the
    // one on the stage.
    t.tap(tapArea(broken, 0));
    t.settle();
    EXPECT_EQ(t.screens->current()->datas.str("targetViewId"), "100");
}

TEST_F(SlideshowElementTest, FullHeightFillsTheAreaUnderTheFixedHeaders)
{
    auto v = show(R"({"slideshow_catid": "7", "slideshow_full_height": "1", "element_height": "200"})");
    // The element_height of 200 is ignored here. The free area is in stage points and H in
    // unscaled units, hence the division: a stage of 800 with headers of 60 and a scale of 2 would
    // give 370.
    EXPECT_DOUBLE_EQ(v->H, (t.stg->stageH - t.home->fixedHeadersH) / t.stg->stageScale);
    EXPECT_NEAR(v->height(), v->H, 1e-6);
}

TEST_F(SlideshowElementTest, PagerDotsTakeTheirPicturesAndTint)
{
    auto v = show(R"({"slideshow_catid": "7", "element_height": "200", "slideshow_pager_position": "top",
                      "slideshow_pager_inactive_image": "images/slides/dot.png",
                      "slideshow_pager_active_image": "images/slides/dot_on.png",
                      "slideshow_pager_colorize": "1", "slideshow_pager_color": "#E30613"})");
    const NodePtr pager = v->strip()->pagerContainer;
    ASSERT_TRUE(pager);
    EXPECT_EQ(pager->y(), 10);
    QStringList asked;
    for (const ImageRequest& r : t.fakes.images->requests())
        if (r.url.path().contains("dot"))
            asked << r.url.path();
    // Sorted so that the order of loading doesn't matter. Three slides make two inactive dots and
    // one active, so three requests; loading both states for each dot would make six.
    asked.sort();
    EXPECT_EQ(asked, (QStringList{"/images/slides/dot.png", "/images/slides/dot.png", "/images/slides/dot_on.png"}))
        << "each dot loads the picture of the state it shows, once";
    for (const NodePtr& d : pager->children()) {
        EXPECT_EQ(d->tintColor(), QColor("#E30613"));
        EXPECT_EQ(d->tintAmount(), 1);
    }
}

// A slideshow whose slides don't come keeps its screen out of the screen cache.
TEST_F(SlideshowElementTest, FailedSlidesKeepTheScreenOutOfTheCache)
{
    // Answers every slides request with a server error, whatever its category.
    t.http().on([](const HttpRequest& r) { return r.var("view") == "slides"; }, FakeAnswer::httpStatus(500));
    t.addElement(kAuto);
    t.settle(100);
    // The element stands on the home page, so that is the screen which gets marked.
    EXPECT_TRUE(t.home->bodyFailed);
}

} // namespace
