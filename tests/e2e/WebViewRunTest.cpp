// Server pages in the real app (Qt WebEngine offscreen) against the content server, by
// the demo's web-view script: the customer page logs in through the bridge and the app
// follows; a page of another site and a foreign frame in a server page try everything
// and change nothing.
#include "AppProcess.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

TEST(WebViewRunTest, BridgeLoginTakesAndForeignPagesChangeNothing)
{
    const auto steps = runDemoSteps("android-phone", "webview.jsonl", {}, 120000);
    ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
    const AppRun& run = steps->run;
    const QString shots = steps->shots();

    // In order: what the bridge heard, and the home requests around them.
    QStringList heard;
    QStringList homeUsers;
    for (const QJsonObject& l : run.trace) {
        const QString kind = l.value("kind").toString();
        if (kind == "webview" && l.value("change") == "message")
            heard << (l.value("accepted").toBool() ? "accepted " + l.value("action").toString()
                                                    : "refused " + l.value("origin").toString().section(':', 1, 1));
        if (kind == "request" && requestVar(l, "view") == "screen" && requestVar(l, "task") == "home") {
            heard << "home u=" + requestVar(l, "u") + " l=" + requestVar(l, "l");
            homeUsers << requestVar(l, "u");
        }
    }
    // The user's id goes with the home request once logged in (the trace doesn't show it).
    QStringList expected{"home u= l=1,9", "accepted login", "home u=[redacted] l=1,3,4"};
    for (int i = 0; i < 8; ++i)
        expected << "refused //localhost";
    expected << "accepted submit";
    EXPECT_EQ(heard, expected) << heard.join("\n").toStdString();

    // Each page showed over its screen; the pictures were taken.
    int shown = 0;
    for (const QJsonObject& l : run.ofKind("webview"))
        shown += l.value("change") == "complete" && l.value("shown").toBool();
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(QDir(shots).entryList({"*.png"}).size(), 6);
    // What the page logged in with reached neither the app's output, the trace nor the server's log.
    for (const char* personal : {"Selvor&2024", "Selvor%262024", "giulia.rossi@example.it", "giulia.rossi%40example.it",
                                 "8001234567890", "\\b55\\b(?! bytes)"})
        EXPECT_EQ(steps->whereShown(QRegularExpression(QString::fromUtf8(personal))), QString()) << personal;
}

} // namespace
