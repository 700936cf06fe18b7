#include "Startup/App.h"
#include "Startup/AppNotifications.h"
#include "Startup/Datas.h"
#include "Startup/Defaults.h"
#include "Startup/Geo.h"
#include "Startup/Permissions.h"
#include "Startup/Scan.h"
#include "support/ChainApp.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

// The chain's application steps: the services of step 7, the user check of step 10
// (which the chain waits for, retrying a failure) and the notifications of step 11.
TEST(ChainSteps, UserCheckGatesTheHomeScreenAndItsGroupsReachTheNotifications)
{
    ChainApp a;
    a.fakes.store->setString("version", "4.0.105");
    a.fakes.store->setBool("installed", true);
    a.fakes.store->setBool("keepMeLogged", true);
    a.fakes.store->setString("userid", "55");
    a.fakes.secrets->write("password", "s3gret-è!");
    a.http().onView(QStringLiteral("user"), QStringLiteral("check"),
                    FakeAnswer::failure(QStringLiteral("connection refused")).once());
    a.app->start();
    a.clock.advance(3000);
    EXPECT_TRUE(a.app->get<Permissions>() && a.app->get<Geo>() && a.app->get<Scan>());
    ASSERT_TRUE(a.app->get<App>());
    EXPECT_TRUE(a.app->get<Datas>());
    EXPECT_EQ(a.http().requestsToView("user").size(), 1u);
    EXPECT_EQ(a.count("userChecked"), 0) << "no answer yet: the chain waits";
    EXPECT_FALSE(a.app->get<AppNotifications>());

    a.clock.advance(3100);
    ASSERT_EQ(a.http().requestsToView("user").size(), 2u);
    EXPECT_EQ(a.http().requestsToView("user").back().var("waslogged"), "1");
    EXPECT_EQ(a.count("userChecked"), 1);
    EXPECT_EQ(a.chainEvents().last(), "MainScreen_Entered");

    // The demo answer's groups reach the push service once, when it is there; the
    // registration that follows doesn't send them again.
    EXPECT_EQ(a.app->need<Defaults>().usergroups, "1,9");
    a.clock.advance(100);
    EXPECT_FALSE(a.fakes.push->playerId().isEmpty());
    EXPECT_EQ(a.fakes.push->tags(), (QList<QPair<QString, QString>>{{"usergroups", "1,9"}}));
    EXPECT_TRUE(a.app->need<AppNotifications>().pendingTags().isEmpty());

    QString all;
    for (const QJsonObject& l : a.trace->lines())
        all += QString::fromUtf8(QJsonDocument(l).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(all.contains(R"(["view","user"])"));
    EXPECT_TRUE(all.contains(R"(["password","[redacted]"])"));
    EXPECT_FALSE(all.contains("s3gret"));
}

} // namespace
