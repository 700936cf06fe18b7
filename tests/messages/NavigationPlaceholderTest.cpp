/*
 * Exercises a navigation object that enters the home screen, lays alerts over it and reports the
 * current screen name and level, together with the messages object that raises those alerts. The
 * fixture loads parameters and texts, hands the navigation to the app and then initialises the
 * messages. Time comes from a clock moved by hand, so a requested home screen is entered only once
 * a test advances it. That entry also raises the update prompt, so a test that wants none must
 * blank the store version first.
 */
#include "Startup/Conn.h"
#include "Startup/Messages.h"
#include "Startup/NavigationPlaceholder.h"

#include "support/MessagingApp.h"

#include "display/Node.h"
#include "display/TextField.h"

#include <gtest/gtest.h>

namespace {

struct NavigationPlaceholderTest : ::testing::Test {
    MessagingApp t;
    NavigationPlaceholder* nav = nullptr;
    Messages* messages = nullptr;

    void SetUp() override
    {
        // The first two texts feed the update alert: the version fills the [[[SRV_VERSION]]] mark
        // and the address is opened by the update option. The noconn_title text ends up in the
        // overlay built by Conn.
        t.params(R"({"alert_preset":"5","android_app_version":"4.2.0",
                     "google_play_app_url":"https://play.example/app",
                     "version_update_message":"<p>C'è la [[[SRV_VERSION]]]</p>",
                     "noconn_title":"Nessuna rete","noconn_message":"Riprova","noconn_image":""})");
        t.language(R"({"LATER":"Più tardi","UPDATE_NOW":"Aggiorna ora","UNDERSTOOD":"Ho capito"})");
        // The app takes the shared pointer; nav is only a borrowed pointer to the same object. The
        // downcast holds because the object adopted here was made as a NavigationPlaceholder.
        nav = &static_cast<NavigationPlaceholder&>(
            t.app->adopt<NavigationPort>(std::make_shared<NavigationPlaceholder>(*t.app)));
        messages = &t.app->create<Messages>();
        messages->init();
    }
    void tap(const NodePtr& node)
    {
        // Dividing by scaleX turns the width back into the node's own units, which localToGlobal
        // expects: a width of 200 at scale 2 gives a local x of 50.
        const QPointF p = node->localToGlobal(QPointF(node->width() / node->scaleX() / 2, 10));
        t.stage->touchBegin(1, p, t.clock.nowMs());
        t.stage->touchEnd(1, p, t.clock.nowMs());
    }
    QString text(const QString& path) const
    {
        auto tf = std::dynamic_pointer_cast<TextField>(nav->alertScreen()->find(path));
        return tf ? tf->text() : QStringLiteral("<none>");
    }
};

TEST_F(NavigationPlaceholderTest, MainScreenEntersOnTheNextPassThenAsksForTheUpdate)
{
    Conn& conn = t.app->create<Conn>();
    conn.init();
    int entered = 0;
    t.stage->addListener(Initialize::MAIN_SCREEN_ENTERED, [&](Event&) { ++entered; });
    ScreenArguments home;
    home.screen.set("name", "Home");
    nav->getScreen(home, true);
    EXPECT_FALSE(nav->mainLoaded());
    EXPECT_EQ(entered, 0);
    // Advancing by 0 moves no time but runs what is already due, which is how the deferred entry
    // happens here.
    t.clock.advance(0);
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(nav->mainLoaded());
    EXPECT_EQ(std::dynamic_pointer_cast<TextField>(conn.noConnMc->find("noConnContent.titleTF"))->text(),
              "Nessuna rete");
    // The overlay stays above the screens.
    EXPECT_EQ(t.stage->childIndex(conn.noConnMc.get()), t.stage->numChildren() - 1);

    // The store has 4.2.0: the update alert, shown anyway, with its two options.
    ASSERT_TRUE(nav->alertScreen());
    EXPECT_TRUE(messages->alertActive);
    // An open alert counts as one level above the home screen, which is level 0.
    EXPECT_EQ(nav->navLevel(), 1);
    EXPECT_EQ(text("contentContainer.titleTF"), Messages::UPDATE_TITLE);
    // The paragraph tags are gone and the mark is replaced: "<p>C'è la [[[SRV_VERSION]]]</p>"
    // reads "C'è la 4.2.0".
    EXPECT_EQ(text("contentContainer.messageTF"), "C'è la 4.2.0");
    EXPECT_EQ(text("contentContainer.option0.labelTF"), "Più tardi");
    EXPECT_EQ(text("contentContainer.option1.labelTF"), "Aggiorna ora");
    EXPECT_TRUE(nav->alertScreen()->find("contentContainer.closeBtn")); // cancelable

    int now = 0;
    // Choosing an option dispatches its id as an event on the stage, so the listener must be in
    // place before the tap.
    t.stage->addListener(AlertOptionIds::UpdateNow, [&](Event&) { ++now; });
    tap(nav->alertScreen()->find("contentContainer.option1"));
    EXPECT_EQ(now, 1);
    EXPECT_EQ(t.fakes.urls->opened(), QList<QUrl>{QUrl("https://play.example/app")});
    EXPECT_FALSE(nav->alertScreen());
    EXPECT_FALSE(messages->alertActive);
    EXPECT_EQ(nav->navLevel(), 0);
}

