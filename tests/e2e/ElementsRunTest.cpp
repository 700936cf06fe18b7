// The demo's element screens through the real app and content server, on an iOS
// tablet (no back key): taps on a box and on a large row of the home open their
// screens, each screen's back button brings the home back.
#include "AppProcess.h"

#include <gtest/gtest.h>

TEST(ElementsRunTest, TapsOnHomeElementsOpenTheirScreens)
{
    const auto steps = runDemoSteps("ios-tablet", "elements.jsonl");
    ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
    const AppRun& run = steps->run;

    // After each press, the linked screen is asked for and entered.
    QStringList seen;
    QString pressed;
    for (const QJsonObject& l : run.trace) {
        const QString kind = l.value("kind").toString();
        if (kind == "step" && l.value("step").toString() == "press")
            pressed = l.value("target").toString().section('.', 2, 2);
        else if (kind == "screen" && l.value("change").toString() == "entered" && !pressed.isEmpty())
            seen << pressed + " -> " + l.value("targetViewId").toString();
        if (kind == "screen" && l.value("change").toString() == "entered")
            pressed.clear();
    }
    EXPECT_EQ(seen, (QStringList{"element-102 -> 21", "element-103 -> 22", "element-100 -> 20"}))
        << seen.join(", ").toStdString();
    EXPECT_FALSE(run.output.contains("skipped")) << "every element of the demo has its view";
}
