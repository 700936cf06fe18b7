// A tutorial asked for twice at once through the real app and content server: it is
// built, enters and is answered once, the back key (on iOS its close control) leaves it, and on
// Android the consent question of the start can then be answered below it.
#include "AppProcess.h"

#include <gtest/gtest.h>

namespace {

TEST(TutorialStepsTest, ATutorialAskedForTwiceComesOnceAndBackLeavesIt)
{
    for (const char* device : {"android-phone", "ios-tablet"}) {
        SCOPED_TRACE(device);
        const auto steps = runDemoSteps(device, "tutorial.jsonl", {}, 60000);
        ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
        QStringList tutorial, alerts;
        for (const QJsonObject& s : steps->run.ofKind("screen")) {
            const QString change = s.value("change").toString();
            if (s.value("targetView").toString() == "system")
                tutorial << change;
            else if (s.value("targetView").toString() == "alert" && change == "entered")
                alerts << s.value("title").toString();
        }
        tutorial.removeAll("waiting");
        EXPECT_EQ(tutorial, (QStringList{"requested", "built", "entering", "requested", "entered", "answer", "leaving", "left"}))
            << tutorial.join(", ").toStdString();
        EXPECT_EQ(alerts.size(), QLatin1String(device) == QLatin1String("android-phone") ? 1 : 0)
            << "the consent question, answered once the tutorial is gone";
        for (const char* name : {"tutorial", "after-tutorial", "home"})
            EXPECT_EQ(QDir(steps->shots()).entryList({QStringLiteral("[0-9][0-9][0-9][0-9]-%1.png").arg(name)}).size(), 1) << name;
    }
}

} // namespace