TEST_F(NavigationPlaceholderTest, CloseButtonAndBackLeaveTheAlert)
{
    ScreenArguments home;
    nav->getScreen(home, true);
    t.clock.advance(0);
    ASSERT_TRUE(nav->alertScreen()); // the update prompt
    tap(nav->alertScreen()->find("contentContainer.closeBtn"));
    EXPECT_FALSE(nav->alertScreen());
    EXPECT_FALSE(messages->alertActive);
    // Closing is not the same as accepting: the store address stays unopened.
    EXPECT_TRUE(t.fakes.urls->opened().isEmpty());

    // This preset offers a single option, labelled with the UNDERSTOOD text, and no close button.
    messages->showAlert("close", "Avviso", "<p>Testo</p>");
    ASSERT_TRUE(nav->alertScreen());
    EXPECT_FALSE(nav->alertScreen()->find("contentContainer.closeBtn")); // not cancelable
    EXPECT_EQ(text("contentContainer.option0.labelTF"), "Ho capito");
    EXPECT_FALSE(nav->alertScreen()->find("contentContainer.option1"));
    // Going back closes even an alert without a close button, and clears alertActive as the button
    // did.
    nav->oneScreenBack();
    EXPECT_FALSE(nav->alertScreen());
    EXPECT_FALSE(messages->alertActive);
}

TEST_F(NavigationPlaceholderTest, TheFactsTheServicesReadFollowTheScreens)
{
    // This must come before the home screen is entered, since the prompt is raised on that entry
    // and would lift the level to 1.
    t.params(R"({"android_app_version":""})"); // no update prompt
    ScreenArguments home;
    home.screen.set("name", "Home||Benvenuti");
    nav->getScreen(home, true);
    t.clock.advance(0);
    // The name is reported whole, with the "||" and what follows it.
    EXPECT_EQ(nav->currentScreen(), "Home||Benvenuti");
    EXPECT_EQ(nav->navLevel(), 0);
    messages->showAlert("close", "Avviso", "<p>Testo</p>");
    EXPECT_EQ(nav->currentScreen(), "Avviso");
    EXPECT_EQ(nav->navLevel(), 1);
    // A login's rebuild of the home leaves the alert behind.
    nav->backToMain(true, true);
    EXPECT_FALSE(nav->alertScreen());
    EXPECT_FALSE(messages->alertActive);
    EXPECT_EQ(nav->currentScreen(), "Home||Benvenuti");
    EXPECT_EQ(nav->navLevel(), 0);
}

TEST_F(NavigationPlaceholderTest, OtherScreensAreNotShown)
{
    ScreenArguments item;
    item.screen.set("targetView", "item");
    // Without the second argument the request is not for the main screen, so no main screen
    // appears and the level stays at 0.
    nav->getScreen(item);
    EXPECT_FALSE(nav->mainScreen());
    EXPECT_EQ(nav->navLevel(), 0);
}

} // namespace
