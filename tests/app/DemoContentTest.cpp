/*
 * Runs the app over real HTTP against a ContentServer in the same process and checks what ends up
 * in the app's defaults. Each case gets a new server and app for one variant. The user check is
 * awaited first, then the counter is requested, then the consent is sent. Answers come in through
 * the event loop, so each step waits with spinUntil before reading a result.
 */
#include "AppFixture.h"

#include "ContentServer.h"
#include "Startup/App.h"
#include "platform/QtHttp.h"
#include "support/EventLoopWait.h"

#include <gtest/gtest.h>

namespace {

// The demo content answers the user check, the counter and the consent, logged out
// by default and logged in with the "logged-in" variant.
struct DemoRun {
    // Declared before fx so that it is destroyed after it: the app goes away while its server
    // still exists.
    std::unique_ptr<ContentServer> server;
    AppFixture fx;

    explicit DemoRun(const QString& variant)
    {
        ContentServer::Options o;
        o.contentDir = QStringLiteral(SELVOR_SOURCE_DIR "/demo/content");
        o.variant = variant;
        server = std::make_unique<ContentServer>(o);
        server->setLogSink([](const QString&) {});
        QString error;
        EXPECT_TRUE(server->start(&error)) << error.toStdString();
        // The transport and the root address must be set before App is created, because creating
        // it leads to the user check.
        fx.app.platform().http = std::make_unique<QtHttpTransport>();
        fx.app.config().DOMAIN_ROOT = server->baseUrl().toString();
    }
};

TEST(DemoContent, UserCheckCounterAndConsentAnswerInBothVariants)
{
    struct Case {
        const char* variant;
        bool logged;
        const char* groups;
        const char* barcode;
        int active;
    };
    const Case cases[] = {{"", false, "1,9", "", 5}, {"logged-in", true, "1,3,4", "8001234567890", 6}};
    for (const Case& c : cases) {
        DemoRun run(QString::fromLatin1(c.variant));
        int checked = 0;
        run.fx.stage->addListener(App::UserChecked, [&](Event&) { ++checked; });
        run.fx.app.create<App>();
        ASSERT_TRUE(spinUntil([&] { return checked == 1; })) << c.variant;
        EXPECT_EQ(run.fx.defaults->userLogged, c.logged) << c.variant;
        EXPECT_EQ(run.fx.defaults->usergroups, QString::fromLatin1(c.groups)) << c.variant;
        EXPECT_EQ(run.fx.defaults->userbarcode, QString::fromLatin1(c.barcode)) << c.variant;

        run.fx.datas->refreshNotificationCounter(Node::create());
        ASSERT_TRUE(spinUntil([&] { return !run.fx.defaults->activeNotifications.isEmpty(); })) << c.variant;
        EXPECT_EQ(run.fx.defaults->activeNotifications.size(), c.active) << c.variant;

        // The wait below ends on any non-empty status, so a value left from before would end it
        // without the consent's answer.
        run.fx.defaults->gdprStatus.clear();
        run.fx.datas->gdprConsent(QStringLiteral("accept"));
        ASSERT_TRUE(spinUntil([&] { return !run.fx.defaults->gdprStatus.isEmpty(); })) << c.variant;
        EXPECT_TRUE(run.fx.defaults->gdprEnabled);
    }
}

} // namespace
