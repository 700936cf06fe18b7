/*
 * Checks the timing of the loading overlay: when it appears, when its problem row slides in, and
 * how long a removal takes to hide it. The tests drive showPreloader and removePreloader against a
 * clock moved by hand, so each delay can be tested one millisecond before and exactly at its end.
 * Two pending delays matter, the row's appearance and the final hide, and showing or removing the
 * preloader must cancel or keep the right one. A last test measures the row's layout on two device
 * profiles.
 */
#include "Startup/Messages.h"

#include "support/MessagingApp.h"

#include "display/InputEvents.h"
#include "display/Node.h"
#include "display/TextField.h"
#include "platform/DeviceProfile.h"

#include <gtest/gtest.h>

namespace {

struct PreloaderTest : ::testing::Test {
    MessagingApp t;
    Messages* messages = nullptr;
    double w = 0;

    void SetUp() override
    {
        // The show time is text and counts seconds: "8" puts the row at 8000 ms after the first
        // show.
        t.params(R"({"page_preloader_problems_showtime":"8","page_preloader_problems":"Ci vuole più del previsto",
                     "page_preloader_message_color":"#093167"})");
        w = t.stage->stageWidth();
        messages = &t.app->create<Messages>();
        int completed = 0;
        t.app->addListener(Messages::INIT_COMPLETED, [&](Event&) { ++completed; });
        messages->init();
        // Completion is announced from within init(), once, with no clock advance in between.
        EXPECT_EQ(completed, 1);
    }
    // Shown is judged by position: a part at x 0 is in view, at another x it is parked.
    bool rowShown() const { return messages->button->x() == 0; }
    bool shown() const { return messages->preloaderMc->x() == 0; }
    void tap(const std::shared_ptr<Node>& node)
    {
        const QPointF p = node->localToGlobal(QPointF(node->width() / 2, node->height() / 2));
        t.stage->touchBegin(1, p, t.clock.nowMs());
        t.stage->touchEnd(1, p, t.clock.nowMs());
    }
};

TEST_F(PreloaderTest, BuiltHidden)
{
    EXPECT_EQ(messages->preloaderMc->name(), "preloaderMc");
    EXPECT_EQ(messages->preloader->name(), "preloaderFgn");
    EXPECT_EQ(messages->button->name(), "preloaderBtn");
    EXPECT_FALSE(shown());
    EXPECT_FALSE(messages->preloaderShown());
}

TEST_F(PreloaderTest, ProblemRowAfterTheConfiguredSecondsAndNotRestartedByASecondShow)
{
    messages->showPreloader();
    EXPECT_TRUE(shown());
    // Showing also brings the preloader to the top, as the stage's last child.
    EXPECT_EQ(t.stage->childAt(t.stage->numChildren() - 1), messages->preloaderMc);
    t.clock.advance(5000);
    messages->showPreloader(); // already shown: the delay runs on from the first
    // 5000 + 2999 is 7999 ms after the first show, one short of the row's time. Had the second
    // show restarted the delay, the row would come only at 13000.
    t.clock.advance(2999);
    EXPECT_FALSE(rowShown());
    t.clock.advance(1);
    EXPECT_TRUE(rowShown());

    // Its button removes the preloader: the row at once, the rest 0.2 s later.
    tap(messages->button->child("CTA_button"));
    EXPECT_FALSE(rowShown());
    // The logical state drops at once, while the preloader itself stays at x 0 until the 200 ms
    // are over. The two answers differ during that gap.
    EXPECT_FALSE(messages->preloaderShown());
    t.clock.advance(199);
    EXPECT_TRUE(shown());
    t.clock.advance(1);
    EXPECT_FALSE(shown());
}

TEST_F(PreloaderTest, RemovalHidesAfterAFifthOfASecondAndASecondRemovalDoesNothing)
{
    messages->showPreloader();
    t.clock.advance(1000);
    messages->removePreloader();
    t.clock.advance(100);
    messages->removePreloader(); // does not push the hide further
    // 100 + 100 ms completes the 200 of the first removal. A restarted delay would end at 300 and
    // the preloader would still be up here.
    t.clock.advance(100);
    EXPECT_FALSE(shown());
    // Well past the 8000 ms at which the row would have come.
    t.clock.advance(10000);
    EXPECT_FALSE(rowShown()); // the row's appearance was cancelled
    messages->removePreloader();
    EXPECT_FALSE(shown());
}

TEST_F(PreloaderTest, ShownAgainWhileTheHideIsPendingStaysUp)
{
    messages->showPreloader();
    messages->removePreloader();
    t.clock.advance(100);
    messages->showPreloader(); // the next screen's preloader
    // The hide was due 100 ms after the second show. Still being up 1000 ms later shows that the
    // new show cancelled it.
    t.clock.advance(1000);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(messages->preloaderShown());
    // 1000 + 7000 ms after the second show the row is out, so the earlier removal cancelled only
    // the first show's row.
    t.clock.advance(7000);
    EXPECT_TRUE(rowShown());
}

TEST_F(PreloaderTest, UnreadableShowtimeFallsBack)
{
    // Set after init(), so the value has to be read when the preloader is shown. "soon" is no
    // number, and the default in seconds takes its place.
    t.params(R"({"page_preloader_problems_showtime":"soon"})");
    messages->showPreloader();
    t.clock.advance(Messages::DEFAULT_PROBLEMS_SHOWTIME * 1000 - 1);
    EXPECT_FALSE(rowShown());
    t.clock.advance(1);
    EXPECT_TRUE(rowShown());
}

TEST(PreloaderProblemRowTest, TextSitsCentredInItsBar)
{
    for (const char* device : {"android-phone", "ios-tablet"})
        for (const char* text : {"Tocca qui per chiudere",
                                 "Il caricamento sta impiegando più del previsto, molto più di quanto ci si "
                                 "aspetterebbe da una rete veloce. Tocca qui per chiudere."}) {
            SCOPED_TRACE(std::string(device) + ": " + text);
            FakePlatformOptions options;
            options.profile = *DeviceProfiles::byName(device);
            MessagingApp t(options);
            // The text is pasted into the JSON as it is, so it must hold no quotes or backslashes.
            const std::string params =
                std::string(R"({"page_preloader_problems_showtime":"1","page_preloader_problems":")") + text + "\"}";
            t.params(params.c_str());
            Messages& m = t.app->create<Messages>();
            m.init();
            m.showPreloader();
            // A show time of "1" makes the row due after exactly 1000 ms.
            t.clock.advance(1000);
            t.stage->prepareFrame();
            const auto message = std::dynamic_pointer_cast<TextField>(m.button->child("MessageTF"));
            const NodePtr bar = m.button->child("CTA_button");
            ASSERT_TRUE(message && bar);
            // Compares the vertical middles of two parts of the same row: a text at y 10 with
            // height 20 and a bar at y 0 with height 40 both have theirs at 20.
            EXPECT_NEAR(message->y() + message->height() / 2, bar->y() + bar->height() / 2, 1.0);
            EXPECT_NEAR(m.button->y() + m.button->height(), t.stage->stageHeight(), 0.5) << "on the bottom edge";
        }
}

} // namespace
