/*
 * Drives the message service against fake toasts, system dialogs, addresses and HTTP, and checks
 * what reaches each of them. An alert goes out either as a screen request, whose contents the
 * tests read back from JSON and hand to chooseOption, or as a system dialog answered through its
 * fake. In both cases alertActive is set while the alert is up and blocks the next one, so a test
 * must answer an alert or reset the flag before it shows another. The consent and update prompts
 * are built on the same path.
 */
#include "Startup/Messages.h"

#include "Startup/Datas.h"

#include "support/MessagingApp.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct MessagesTest : ::testing::Test {
    MessagingApp t;
    // Not owned here: the app creates the service, and one test points this at a newer instance.
    Messages* messages = nullptr;

    void SetUp() override
    {
        // With alert_useSystemDialog at "0" alerts become screen requests; tests of the dialog
        // switch it to "1". Both store versions equal the installed 4.0.105, so no update is due
        // until a test changes them.
        t.params(R"({"alert_preset":"5","alert_useSystemDialog":"0","gdpr_decline":"No","gdpr_accept":"Sì",
                     "gdpr_url_text":"Privacy","gdpr_url":"https://example.org/privacy",
                     "gdpr_title":"Privacy?","gdpr_message":"<p>Ci aiuti?</p>",
                     "gdpr_title_expired":"Scaduto","gdpr_message_expired":"<p>Rinnova</p>",
                     "google_play_app_url":"https://play.example/app","app_store_app_url":"https://apps.example/app",
                     "android_app_version":"4.0.105","ios_app_version":"4.0.105",
                     "version_update_message":"[[[SRV_VERSION]]] > [[[APP_VERSION]]]"})");
        t.language(R"({"UNDERSTOOD":"Ho capito","CANCEL":"Annulla","OK":"OK","OPEN":"Apri",
                       "LATER":"Più tardi","UPDATE_NOW":"Aggiorna"})");
        // Without the main screen an alert is dropped even when forced, as the gating table shows.
        t.navigation().isMainLoaded = true;
        messages = &t.app->create<Messages>();
    }

    // The alert shown by the last screen request, as the alert page reads it.
    AlertContents lastAlert() const
    {
        // The cast lets this const helper call navigation(); it only reads the list. With no
        // request yet, the result is an empty AlertContents.
        const auto& screens = const_cast<MessagingApp&>(t).navigation().screens;
        return screens.empty() ? AlertContents{}
                               : AlertContents::fromJson(screens.back().args.screen.record("staticContents").json());
    }
    // Counts each screen request, not just alerts, since the last clear of the list.
    int alertScreens() { return static_cast<int>(t.navigation().screens.size()); }
};

TEST_F(MessagesTest, GatingTable)
{
    struct Case {
        const char* name;
        bool messagesOn;
        bool mainLoaded;
        bool alertUp;
        std::function<void(Messages&)> act;
        int toasts;
        int alerts;
    };
    // Forcing overrides the messages switch but neither of the other two conditions: with no main
    // screen or another alert up, a forced alert is still dropped. A debug text ignores the switch
    // and depends on its channel.
    const Case cases[] = {
        {"toast", true, true, false, [](Messages& m) { m.showToast("a", 2); }, 1, 0},
        {"toast, messages off", false, true, false, [](Messages& m) { m.showToast("a", 2); }, 0, 0},
        {"toast, messages off, forced", false, true, false, [](Messages& m) { m.showToast("a", 2, true); }, 1, 0},
        {"debug of the channel, messages off", false, true, false,
         [](Messages& m) { m.debug("scanner", "d"); }, 1, 0},
        {"debug of another channel", true, true, false, [](Messages& m) { m.debug("webview", "d"); }, 0, 0},
        {"alert", true, true, false, [](Messages& m) { m.showAlert("close", "T", "M"); }, 0, 1},
        {"alert, messages off", false, true, false, [](Messages& m) { m.showAlert("close", "T", "M"); }, 0, 0},
        {"alert, messages off, forced", false, true, false,
         [](Messages& m) { m.showAlert("close", "T", "M", false, true); }, 0, 1},
        {"alert before the main screen", true, false, false,
         [](Messages& m) { m.showAlert("close", "T", "M", false, true); }, 0, 0},
        {"alert while one is up", true, true, true,
         [](Messages& m) { m.showAlert("close", "T", "M", false, true); }, 0, 0},
    };
    // Only the "scanner" channel is on, so the debug text sent to "webview" must give no toast.
    t.params(R"({"app_debug":"scanner"})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.fakes.toasts->clear();
        t.navigation().screens.clear();
        t.defaults->messageEnabled = c.messagesOn;
        t.navigation().isMainLoaded = c.mainLoaded;
        // Also clears what the previous case left: an alert shown there would block this one.
        messages->alertActive = c.alertUp;
        c.act(*messages);
        EXPECT_EQ(t.fakes.toasts->toasts().size(), c.toasts);
        EXPECT_EQ(alertScreens(), c.alerts);
        // A dropped alert must leave the flag as it was. If it were set with nothing on screen, no
        // option could be chosen to clear it and later alerts would be blocked.
        EXPECT_EQ(messages->alertActive, c.alertUp || c.alerts == 1);
    }
}

