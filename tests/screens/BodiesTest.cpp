// The bodies of screens: the screen contents request, the page preloader while it
// loads, targets without a body yet, the flyer page, the alert page, the scrollers.
#include "support/ScreenApp.h"

#include "Startup/AlertContents.h"
#include "display/TextField.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own app, already past the main entry. The answer for "home" is registered
// before openHome because opening the main entry sends the request for it. Tests that count
// requests must allow for that one.
struct BodiesTest : ::testing::Test {
    ScreenApp t;
    void SetUp() override
    {
        t.answerScreen("home", R"([{"id": "1", "type": "1", "link_params": {"layout": "LinkRow"}}])");
        t.openHome();
    }
};

TEST_F(BodiesTest, HomeRequestCarriesTheContentVariables)
{
    // The size is asserted rather than expected because front() on an empty list would be
    // undefined.
    const auto requests = t.http().requestsToView("screen");
    ASSERT_EQ(requests.size(), 1u);
    const HttpRequest& r = requests.front();
    EXPECT_EQ(r.method, HttpRequest::Method::Get);
    EXPECT_EQ(r.url, QUrl("http://127.0.0.1:8123/index.php"));
    // The variables are compared as a whole, so an extra one fails the test just as a missing one
    // does.
    const FormVars expected = {{"appkey", t.app->config().APP_KEY}, {"option", "com_vennot"}, {"cache", "1"},
                               {"os", "Android"},   {"vs", "4.0.105"},     {"l", "1,3,4"},
                               {"u", "55"},         {"view", "screen"},    {"task", "home"}};
    EXPECT_EQ(r.vars, expected);
    EXPECT_EQ(t.screens->current()->elements.toArray().size(), 1) << "the answer's elements stay on the screen";

    // A screen asked for fresh, of a logged-out user: cache 0, no user id, the target id.
    t.defaults->userLogged = false;
    // Registered before getScreen, which is called here directly with the stage instead of through
    // t.open.
    t.answerScreen("20");
    t.screens->getScreen(ScreenApp::target("Offerte", "screen", "20"), t.stage.get(), false, true);
    t.settle();
    // The request log keeps growing and the home request is still at its front, so the newest
    // request is taken from the back.
    const HttpRequest fresh = t.http().requestsToView("screen").back();
    EXPECT_EQ(fresh.var("cache"), "0");
    EXPECT_FALSE(fresh.hasVar("u"));
    EXPECT_FALSE(fresh.hasVar("task"));
    EXPECT_EQ(fresh.var("id"), "20");
}

TEST_F(BodiesTest, SlowAnswerKeepsThePreloaderWithItsProblemRowUntilItComes)
{
    // The answer comes 12000 late. The three waits below add up to 1000, 9000 and 12500, so the
    // first two rounds of checks run while the request is pending and the last one after the
    // answer.
    t.answerScreen("20", R"([{"id": "7", "type": "2"}])", 12000);
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    t.settle(1000);
    const ScreenPtr s = t.screens->current();
    ASSERT_TRUE(s);
    EXPECT_TRUE(t.messages->preloaderShown());
    // A negative x means the row is still parked left of the stage; once it is shown, x is 0.
    EXPECT_LT(t.messages->button->x(), 0);
    t.settle(8000);
    EXPECT_EQ(t.messages->button->x(), 0) << "the problem row after page_preloader_problems_showtime";
    EXPECT_TRUE(t.messages->preloaderShown());
    t.settle(3500);
    EXPECT_FALSE(t.messages->preloaderShown());
    EXPECT_EQ(s->elements.toArray().size(), 1);
}

TEST_F(BodiesTest, UnusableAnswerLeavesThePreloaderForTheUserToClose)
{
    t.params(R"({"app_debug": "all"})");
    // The rule matches on the id variable alone. The home request carries a task and no id, so it
    // is not caught by it.
    t.http().on([](const HttpRequest& r) { return r.var("id") == "20"; }, FakeAnswer::text("<html>oops</html>"));
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    t.settle(1000);
    EXPECT_TRUE(t.messages->preloaderShown());
    // An unusable answer leaves the JSON value false in elements, which is not the same as an
    // empty array. Code that reads elements must tell the two apart.
    EXPECT_EQ(t.screens->current()->elements, QJsonValue(false));
    EXPECT_TRUE(t.fakes.toasts->texts().join("\n").contains("no usable answer"));
    // The preloader does not go by itself here: the button in the problem row closes it, and the
    // short wait lets that finish.
    t.tap(t.messages->button->child("CTA_button"));
    t.settle(300);
    EXPECT_FALSE(t.messages->preloaderShown());
}

