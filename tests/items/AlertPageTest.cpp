// The alert page as the app's alerts open it: its buttons by kind, where the dialog
// stands, and whom each button answers.
#include "support/ScreenApp.h"

#include "Startup/Scan.h"
#include "display/TextField.h"
#include "views/items/alert_item.h"

#include <gtest/gtest.h>

namespace {

// Every test runs on its own app with its own exit count. The helpers look the page up from the
// current screen on each call, so after an alert has closed they report that it is gone instead of
// answering for a page still held.
struct AlertPageTest : ::testing::Test {
    ScreenApp t;
    int exits = 0;
    void SetUp() override
    {
        // Header bars with the controls an alert that can't be cancelled hides.
        for (const char* type : {"HeaderBar_default", "HeaderBar_close"})
            t.factory->registerView(QLatin1String(type), [] {
                // Both controls are bare boxes without listeners. They exist so that a test can
                // look them up by name and check whether the alert has hidden them.
                auto bar = Node::create(QStringLiteral("bar"));
                bar->addChild(ScreenApp::box(48, 48));
                bar->children().back()->setName(QStringLiteral("backBtn"));
                bar->addChild(ScreenApp::box(48, 48));
                bar->children().back()->setName(QStringLiteral("closeContainer"));
                return bar;
            });
        // These button texts differ from the ones an alert shows without them: "Rifiuto" here
        // against "RIFIUTA" in the test that removes the keys. A label therefore tells which
        // source it came from. The empty link text keeps the third consent button away until a
        // test sets one.
        t.params(R"({"gdpr_decline": "Rifiuto", "gdpr_accept": "OK", "gdpr_url_text": "",
                     "gdpr_url": "https://selvor.example/privacy", "google_play_app_url": "https://play.example/app"})");
        t.conf->Language = Record(ScreenApp::json(R"({"OK": "OK", "CANCEL": "Annulla", "UNDERSTOOD": "Ho capito",
            "LATER": "Più tardi", "UPDATE_NOW": "Aggiorna ora", "OPEN": "Apri",
            "SCANNER_URL_DETECTED": "Indirizzo", "SCANNER_URL_DETECTED_MESSAGE": "<p>Apri?</p>"})"));
        t.answerScreen("home");
        t.openHome();
        t.fakes.appState->addListener(AppState::Exit, [this](Event&) { ++exits; });
    }
    ScreenPtr alertScreen() const
    {
        // An alert is recognised by the screen's actionVar, not by its name or type. Another kind
        // of screen on top, or none, gives null.
        const ScreenPtr s = t.screens->current();
        return s && s->actionVar == "isAlert" ? s : nullptr;
    }
    std::shared_ptr<alert_item> page() const
    {
        const ScreenPtr s = alertScreen();
        return s ? std::dynamic_pointer_cast<alert_item>(s->contentContainer->find("alert_item")) : nullptr;
    }
    // The page is dereferenced unchecked, so a test must assert page() before it asks for a button
    // or a label.
    NodePtr button(int i) const { return page()->child(QStringLiteral("alert_option_%1").arg(i)); }
    QString label(int i) const
    {
        const NodePtr b = button(i);
        const auto tf = b ? std::dynamic_pointer_cast<TextField>(b->child("labelTF")) : nullptr;
        // The placeholder covers a missing button as well as a button without its text field, and
        // so keeps both apart from a label that is empty.
        return tf ? tf->text() : QStringLiteral("<none>");
    }
    void show(const char* action, const char* message = "<p>Testo</p>", bool cancelable = true)
    {
        // The page can be looked up once settle() has returned; callers of show() need no waiting
        // of their own.
        t.messages->showAlert(action, "Titolo", message, cancelable, true);
        t.settle();
    }
};