TEST_F(MessagesTest, DebugChannelsAndInitializeHook)
{
    t.params(R"({"app_debug":"all"})");
    messages->debug("notifications", "n", 5);
    t.app->debug("webview", "w"); // the app's debug channel ends in the toasts too
    ASSERT_EQ(t.fakes.toasts->texts(), (QStringList{"n", "w"}));
    EXPECT_EQ(t.fakes.toasts->toasts()[0].duration, 5);
    t.params(R"({"app_debug":""})");
    // The channel and the setting are both empty here and so equal, but that must not count as a
    // match; the total stays at 2.
    messages->debug("", "empty channel never matches");
    EXPECT_EQ(t.fakes.toasts->toasts().size(), 2);
}

TEST_F(MessagesTest, AlertScreenRequest)
{
    messages->showAlert("navigate", "Vai", "<p>Apri?</p>", true, false, "https://shop.example/x");
    ASSERT_EQ(alertScreens(), 1);
    const auto& call = t.navigation().screens.back();
    // An alert lies over the current screen instead of becoming the main one, and is built anew
    // for each request.
    EXPECT_FALSE(call.isMain);
    EXPECT_TRUE(call.recreate);
    EXPECT_EQ(call.actionVar, "isAlert");
    EXPECT_EQ(call.args.screen.str("name"), "Vai");
    // Taken from the alert_preset parameter set in SetUp.
    EXPECT_EQ(call.args.screen.str("preset"), "5");
    EXPECT_EQ(call.args.screen.str("targetView"), "alert");
    EXPECT_EQ(call.args.screen.str("targetViewId"), "0");
    const AlertContents a = lastAlert();
    EXPECT_TRUE(a.cancelable);
    EXPECT_EQ(a.externalUrl, "https://shop.example/x");
    EXPECT_EQ(a.options.size(), 2);
}

// Both options of "exit" carry the same label: only the id tells them apart.
TEST_F(MessagesTest, OptionsActByIdNotByLabel)
{
    t.language(R"({"CANCEL":"OK","OK":"OK"})");
    QStringList heard;
    // The listener copies id because the loop variable is gone when the event comes; heard
    // outlives the events and is taken by reference.
    for (const QString& id : {AlertOptionIds::ExitCancel, AlertOptionIds::ExitConfirm})
        t.stage->addListener(id, [&heard, id](Event&) { heard << id; });
    // Stays at zero if no event is sent under the label text.
    int labelEvents = 0;
    t.stage->addListener("OK", [&](Event&) { ++labelEvents; });

    messages->showAlert("exit", "Esci", "Vuoi uscire?");
    messages->chooseOption(lastAlert(), 0);
    EXPECT_EQ(heard, QStringList{AlertOptionIds::ExitCancel});
    EXPECT_FALSE(messages->alertActive);
    // Choosing an option also leaves the alert screen, once.
    EXPECT_EQ(t.navigation().exitCurrentScreens, 1);

    // This second alert gets through only because the first choice cleared alertActive.
    messages->showAlert("exit", "Esci", "Vuoi uscire?");
    messages->chooseOption(lastAlert(), 1);
    EXPECT_EQ(heard, (QStringList{AlertOptionIds::ExitCancel, AlertOptionIds::ExitConfirm}));
    EXPECT_EQ(labelEvents, 0);
}

