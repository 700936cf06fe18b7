// The demo's dynamic elements and shopping guide through the real app and content
// server, on a phone: the home's rows open them, and taps on the guide's links open a
// mail, a phone number and a web address (a headless run only logs them), refuse a
// scheme the app doesn't open, and open the stores' screen through an app link.
#include "AppProcess.h"

#include <gtest/gtest.h>

TEST(TextsRunTest, LinksInTheGuideOpenTheirTargets)
{
    const auto steps = runDemoSteps("android-phone", "texts.jsonl");
    ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
    const AppRun& run = steps->run;

    // What each press on a link led to: an outside address opened, or a screen entered.
    QStringList seen;
    QString link;
    for (const QJsonObject& l : run.trace) {
        const QString kind = l.value("kind").toString();
        if (kind == "step" && l.value("step").toString() == "press") {
            link = l.value("link").toString();
        } else if (kind == "url" && !link.isEmpty()) {
            seen << link.section(':', 0, 0) + " -> " + l.value("scheme").toString() + " " + l.value("host").toString();
        } else if (kind == "screen" && l.value("change").toString() == "entered" && !link.isEmpty()) {
            seen << "appdata -> screen " + l.value("targetViewId").toString();
            link.clear();
        }
    }
    EXPECT_EQ(seen, (QStringList{"mailto -> mailto ", "tel -> tel ", "https -> https www.selvor.example",
                                 "appdata -> screen 21"}))
        << seen.join(", ").toStdString();
    EXPECT_TRUE(run.output.contains("refused a text link with scheme intent")) << "the refused scheme says so";
    EXPECT_FALSE(run.output.contains("skipped"));
}