TEST_F(AlertPageTest, ButtonsByKindShareTheDialogWidth)
{
    struct Case {
        const char* action;
        int entries;
        QStringList labels; // shown, by index; "" = no button
    };
    // The language texts are mixed case and the labels are expected in capitals, "Annulla" as
    // "ANNULLA". A kind with fewer than three labels needs no padding, as value(i) past the end of
    // the list gives an empty string, which reads as no button.
    for (const Case& c : std::vector<Case>{{"exit", 2, {"ANNULLA", "OK"}},
                                           {"gdpr", 2, {"RIFIUTO", "OK", ""}}, // no privacy text: two buttons
                                           {"close", 1, {"HO CAPITO"}},
                                           {"geosettings", 1, {"HO CAPITO"}},
                                           {"update", 2, {"PIÙ TARDI", "AGGIORNA ORA"}},
                                           {"unknown", 0, {}}}) {
        SCOPED_TRACE(c.action);
        show(c.action);
        ASSERT_TRUE(page());
        const QRectF dialog = page()->dialogRect();
        EXPECT_DOUBLE_EQ(dialog.width(), 320);
        // The margins are equal: 40 + 320 + 40 fills a width of 400 base units.
        EXPECT_DOUBLE_EQ(dialog.x(), 40);
        EXPECT_NEAR(dialog.center().y(), t.stg->stageHs / 2, 0.01) << "centred on the stage";
        for (int i = 0; i < 3; ++i) {
            const QString want = c.labels.value(i);
            SCOPED_TRACE(i);
            ASSERT_EQ(bool(button(i)), !want.isEmpty());
            if (want.isEmpty())
                continue;
            EXPECT_EQ(label(i), want);
            EXPECT_DOUBLE_EQ(button(i)->child("bkg")->width(), 320.0 / c.entries);
            // Two entries make buttons 160 wide at x 40 and 200; a single entry is 320 wide at x
            // 40.
            EXPECT_DOUBLE_EQ(button(i)->x(), 40 + i * 320.0 / c.entries);
        }
        const auto message = std::dynamic_pointer_cast<TextField>(page()->child("messageTF"));
        // Without buttons the back key has to close the alert. Elsewhere the first button does,
        // which for the exit kind is the cancel, so the exit count must still be 0 after the loop.
        if (c.entries == 0) {
            EXPECT_DOUBLE_EQ(dialog.bottom(), message->y() + message->height() + 60) << "6p under the message";
            t.backKey();
        } else {
            t.tap(button(0));
        }
        t.settle();
        EXPECT_FALSE(alertScreen());
        // The cases share one app, so the flag must fall together with the screen before the next
        // alert is opened.
        EXPECT_FALSE(t.messages->alertActive);
    }
    EXPECT_EQ(exits, 0);
}

// Without the texts of its buttons (a language answer that lacks them) an alert still
// has buttons that close it: on iOS there is no back key to leave it.
TEST_F(AlertPageTest, MissingButtonTextsKeepTheButtons)
{
    // An empty record leaves no language text to find. The consent texts live in Params, so they
    // are removed separately below.
    t.conf->Language = Record();
    for (const char* key : {"gdpr_decline", "gdpr_accept"})
        t.conf->Params.remove(QLatin1String(key));
    for (const auto& [action, labels] : std::vector<std::pair<const char*, QStringList>>{
             {"close", {"HO CAPITO"}}, {"exit", {"ANNULLA", "OK"}}, {"gdpr", {"RIFIUTA", "ACCETTA"}}}) {
        SCOPED_TRACE(action);
        // The alert is opened as not cancelable, so this checks the very case in which the button
        // is the way out.
        show(action, "<p>Codice sconosciuto</p>", false);
        ASSERT_TRUE(page());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(label(i), labels.value(i, "<none>")) << i;
        t.tap(button(0));
        t.settle();
        EXPECT_FALSE(alertScreen());
        EXPECT_FALSE(t.messages->alertActive);
    }
    EXPECT_EQ(exits, 0);
}

