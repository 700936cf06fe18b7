// The favourites, notifications and tutorial walk through the real app and content
// server, on an Android phone and an iOS tablet: two items favoured, the favourites
// checked and one removed, a notification opened, the guide's own tutorial paged to
// its end and closed, every screenshot taken.
#include "AppProcess.h"

#include <gtest/gtest.h>

TEST(SystemScreensRunTest, FavouritesNotificationsAndTheGuide)
{
    for (const char* device : {"android-phone", "ios-tablet"}) {
        SCOPED_TRACE(device);
        const auto r = runDemoSteps(device, "favourites.jsonl", {}, 90000);
        ASSERT_TRUE(r->problem.isEmpty()) << r->problem.toStdString();
        const AppRun& run = r->run;

        QStringList checks, notifications, tutorials;
        for (const QJsonObject& l : run.ofKind("request")) {
            const QString view = requestVar(l, "view");
            if (view == "services" && requestVar(l, "task") == "favorites")
                checks << requestVar(l, "i") + "|" + requestVar(l, "c");
            else if (view == "notification")
                notifications << requestVar(l, "id");
            else if (view == "tutorial")
                tutorials << requestVar(l, "id");
        }
        EXPECT_EQ(checks, QStringList{"6001,6002|"}) << "the stored items, in the order they were added";
        EXPECT_EQ(notifications, QStringList{"601"});
        EXPECT_EQ(tutorials, QStringList{"60"}) << "the guide screen's own tutorial, once";

        QStringList entered;
        for (const QJsonObject& l : run.ofKind("screen"))
            if (l.value("change").toString() == "entered")
                entered << l.value("title").toString().section("||", 0, 0);
        for (const char* title : {"I miei preferiti", "Notifiche", "Notifica", "Tutorial60", "La tua app"})
            EXPECT_TRUE(entered.contains(title)) << title << ": " << entered.join(", ").toStdString();
        EXPECT_EQ(entered.count("Tutorial60"), 1) << "no second tutorial on the stage";
        EXPECT_EQ(QDir(r->shots()).entryList({"*.png"}).size(), 13) << "the splash and the twelve screenshots of the steps";
    }
}
