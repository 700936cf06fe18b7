#include "platform/FakeHttp.h"
#include "platform/LoaderQueue.h"

#include <gtest/gtest.h>

namespace {

struct LoaderQueueFakeTest : ::testing::Test {
    ManualClock clock;
    Scheduler sched{clock};
    FakeHttpTransport http{sched};
    const QUrl index{QStringLiteral("http://127.0.0.1:1/index.php")};
};

TEST_F(LoaderQueueFakeTest, AnswersComeLaterByNameAndCompleteOnce)
{
    http.onView(QStringLiteral("config"), FakeAnswer::json(QByteArray(R"({"params":{}})")).late(30));
    http.onView(QStringLiteral("language"), FakeAnswer::json(QByteArray(R"({"OK":"OK"})")));
    http.onPath(QStringLiteral("app_text.css"), FakeAnswer::text("body{}"));

    LoaderQueue q(http, QStringLiteral("startupQueue"));
    q.post(QStringLiteral("config"), index, {{"view", "config"}});
    q.get(QStringLiteral("language"), index, {{"view", "language"}});
    q.get(QStringLiteral("CssStyles"), QUrl(QStringLiteral("http://127.0.0.1:1/components/com_vennot/assets/css/app_text.css")));
    QStringList loaded;
    int completes = 0;
    q.onLoaded([&](const LoadAnswer& a) { loaded << a.name; });
    q.onComplete([&](LoaderQueue& done) {
        ++completes;
        EXPECT_EQ(done.text(QStringLiteral("CssStyles")), QStringLiteral("body{}"));
    });
    q.start();
    EXPECT_EQ(http.count(), 3);
    EXPECT_TRUE(loaded.isEmpty()) << "never answered from inside send()";
    clock.advance(0);
    EXPECT_EQ(loaded, QStringList({"language", "CssStyles"}));
    EXPECT_EQ(completes, 0);
    clock.advance(30);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(q.completed());
    for (const auto& r : http.requests())
        EXPECT_EQ(r.userAgent, QByteArray("vennot"));
    EXPECT_EQ(http.requestsToView(QStringLiteral("config")).front().method, HttpRequest::Method::Post);
}

TEST_F(LoaderQueueFakeTest, FailsOnceWithTheReason)
{
    http.onView(QStringLiteral("config"), FakeAnswer::httpStatus(500, "oops"));
    http.onView(QStringLiteral("language"), FakeAnswer::failure(QStringLiteral("connection refused")));
    LoaderQueue q(http);
    q.post(QStringLiteral("config"), index, {{"view", "config"}});
    q.get(QStringLiteral("language"), index, {{"view", "language"}});
    QStringList errors;
    q.onError([&](const LoadAnswer& a) { errors << a.name + ":" + a.error(); });
    bool completed = false;
    q.onComplete([&](LoaderQueue&) { completed = true; });
    q.start();
    clock.advance(10);
    EXPECT_EQ(errors, QStringList({"config:HTTP 500"}));
    EXPECT_FALSE(completed);
    EXPECT_TRUE(q.failed());
    ASSERT_TRUE(q.answer(QStringLiteral("language")));
    EXPECT_EQ(q.answer(QStringLiteral("language"))->error(), QStringLiteral("connection refused"));
}

TEST_F(LoaderQueueFakeTest, SilenceTimesOutAtTheRequestsTimeOut)
{
    http.onView(QStringLiteral("device"), FakeAnswer::silence());
    HttpRequest r = HttpRequest::post(index, {{"view", "device"}});
    r.timeoutMs = 15000;
    QString error;
    auto q = LoaderQueue::single(http, QStringLiteral("device"), r, [&](const LoadAnswer& a) { error = a.error(); });
    clock.advance(14999);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(http.pending(), 1);
    clock.advance(1);
    EXPECT_EQ(error, QStringLiteral("timeout"));
    EXPECT_EQ(http.pending(), 0);
}

TEST_F(LoaderQueueFakeTest, LastMatchingRuleWinsAndOneOffRulesStepAside)
{
    http.onView(QStringLiteral("user"), FakeAnswer::json(QByteArray(R"({"logged":false})")));
    http.onView(QStringLiteral("user"), FakeAnswer::text("<html>not json").once());
    QStringList bodies;
    for (int i = 0; i < 2; ++i) {
        http.send(HttpRequest::get(index, {{"view", "user"}}), [&](const HttpResponse& r) { bodies << r.text(); });
    }
    clock.advance(0);
    EXPECT_EQ(bodies, QStringList({"<html>not json", R"({"logged":false})"}));
}

TEST_F(LoaderQueueFakeTest, DestroyedOrCancelledQueueHearsNothing)
{
    http.setFallback(FakeAnswer::json(QByteArray("{}")).late(5));
    int reports = 0;
    {
        LoaderQueue gone(http);
        gone.get(QStringLiteral("a"), index);
        gone.onLoaded([&](const LoadAnswer&) { ++reports; });
        gone.start();
    }
    LoaderQueue cancelled(http);
    cancelled.get(QStringLiteral("a"), index);
    cancelled.onLoaded([&](const LoadAnswer&) { ++reports; });
    cancelled.start();
    cancelled.cancel();
    clock.advance(10);
    EXPECT_EQ(reports, 0);
}

TEST_F(LoaderQueueFakeTest, QueueMayBeDestroyedByItsOwnReport)
{
    auto q = std::make_unique<LoaderQueue>(http);
    http.setFallback(FakeAnswer::json(QByteArray("{}")));
    q->get(QStringLiteral("a"), index);
    q->get(QStringLiteral("b"), index);
    int loaded = 0;
    q->onLoaded([&](const LoadAnswer&) {
        ++loaded;
        q.reset();
    });
    q->start();
    clock.advance(0);
    EXPECT_EQ(loaded, 1);
}

} // namespace