TEST_F(MessagesTest, OptionEffects)
{
    messages->showAlert("navigate", "Vai", "M", false, false, "https://shop.example/x");
    messages->chooseOption(lastAlert(), 0);
    EXPECT_TRUE(t.fakes.urls->opened().isEmpty());
    messages->showAlert("navigate", "Vai", "M", false, false, "https://shop.example/x");
    messages->chooseOption(lastAlert(), 1);
    EXPECT_EQ(t.fakes.urls->opened(), QList<QUrl>{QUrl("https://shop.example/x")});

    // An address that is not a web page is not offered: the alert keeps its cancel alone.
    t.fakes.urls->clear();
    messages->showAlert("navigate", "Vai", "M", false, false, "javascript:alert(1)");
    EXPECT_EQ(lastAlert().options.size(), 1);
    // Index 1 is past the single option left. The choice is ignored: nothing opens and the alert
    // stays up.
    messages->chooseOption(lastAlert(), 1);
    EXPECT_TRUE(messages->alertActive) << "there is no open option";
    messages->chooseOption(lastAlert(), 0);
    EXPECT_TRUE(t.fakes.urls->opened().isEmpty());
    EXPECT_FALSE(messages->alertActive);

    // The privacy page opens and the consent alert stays up.
    t.fakes.urls->clear();
    messages->showAlert("gdpr", "Privacy", "M", false, true);
    // Option 2 is the privacy link; 0 declines and 1 accepts.
    messages->chooseOption(lastAlert(), 2);
    EXPECT_EQ(t.fakes.urls->opened(), QList<QUrl>{QUrl("https://example.org/privacy")});
    EXPECT_TRUE(messages->alertActive);
    // The three are the navigate alerts closed above. The privacy option adds none, and so the
    // consent question can still be answered.
    EXPECT_EQ(t.navigation().exitCurrentScreens, 3);
    messages->chooseOption(lastAlert(), 1);
    EXPECT_FALSE(messages->alertActive);
}

// Consent goes with the gdpr options, by the alert page and by the system dialog.
TEST_F(MessagesTest, ConsentSentByTheGdprOptions)
{
    t.app->create<Datas>();
    // Collects the consent answers in the order they were sent, skipping requests for other views.
    const auto consents = [&] {
        QStringList out;
        for (const auto& r : t.fakes.http->requests())
            if (r.var("view") == "gdpr")
                out << r.var("action");
        return out;
    };
    messages->showAlert("gdpr", "Privacy", "M", false, true);
    messages->chooseOption(lastAlert(), 2); // privacy page only
    // Answers the same alert as the line before, which the privacy option left open.
    messages->chooseOption(lastAlert(), 0);
    messages->showAlert("gdpr", "Privacy", "M", false, true);
    messages->chooseOption(lastAlert(), 1);
    t.params(R"({"alert_useSystemDialog":"1"})");
    messages->showAlert("gdpr", "Privacy", "M", false, true);
    t.fakes.alerts->choose(1); // offered second: option 0
    // Four choices but three answers: opening the privacy page sends none.
    EXPECT_EQ(consents(), (QStringList{"declined", "accepted", "declined"}));
}

TEST_F(MessagesTest, SystemDialogOffersOptionOneThenZero)
{
    t.params(R"({"alert_useSystemDialog":"1"})");
    int understood = 0, accepted = 0;
    t.stage->addListener(AlertOptionIds::CloseUnderstood, [&](Event&) { ++understood; });
    t.stage->addListener(AlertOptionIds::GdprAccept, [&](Event&) { ++accepted; });

    messages->showAlert("close", "Titolo", "<p>Testo <b>forte</b></p>");
    ASSERT_EQ(t.fakes.alerts->shown().size(), 1);
    // The system dialog gets plain text, so the tags are stripped first.
    EXPECT_EQ(t.fakes.alerts->shown()[0].message, "Testo forte");
    EXPECT_EQ(t.fakes.alerts->shown()[0].options, QStringList{"Ho capito"});
    EXPECT_EQ(alertScreens(), 0);
    // The dialog blocks further alerts just as an alert screen does, though no screen was
    // requested.
    messages->showAlert("close", "Altro", "dropped while the dialog is up");
    EXPECT_EQ(t.fakes.alerts->shown().size(), 1);
    t.fakes.alerts->choose(0);
    EXPECT_FALSE(messages->alertActive);
    EXPECT_EQ(understood, 1);

    messages->showAlert("gdpr", "Privacy", "M", false, true);
    // Accept is offered before decline, and the privacy link is left out. Position 0 in the dialog
    // is thus option 1, and position 1 is option 0.
    EXPECT_EQ(t.fakes.alerts->shown()[1].options, (QStringList{"Sì", "No"}));
    t.fakes.alerts->choose(0); // the first offered is option 1, accept
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(t.fakes.urls->opened().isEmpty());

    // Dismissed without a choice: closed, nothing else.
    messages->showAlert("update", "U", "M", true, true);
    // The fake reports -1 for a dialog closed without a choice.
    t.fakes.alerts->choose(-1);
    EXPECT_FALSE(messages->alertActive);
    EXPECT_TRUE(t.fakes.urls->opened().isEmpty());
    // No alert screen was opened in this test, so there must be none to leave; an exit here would
    // close the screen under the dialog.
    EXPECT_EQ(t.navigation().exitCurrentScreens, 0);
}