// A body whose answer fails (an HTTP error, a broken body, no connection) shows the
// preloader's problem row at once, can be left, and is asked for again on the next
// visit instead of coming back empty from the screen cache.
TEST_F(BodiesTest, AFailedBodyShowsItsProblemRowAtOnceAndIsAskedForAgain)
{
    // Each view has its own shape of good answer: elements, lists of items, or contents. The good
    // one is served on the second visit, after the failure has been used up.
    struct Case {
        const char* view;
        const char* good;
        FakeAnswer failure;
    };
    const Case cases[] = {
        {"screen", R"({"elements": [{"id": "7", "type": "2"}]})", FakeAnswer::httpStatus(500)},
        {"itemlist", R"({"items": [], "categories": [], "children": []})", FakeAnswer::text("{\"items\": [")},
        {"item", R"({"contents": {"id": "3", "content_params": {"title": "Pasta"}}})",
         FakeAnswer::failure("connection closed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        // Counts all requests for the view since the app started. For "screen" the home request is
        // already in the log, so before is 1 and the two visits bring the count to 3. That is why
        // the check below uses the difference.
        const auto asks = [&] { return int(t.http().requestsToView(c.view).size()); };
        const int before = asks();
        // The lasting good answer is registered first and the one-time failure after it. The first
        // request must meet the failure and the next one fall through to the good answer.
        t.http().onView(c.view, FakeAnswer::json(QByteArray(c.good)).late(20));
        t.http().onView(c.view, c.failure.late(20).once());
        t.open(ScreenApp::target("Offerte", c.view, "20"));
        t.settle(1000);
        const ScreenPtr failed = t.screens->current();
        // The pointer is tested before bodyFailed is read, and the assertion stops the test here
        // because the following lines rely on a failed screen.
        ASSERT_TRUE(failed && failed->bodyFailed);
        EXPECT_TRUE(t.messages->preloaderShown());
        // In the slow-answer test the row is still off the stage after the same wait of 1000, so
        // finding it at 0 here shows that the failure brought it in, not the delay.
        EXPECT_EQ(t.messages->button->x(), 0) << "the problem row, long before the slow-load delay";
        EXPECT_TRUE(t.screens->settled()) << "a failure is where the screen rests";

        t.backKey();
        t.settle();
        // The second visit must start from the main entry. If the back key had not left the failed
        // screen, the request count below would prove nothing.
        ASSERT_EQ(t.router->navLevel, 0);
        EXPECT_FALSE(t.messages->preloaderShown());

        t.open(ScreenApp::target("Offerte", c.view, "20"));
        t.settle(2000);
        const ScreenPtr again = t.screens->current();
        EXPECT_EQ(asks() - before, 2) << "asked again, not taken from the cache";
        EXPECT_NE(again, failed);
        EXPECT_FALSE(again->isCached || again->bodyFailed);
        EXPECT_FALSE(t.messages->preloaderShown());
        // Goes back to level 0 so that the next case starts where this one did.
        t.backKey();
        t.settle();
    }
}

TEST_F(BodiesTest, TargetsWithoutABodyYetEnterEmptyAndTheirPreloaderGoes)
{
    t.params(R"({"app_debug": "all", "barcode_preset": "1"})");
    struct Case {
        const char* view;
        const char* systemCall;
    };
    for (const Case& c : std::vector<Case>{{"zoom", ""},
                                           {"system", "favorites"}, {"system", "barcode"},
                                           {"somethingelse", ""}}) {
        SCOPED_TRACE(std::string(c.view) + " " + c.systemCall);
        ScreenArguments args = ScreenApp::target(QString("Vista ") + c.view, c.view, "5");
        // The key is set only when the string has a first character, so cases without a system
        // call leave it out of the record altogether.
        if (*c.systemCall)
            args.screen.set("systemCall", c.systemCall);
        t.open(args);
        t.settle();
        ASSERT_EQ(t.router->navLevel, 1);
        // The target's record reaches the screen even when there is no body to fill it.
        EXPECT_EQ(t.screens->current()->datas.str("name"), QString("Vista ") + c.view);
        EXPECT_FALSE(t.messages->preloaderShown());
        t.backKey();
        t.settle();
        ASSERT_EQ(t.router->navLevel, 0);
    }
    // The texts of the toasts pile up over the loop, so they are joined and searched once at the
    // end. Only the unknown view's message is checked.
    EXPECT_TRUE(t.fakes.toasts->texts().join("\n").contains("no body for the target view \"somethingelse\""));
}

TEST_F(BodiesTest, FlyerPageGoesOnTheScreensOwnRecord)
{
    // The id contains a space on purpose: "12 a" has to appear as "12%20a" in the page address
    // below.
    ScreenArguments flyer = ScreenApp::target("Volantino", "item", "12 a");
    flyer.preset_override.set("item_view", "flyer");
    t.open(flyer);
    t.settle();
    const ScreenPtr s = t.screens->current();
    // The screen replaces targetViewId with the full address. Were that written into the caller's
    // record, opening the same arguments again would start from an address instead of an id.
    EXPECT_EQ(flyer.screen.str("targetViewId"), "12 a") << "the caller's record keeps the flyer id";
    EXPECT_FALSE(s->datas.sameAs(flyer.screen));
    EXPECT_EQ(s->datas.str("targetViewId"),
              "http://127.0.0.1:8123/index.php?option=com_vennot&view=flyer&id=12%20a&template=vennot");
}

// The parameters and language texts must be in place before openHome, since the prompt is built
// while the main entry opens. The server's version is 4.2.0, while the app reports 4.0.105 in its
// requests. Each test therefore starts on the alert, one level above the main entry.
struct AlertTest : ::testing::Test {
    ScreenApp t;
    void SetUp() override
    {
        t.params(R"({"android_app_version": "4.2.0", "google_play_app_url": "https://play.example/app",
                     "version_update_message": "<p>C'è la [[[SRV_VERSION]]]</p>"})");
        t.conf->Language = Record(ScreenApp::json(R"({"LATER": "Più tardi", "UPDATE_NOW": "Aggiorna ora",
                                                      "UNDERSTOOD": "Ho capito"})"));
        t.answerScreen("home");
        t.openHome(); // the update prompt comes with the main entry
    }
    // Gives null when the current screen is not an alert, so tests use it both to check that one
    // is showing and to check that it has gone.
    ScreenPtr alert() const
    {
        const ScreenPtr s = t.screens->current();
        return s && s->actionVar == "isAlert" ? s : nullptr;
    }
    QString text(const QString& path) const
    {
        auto tf = std::dynamic_pointer_cast<TextField>(alert()->contentContainer->find(path));
        return tf ? tf->text() : QStringLiteral("<none>");
    }
};

TEST_F(AlertTest, UpdatePromptOnTheMainEntryAnswersByOptionId)
{
    ASSERT_TRUE(alert());
    EXPECT_TRUE(t.messages->alertActive);
    EXPECT_EQ(t.router->navLevel, 1);
    EXPECT_FALSE(t.messages->preloaderShown()) << "an alert shows its page at once";
    EXPECT_EQ(text("alert_item.TitleTF"), Messages::UPDATE_TITLE);
    // The paragraph tags are gone and the placeholder is filled in: "<p>C'è la
    // [[[SRV_VERSION]]]</p>" becomes "C'è la 4.2.0".
    EXPECT_EQ(text("alert_item.messageTF"), "C'è la 4.2.0");
    // Labels are shown in capitals, accented letters included: "Più tardi" becomes "PIÙ TARDI".
    EXPECT_EQ(text("alert_item.alert_option_0.labelTF"), "PIÙ TARDI");
    EXPECT_EQ(text("alert_item.alert_option_1.labelTF"), "AGGIORNA ORA");
    EXPECT_FALSE(alert()->contentContainer->find("alert_item.alert_option_2"));

    int now = 0;
    // The option's id is itself the event type sent on the stage, so a listener needs no index or
    // label to know which option was chosen.
    t.stage->addListener(AlertOptionIds::UpdateNow, [&](Event&) { ++now; });
    // Kept because alert() no longer finds this screen once it has been left, and its visibility
    // is checked at the end.
    const ScreenPtr shown = alert();
    t.tap(shown->contentContainer->find("alert_item.alert_option_1"));
    EXPECT_EQ(now, 1);
    EXPECT_EQ(t.fakes.urls->opened(), QList<QUrl>{QUrl("https://play.example/app")});
    // The flag drops with the tap itself, before any waiting, while the navigation level is
    // checked only after the screens have settled.
    EXPECT_FALSE(t.messages->alertActive);
    t.settle();
    EXPECT_EQ(t.router->navLevel, 0);
    EXPECT_FALSE(shown->visible());
}

TEST_F(AlertTest, OptionAndBackKeyLeaveTheAlert)
{
    ASSERT_TRUE(alert());
    t.backKey(); // the update alert can be cancelled
    t.settle();
    EXPECT_FALSE(alert());
    EXPECT_FALSE(t.messages->alertActive);
    // Leaving by the back key does not count as choosing the update option, so the store page is
    // not opened.
    EXPECT_TRUE(t.fakes.urls->opened().isEmpty());

    // This kind of alert has a single option, labelled from UNDERSTOOD, and it works without the
    // update parameters' message.
    t.messages->showAlert("close", "Avviso", "<p>Testo</p>");
    t.settle();
    ASSERT_TRUE(alert());
    EXPECT_EQ(text("alert_item.alert_option_0.labelTF"), "HO CAPITO");
    EXPECT_FALSE(alert()->contentContainer->find("alert_item.alert_option_1"));
    t.tap(alert()->contentContainer->find("alert_item.alert_option_0"));
    t.settle();
    EXPECT_FALSE(alert());
    EXPECT_FALSE(t.messages->alertActive);
}

// The page scrollers the screens ask for: each setup is recorded, and the app's own
// factory makes the scroller.
struct ScrollerTest : BodiesTest {
    // Filled in step with made: the entry at an index here is the setup from which the scroller at
    // the same index was built.
    std::vector<ScrollerSetup> setups;
    std::vector<std::shared_ptr<ScrollController>> made;
    std::shared_ptr<ScrollBarStyle> bars = std::make_shared<ScrollBarStyle>();
    void SetUp() override
    {
        // The base fixture opens the home screen first, so the recording factory sees only the
        // scrollers asked for after that.
        BodiesTest::SetUp();
        auto real = kineticScrollerFactory(t.app->scheduler(), bars);
        // The real factory is a local variable, so it is captured by value to outlive SetUp.
        t.screens->setScrollerFactory([this, real](const ScrollerSetup& s) {
            setups.push_back(s);
            made.push_back(real(s));
            return made.back();
        });
    }
    // A body of that many base units, then "createScroller".
    void fill(const ScreenPtr& s, double w, double h)
    {
        // Boxes are added, not replaced, and they lie over each other rather than stacking. The
        // content is as large as its largest box, so a later call matters only if its box is
        // bigger.
        s->contentContainer->addChild(ScreenApp::box(w, h));
        s->dispatch(Screens::CreateScroller);
    }
};

TEST_F(ScrollerTest, VerticalScrollerOnlyForContentTallerThanTheArea)
{
    t.answerScreen("20");
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    t.settle();
    const ScreenPtr s = t.screens->current();
    EXPECT_TRUE(setups.empty()) << "the empty body fits";
    int created = 0;
    s->addListener(Screens::ScrollerCreated, [&](Event&) { ++created; });
    // The stage and header heights are in stage pixels and fill takes base units, hence the
    // division. With a stage of 800, headers of 100 and a scale of 2, the area would be 350 units.
    const double area = (t.stg->stageH - s->fixedHeadersH) / t.stg->stageScale;
    fill(s, t.stg->baseW, area);
    EXPECT_TRUE(setups.empty()) << "exactly the area: no scroller";
    // One unit more than the area is enough, which fixes the limit as strictly taller.
    fill(s, t.stg->baseW, area + 1);
    ASSERT_EQ(setups.size(), 1u);
    EXPECT_EQ(created, 1);
    const ScrollerSetup& v = setups.front();
    EXPECT_EQ(v.kind, ScrollerSetup::Kind::Vertical);
    EXPECT_EQ(v.content, s->contentContainer);
    EXPECT_EQ(v.container, s->gestureContainer);
    // The viewport stays in stage pixels, unlike the content. The scale ratio in the setup links
    // the two.
    EXPECT_EQ(v.viewport, QRectF(0, 0, t.stg->stageW, t.stg->stageH - s->fixedHeadersH));
    EXPECT_DOUBLE_EQ(v.scaleRatio, t.stg->stageScale);
    ASSERT_TRUE(v.bars);
    EXPECT_EQ(s->scroller, made.front());
    // The reference stays valid when made grows, because the vector holds shared pointers and the
    // scroller itself does not move.
    const ScrollController& sc = *made.front();
    EXPECT_TRUE(sc.verticalScrollingEnabled);
    EXPECT_FALSE(sc.horizontalScrollingEnabled);
    EXPECT_FALSE(sc.pagingEnabled);
    EXPECT_EQ(sc.containerViewport(), v.viewport);
    EXPECT_EQ(bars->thickness, 4) << "the configuration's bars, shared by every scroller";

    s->contentContainer->addChild(ScreenApp::box(t.stg->baseW, 2000));
    s->dispatch(Screens::CreateScroller);
    EXPECT_EQ(setups.size(), 1u) << "a second call measures the content again";
    // Exactly 2000, not the sum of the three boxes, since they overlap.
    EXPECT_EQ(sc.contentRect()->height(), 2000);

    // Back from the cache: scrolled to the top, no request.
    made.front()->scrollTo({0, 500});
    // Counted before leaving, so that a request made on the way back in would show.
    const auto requests = t.http().requestsToView("screen").size();
    t.backKey();
    t.settle();
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    t.settle();
    EXPECT_EQ(sc.scrollPosition(), QPointF(0, 0));
    EXPECT_EQ(t.http().requestsToView("screen").size(), requests);
    EXPECT_FALSE(t.messages->preloaderShown());
}

TEST_F(ScrollerTest, AScreenThatAsksForItIsScrolledToTheTopWhenCovered)
{
    t.answerScreen("20");
    t.answerScreen("21");
    for (const char* scrollTop : {"0", "1"}) {
        SCOPED_TRACE(scrollTop);
        ScreenArguments args = ScreenApp::target("Offerte", "screen", "20");
        args.preset_override.set("scrollTop", scrollTop);
        // Both passes open the same target. Without this the second could be handed the cached
        // screen, with the content and scroller of the first.
        args.preset_override.set("recreate_screen", "1");
        t.open(args);
        t.settle();
        const ScreenPtr s = t.screens->current();
        fill(s, t.stg->baseW, 5000);
        ASSERT_TRUE(s->scroller);
        s->scroller->scrollTo({0, 300});
        // Covers the first screen without leaving it; s still refers to the covered one, whose
        // position is read next.
        t.open(ScreenApp::target("Negozi", "screen", "21"));
        t.settle();
        EXPECT_EQ(s->scroller->scrollPosition().y(), QString(scrollTop) == "1" ? 0 : 300);
        // Two screens are open by now, so this returns past both before the next pass.
        t.router->backToMain();
        t.settle();
    }
}

TEST_F(ScrollerTest, HorizontalPagesOnlyWhenWiderThanTheStage)
{
    t.answerScreen("20");
    ScreenArguments args = ScreenApp::target("Pagine", "screen", "20");
    args.preset_override.set("page_scroller", "horizontal");
    t.open(args);
    t.settle();
    const ScreenPtr s = t.screens->current();
    // Exactly as wide as the stage, and low enough to fit, so neither direction needs a scroller.
    fill(s, t.stg->baseW, 100);
    EXPECT_TRUE(setups.empty());
    fill(s, 3 * t.stg->baseW, 100);
    ASSERT_EQ(setups.size(), 1u);
    EXPECT_EQ(setups.front().kind, ScrollerSetup::Kind::Horizontal);
    // Pages are set up without bars, while the vertical scroller in the test above gets them.
    EXPECT_FALSE(setups.front().bars);
    EXPECT_TRUE(made.front()->pagingEnabled);
    EXPECT_FALSE(made.front()->verticalScrollingEnabled);
    EXPECT_FALSE(made.front()->displayHorizontalScrollbar);

    // A "horizontal" page that is only taller than its area scrolls vertically.
    ScreenArguments tall = ScreenApp::target("Lunga", "screen", "21");
    tall.preset_override.set("page_scroller", "horizontal");
    t.answerScreen("21");
    t.open(tall);
    t.settle();
    const ScreenPtr s2 = t.screens->current();
    // A screen that already has a scroller only measures its content again, so this must be a
    // different screen for the second setup to be recorded.
    ASSERT_NE(s2, s);
    fill(s2, t.stg->baseW, 5000);
    ASSERT_EQ(setups.size(), 2u);
    EXPECT_EQ(setups.back().kind, ScrollerSetup::Kind::Vertical);
    EXPECT_TRUE(s2->scroller);

    // A slideshow's own pager.
    auto show = Node::create("slideshowRow");
    // Built by hand with the same two nested containers a screen has: the gesture container around
    // the content container.
    auto gesture = show->addChild(Node::create("gestureContainer"));
    auto content = gesture->addChild(Node::create("contentContainer"));
    content->addChild(ScreenApp::box(300, 100));
    // Content of 300 in an area of 300 is a single page, so no pager is made. The box of 600 below
    // gives two pages.
    EXPECT_FALSE(t.screens->createHSlideScroller(show, 300, 100));
    content->addChild(ScreenApp::box(600, 100));
    const auto pager = t.screens->createHSlideScroller(show, 300, 100);
    ASSERT_TRUE(pager);
    // The slideshow's pager comes from the same factory as the screens' scrollers, so its setup is
    // recorded too.
    EXPECT_EQ(setups.back().kind, ScrollerSetup::Kind::Slideshow);
    EXPECT_EQ(pager->containerViewport(), QRectF(0, 0, 300, 100));
    EXPECT_TRUE(pager->pagingEnabled);
}

// The app's own scroller on a real screen: a finger scrolls the long page, and the
// screens are not settled until it has come to rest.
TEST_F(BodiesTest, ALongPageScrollsByFingerGlidesAndSpringsBackAtItsTop)
{
    // This test uses the plain fixture, so the factory is the one the app installs itself, not the
    // recording one.
    t.answerScreen("20");
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    t.settle();
    const ScreenPtr s = t.screens->current();
    s->contentContainer->addChild(ScreenApp::box(t.stg->baseW, 4000));
    s->dispatch(Screens::CreateScroller);
    ASSERT_TRUE(s->scroller);
    // Ten moves, 16 ms apart, make a drag of 160 ms. From 0.8 to 0.4 of the height, each move
    // covers 0.04 of it. The clock is advanced by hand before each move so that the touches carry
    // distinct times, and the finger lifts at the time and place of the last move.
    const auto swipe = [&](double fromY, double toY) {
        const QPointF from(t.stg->stageW / 2, fromY);
        t.stage->touchBegin(1, from, t.clock.nowMs());
        for (int i = 1; i <= 10; ++i) {
            t.clock.advance(16);
            t.stage->touchMove(1, QPointF(from.x(), fromY + (toY - fromY) * i / 10), t.clock.nowMs());
        }
        t.stage->touchEnd(1, QPointF(from.x(), toY), t.clock.nowMs());
    };
    const double h = t.stg->stageH;
    // The finger moves up, so the page scrolls down and its position grows.
    swipe(h * 0.8, h * 0.4);
    // Read right after the release and before any waiting, so that later movement can only be the
    // glide.
    const double released = s->scroller->scrollPosition().y();
    EXPECT_GT(released, 0);
    EXPECT_FALSE(t.screens->settled()) << "gliding";
    t.settle(3000);
    EXPECT_TRUE(t.screens->settled());
    EXPECT_GT(s->scroller->scrollPosition().y(), released) << "glided on after the release";

    // Each of these drags covers 0.6 of the height downwards, against 0.4 upwards before. The
    // second follows without a wait, so the page is pulled on before it has come to rest.
    swipe(h * 0.3, h * 0.9);
    swipe(h * 0.3, h * 0.9);
    t.settle(3000);
    EXPECT_EQ(s->scroller->scrollPosition().y(), 0) << "pulled past the top, it springs back";
}

} // namespace