// Two exit alerts in a row, then an alert whose button reads like the exit's confirm:
// only the exit alert's own confirm quits, and only once.
TEST_F(AlertPageTest, EachAlertAnswersItsOwnOpenerOnce)
{
    // On the home screen the back key asks first: it opens the exit alert and does not quit by
    // itself.
    t.backKey();
    t.settle();
    ASSERT_TRUE(page());
    EXPECT_EQ(page()->dialogRect().width(), 320);
    t.tap(button(0)); // Annulla
    t.settle();
    EXPECT_FALSE(alertScreen());
    EXPECT_EQ(exits, 0);

    show("gdpr", "<p>Consenso</p>", false);
    // This button has the same index and the same text as the exit's confirm. An answer matched by
    // either, or a listener left over from the cancelled exit alert, would raise the count here.
    t.tap(button(1)); // "OK", the consent
    t.settle();
    EXPECT_EQ(exits, 0) << "the consent's OK is not the exit's";
    const auto& sent = t.http().requests();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const HttpRequest& r) { return r.var("view") == "gdpr"; }))
        << "the consent went out";

    t.backKey();
    t.settle();
    // The node is kept because both taps must hit the same button; a new lookup would depend on
    // what the first tap did to the screen.
    const NodePtr confirm = button(1);
    t.tap(confirm);
    t.tap(confirm); // the alert is closing: a second tap answers nobody
    t.settle();
    EXPECT_EQ(exits, 1);
    // The Exit events and the requests made to the platform are counted apart, so a doubled
    // request shows even if one event came of it.
    EXPECT_EQ(t.fakes.appState->exitRequests(), 1);
}

TEST_F(AlertPageTest, ConsentLinkStaysAndNotCancelableHidesTheBack)
{
    // params() adds to the values of SetUp: the address expected below is still the one given
    // there.
    t.params(R"({"gdpr_url_text": "Informativa"})");
    show("gdpr", "<p>Consenso</p>", false);
    ASSERT_TRUE(page());
    const NodePtr bar = alertScreen()->headerBar;
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->child("backBtn")->visible());
    EXPECT_FALSE(bar->child("closeContainer")->visible());
    EXPECT_EQ(label(2), "INFORMATIVA");
    // The second tap shows that the link keeps working after its first use, hence two equal
    // entries in the opened list.
    for (int i = 0; i < 2; ++i) {
        t.tap(button(2));
        t.settle(100);
    }
    EXPECT_EQ(t.fakes.urls->opened(), (QList<QUrl>{QUrl("https://selvor.example/privacy"),
                                                   QUrl("https://selvor.example/privacy")}));
    EXPECT_TRUE(alertScreen()) << "the link never closes the alert";
    EXPECT_TRUE(t.messages->alertActive);
}

// A message taller than the stage starts under the cut-out, so its top can be read.
TEST_F(AlertPageTest, TallMessageKeepsItsTopInSight)
{
    QString tall;
    for (int i = 0; i < 80; ++i)
        tall += QStringLiteral("<p>Riga %1</p>").arg(i);
    t.messages->showAlert("close", "Lungo", tall, true, true);
    t.settle();
    ASSERT_TRUE(page());
    const QRectF dialog = page()->dialogRect();
    EXPECT_GT(dialog.height(), t.stg->stageHs);
    // The cut-out is measured in stage pixels and the dialog in base units, hence the division.
    // Plain centring would fail here: a dialog 1000 high on a stage of 800 would start at -100.
    EXPECT_GE(dialog.y(), t.dev->deviceTopCorrection / t.stg->stageScale);
    EXPECT_GE(page()->child("rowBkg")->height(), dialog.bottom()) << "the scroller reaches the buttons";
}

// A scanned code's text reaches the dialog as text, and only its web address can be opened.
TEST_F(AlertPageTest, ScannedTextIsShownAsTextWithItsAddress)
{
    t.app->need<Scan>().onCodeFound(QStringLiteral(R"(<img src="x"><b>Vinci</b> https://selvor.example/o?a=1&b=2)"),
                                    Symbology::QrCode);
    t.settle();
    ASSERT_TRUE(page());
    const auto message = std::dynamic_pointer_cast<TextField>(page()->child("messageTF"));
    // The tags must be found in the field's text as typed. Had the code been taken for markup,
    // they would have been consumed and the search would fail.
    EXPECT_TRUE(message->text().contains(R"(<img src="x"><b>Vinci</b>)")) << message->text().toStdString();
    EXPECT_EQ(label(1), "APRI");
    t.tap(button(1));
    t.settle();
    // The address is cut out of the surrounding text, and its ampersand arrives unescaped although
    // the message was prepared for display.
    EXPECT_EQ(t.fakes.urls->opened(), QList<QUrl>{QUrl("https://selvor.example/o?a=1&b=2")});
}

} // namespace