TEST_F(MessagesTest, ConsentPromptByStatusAndPersona)
{
    struct Case {
        const char* os;
        const char* status;
        const char* title; // "" for no prompt
    };
    // An unknown status prompts on Android only, an expired one on both systems, and a given
    // answer, yes or no, on neither.
    const Case cases[] = {
        {"Android", "", "Privacy?"}, {"Android", "expired", "Scaduto"}, {"Android", "accepted", ""},
        {"iOS", "", ""},             {"iOS", "expired", "Scaduto"},     {"Android", "declined", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.os) + "/" + c.status);
        t.navigation().screens.clear();
        messages->alertActive = false;
        t.defaults->messageEnabled = false; // shown anyway
        t.app->config().OPERATING_SYSTEM = QString::fromLatin1(c.os);
        // The service remembers which statuses it has asked about. On one instance the Android
        // "expired" case would silence the iOS one further down.
        messages = &t.app->create<Messages>(); // a new start
        messages->checkGdpr(QString::fromLatin1(c.status));
        EXPECT_EQ(alertScreens(), *c.title ? 1 : 0);
        if (*c.title) {
            EXPECT_EQ(lastAlert().title, QString::fromUtf8(c.title));
            EXPECT_EQ(lastAlert().action, "gdpr");
            EXPECT_FALSE(lastAlert().cancelable);
        }
    }
}

// Every screen view without consent asks for the prompt: a status that stays unknown
// (an answer the app can't read) must not bring it back after every screen.
TEST_F(MessagesTest, ConsentPromptOncePerStartForEachStatus)
{
    // An unknown status leads to a prompt on Android but not on iOS, so the system is fixed here.
    t.app->config().OPERATING_SYSTEM = QStringLiteral("Android");
    // If the dropped prompt were counted as asked, the loop below would show none and the count
    // would be 0 instead of 1.
    messages->alertActive = true; // dropped while another alert is up: not counted
    messages->checkGdpr(QString());
    EXPECT_EQ(alertScreens(), 0);
    messages->alertActive = false;
    for (int screen = 0; screen < 3; ++screen) {
        messages->checkGdpr(QString());
        // Clearing the flag leaves the remembered status as the only thing that can hold back the
        // second and third prompt.
        messages->alertActive = false; // the user answered
    }
    EXPECT_EQ(alertScreens(), 1);
    messages->checkGdpr(QStringLiteral("expired")); // a new status asks once more
    messages->alertActive = false;
    messages->checkGdpr(QStringLiteral("expired"));
    ASSERT_EQ(alertScreens(), 2);
    EXPECT_EQ(lastAlert().title, "Scaduto");
}

TEST_F(MessagesTest, UpdatePromptByPersonaAndVersion)
{
    struct Case {
        const char* os;
        const char* android;
        const char* ios;
        bool prompt;
    };
    // Only the version for the running system counts: Android ignores 9.9.9 in the iOS column, and
    // iOS ignores 9 in the Android one. An empty version gives no prompt.
    const Case cases[] = {
        {"Android", "4.0.105", "9.9.9", false}, {"Android", "4.0.106", "4.0.105", true},
        {"Android", "4.0.104", "4.0.105", false}, {"Android", "4.0", "4.0.105", false},
        {"Android", "", "4.0.105", false},        {"iOS", "4.0.105", "4.1", true},
        {"iOS", "9", "4.0.105", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.os) + " " + c.android + " " + c.ios);
        t.navigation().screens.clear();
        messages->alertActive = false;
        // The update prompt is shown even with messages switched off.
        t.defaults->messageEnabled = false;
        t.app->config().OPERATING_SYSTEM = QString::fromLatin1(c.os);
        t.conf->Params.set("android_app_version", QString::fromLatin1(c.android));
        t.conf->Params.set("ios_app_version", QString::fromLatin1(c.ios));
        messages->checkAppVersion();
        // Stops the test on a wrong count, since lastAlert() below would otherwise read an empty
        // alert.
        ASSERT_EQ(alertScreens(), c.prompt ? 1 : 0);
        if (c.prompt) {
            const AlertContents a = lastAlert();
            EXPECT_EQ(a.title, Messages::UPDATE_TITLE);
            // The user may dismiss an update prompt, while the consent alert can't be cancelled.
            EXPECT_TRUE(a.cancelable);
            // The template in SetUp puts the server version first, so the right-hand side is the
            // installed 4.0.105 on both systems.
            EXPECT_EQ(a.message, QString::fromLatin1(c.os) == "iOS" ? "4.1 > 4.0.105" : "4.0.106 > 4.0.105");
            EXPECT_EQ(a.externalUrl, QString::fromLatin1(c.os) == "iOS" ? "https://apps.example/app"
                                                                         : "https://play.example/app");
        }
    }
}

} // namespace
