// What the app prints (its debug lines, through Qt's message log) and its trace carry
// none of the user's values: a logged-in start, a push registration and a push, a
// scanned code, a bridge-style report, each in the words the services print them.
#include "Startup/Dev.h"
#include "Startup/Scan.h"
#include "platform/Scanner.h"
#include "runtime/Redaction.h"
#include "support/ChainApp.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Collects Qt's messages from construction to destruction, then puts the previous handler back. Qt
// takes a plain function pointer without user data, so the lines have to be static; each new
// instance empties them, and two alive at once would share one list.
struct CapturedMessages {
    static inline QStringList lines;
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines << message; }
    QtMessageHandler previous;
    CapturedMessages() : previous(qInstallMessageHandler(&handle)) { lines.clear(); }
    ~CapturedMessages() { qInstallMessageHandler(previous); }
};

// Values given to add are replaced inside longer text, in plain or percent-encoded form. Values
// given to addWord are replaced only where they stand alone, so a short id doesn't eat parts of
// other numbers.
TEST(RedactionTest, ValuesGoWhereverTheyStandAndShortIdsOnlyAlone)
{
    Redaction r;
    r.add("giulia.rossi@example.it");
    r.add("pw&è 1");
    r.addWord("55");
    struct Case {
        const char* text;
        const char* expected;
    };
    // For example, "pw&è 1" is also found as pw%26%C3%A8%201, its UTF-8 bytes percent-encoded. The
    // word 55 goes in "u=55&l=1", where = and & bound it, but stays in 1550, x55 and 55b.
    const Case cases[] = {
        {"mail giulia.rossi@example.it.", "mail [redacted]."},
        {"q=giulia.rossi%40example.it&x", "q=[redacted]&x"},
        {"q=giulia.rossi@example.it", "q=[redacted]"},
        {"pw=pw%26%C3%A8%201 then pw&è 1", "pw=[redacted] then [redacted]"},
        {"u=55&l=1", "u=[redacted]&l=1"},
        {"user 55, item 1550, x55, 55b, 55", "user [redacted], item 1550, x55, 55b, [redacted]"},
        {"nothing here", "nothing here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.apply(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    // With no values registered the text comes back unchanged.
    EXPECT_EQ(Redaction().apply("55"), "55");
}

TEST(PrintedTest, NoPersonalValueInTheDebugLinesOrTheTrace)
{
    // Installed before the app exists, so lines from its construction and start are captured, and
    // removed only after the app is destroyed.
    CapturedMessages printed;
    ChainApp a;
    // The stored login must be in place before start, which is when the app is expected to pick it
    // up.
    a.fakes.store->setString("version", "4.0.105");
    a.fakes.store->setBool("installed", true);
    a.fakes.store->setBool("keepMeLogged", true);
    a.fakes.store->setString("email", "giulia.rossi@example.it");
    a.fakes.secrets->write("password", "Segreto&2024");
    a.fakes.secrets->write("webtoken", "wt-5a8c1f9e");
    a.http().onView(QStringLiteral("user"), QStringLiteral("check"),
                    FakeAnswer::json(R"({"logged":true,"gdprConsent":"accepted","userid":"4821",
                                         "userbarcode":"8001234567890","usergroups":"1,3,4"})"));
    a.fakes.scanner->setAuthorisation(Scanner::Authorisation::Authorised);
    a.app->start();
    a.clock.advance(5000);
    ASSERT_TRUE(a.events().contains("MainScreen_Entered"));
    const Dev& dev = a.app->need<Dev>();
    // An empty id would make the final check meaningless, since every string contains the empty
    // one.
    ASSERT_FALSE(dev.playerId.isEmpty());
    ASSERT_FALSE(dev.pushToken.isEmpty());

    a.fakes.push->inject(R"({"title":"Ciao","body":"Per te","notificationID":"b2f7e4c1-5d3a-4a8e"})", "foreground");
    a.clock.advance(100);
    a.app->need<Scan>().startScan();
    ASSERT_TRUE(a.fakes.scanner->read("8007654321019", Symbology::Ean13));
    a.clock.advance(100);
    // Whatever a service puts into a debug line of the values the app holds.
    a.app->debug("application", "login of 4821 giulia.rossi@example.it Segreto%262024 wt-5a8c1f9e 8001234567890 " +
                                    dev.deviceId + " " + dev.playerId + " " + dev.pushToken);
    a.clock.advance(100);

    QString trace;
    for (QJsonObject l : a.trace->lines()) {
        // Clock digits could match a value such as the user id 4821 by chance, so they are dropped
        // before the search.
        for (const char* clock : {"t", "time", "wall"}) // numbers of their own
            l.remove(clock);
        trace += QString::fromUtf8(QJsonDocument(l).toJson(QJsonDocument::Compact)) + '\n';
    }
    const QString all = printed.lines.join('\n');
    // The absence checks below would also pass on empty output, so these three first prove that
    // the scan, the push and the login line were really printed. The scan line gives the length of
    // the code, 13, in place of the code itself.
    ASSERT_TRUE(all.contains("SCANNER > Detected Content: 13 characters")) << all.toStdString();
    ASSERT_TRUE(all.contains("APP NOTIFICATIONS > Received")) << all.toStdString();
    ASSERT_TRUE(all.contains("login of [redacted]")) << all.toStdString();
    // Some values are searched by a part, so that a partly redacted one is caught too: "Segreto"
    // matches both Segreto&2024 and Segreto%262024.
    for (const QString& value :
         {QStringLiteral("giulia.rossi@example.it"), QStringLiteral("giulia.rossi%40example.it"), QStringLiteral("Segreto"),
          QStringLiteral("wt-5a8c1f9e"), QStringLiteral("8001234567890"), QStringLiteral("8007654321019"),
          QStringLiteral("b2f7e4c1"), QStringLiteral("Per te"), dev.deviceId, dev.playerId, dev.pushToken}) {
        EXPECT_FALSE(all.contains(value)) << value.toStdString() << " printed:\n" << all.toStdString();
        EXPECT_FALSE(trace.contains(value)) << value.toStdString() << " in the trace:\n" << trace.toStdString();
    }
    // The user id is short, so it counts only as a whole word: 4821 inside a longer number such as
    // 148210 is no match.
    const QRegularExpression userId(QStringLiteral("\\b4821\\b"));
    EXPECT_FALSE(all.contains(userId)) << all.toStdString();
    EXPECT_FALSE(trace.contains(userId)) << trace.toStdString();
}

} // namespace
