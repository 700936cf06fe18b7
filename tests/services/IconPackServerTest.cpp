/*
 * Runs icon loading end to end: a local content server, the Qt HTTP transport, the image loader
 * and an app that asks for two icons. One icon has to arrive and be drawn in its holder, while the
 * other meets a fail rule and has to take its holder out of its row. The answers come through the
 * event loop, so results are read only after waiting for both.
 */
#include "ContentServer.h"

#include "Startup/Loaders.h"
#include "platform/ImageLoader.h"
#include "platform/QtHttp.h"
#include "support/EventLoopWait.h"
#include "support/MessagingApp.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// The icon pack against the content server and the real image loader: the address
// shape the server serves, and a failing icon.
TEST(IconPackServerTest, IconsFromTheServerAndAFailingOne)
{
    QTemporaryDir content;
    ASSERT_TRUE(content.isValid());
    ContentServer::Options o;
    o.contentDir = content.path();
    ContentServer server(o);
    server.setLogSink([](const QString&) {});
    ContentServer::FailRule rule;
    ASSERT_TRUE(ContentServer::parseFailRule(QStringLiteral("500:broken_icon"), &rule));
    server.setFailRules({rule});
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();

    // Locals are destroyed in reverse order, so declaring this before the app keeps the reference
    // held by ImageLoader valid until the app is gone.
    QtHttpTransport http; // outlives the app's image loader
    MessagingApp t;
    t.app->platform().images = std::make_unique<ImageLoader>(http, ImageLoader::Options{});
    t.app->config().DOMAIN_ROOT = server.baseUrl().toString();
    t.params(R"({"default_icons_folder":"icons"})");
    Loaders loaders(*t.app);

    const auto holder = [&](const QString& name) {
        auto row = Node::create(name + QStringLiteral("Row"));
        auto c = Node::create(name);
        // The fill is fully transparent: the rectangle gives the holder its 32 x 32 size without
        // painting anything.
        c->graphics().beginFill(Qt::white, 0);
        c->graphics().drawRect(0, 0, 32, 32);
        row->addChild(c);
        t.stage->addChild(row);
        return c;
    };
    auto ok = holder(QStringLiteral("ok"));
    auto broken = holder(QStringLiteral("broken"));
    loaders.iconpack(QStringLiteral("headerbar_chevron_left"), ok, QString());
    loaders.iconpack(QStringLiteral("broken_icon"), broken, QStringLiteral("icons"));

    // The two answers may come in either order, so both are awaited, and a timeout stops the test
    // before childAt(0) is read.
    ASSERT_TRUE(spinUntil([&] { return ok->numChildren() == 1 && !broken->parent(); }));
    const auto& item = ok->childAt(0)->graphics().items().at(0);
    EXPECT_EQ(item.rect.size(), QSizeF(32, 32));
    EXPECT_FALSE(item.image.isNull());
}
