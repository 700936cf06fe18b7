#pragma once

#include "runtime/Events.h"
#include "platform/Http.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// What one named load brought back.
struct LoadAnswer {
    QString name;
    HttpResponse response;

    bool ok() const { return response.ok; }
    QString text() const { return response.text(); }
    const QByteArray& body() const { return response.body; }
    const QString& error() const { return response.error; }
};

// Named text loads over a transport, sent together by start() and handed back by
// load name on the main thread. The queue completes once, when every load has
// answered successfully, or fails once, at the first failed load (the others are
// still kept as they arrive but no further report comes). Every request carries
// the user agent "vennot". Destroying the queue drops answers still on their way.
//
// Events on the queue: "loaded" (field "name") per successful load, then
// "complete"; or "error" (fields "name", "error", "status") once.
class LoaderQueue : public EventDispatcher {
public:
    static constexpr const char* kUserAgent = kAppUserAgent;

    explicit LoaderQueue(HttpTransport& transport, QString name = {});
    ~LoaderQueue() override;

    const QString& name() const { return name_; }

    // Adds a load; a load added under a name already used replaces it (before start).
    void add(const QString& loadName, HttpRequest request);
    void get(const QString& loadName, const QUrl& url, FormVars vars = {});
    void post(const QString& loadName, const QUrl& url, FormVars vars = {});

    void onLoaded(std::function<void(const LoadAnswer&)> fn) { onLoaded_ = std::move(fn); }
    void onComplete(std::function<void(LoaderQueue&)> fn) { onComplete_ = std::move(fn); }
    void onError(std::function<void(const LoadAnswer&)> fn) { onError_ = std::move(fn); }

    // Sends every load added so far. A second start() does nothing.
    void start();
    // Drops interest in every answer still on its way; no report follows.
    void cancel();

    bool started() const { return started_; }
    bool completed() const { return completed_; }
    bool failed() const { return failed_; }
    bool finished() const { return completed_ || failed_ || cancelled_; }

    QStringList loadNames() const { return order_; }
    std::optional<LoadAnswer> answer(const QString& loadName) const;
    // The answer's text, empty while absent or failed.
    QString text(const QString& loadName) const;

    // One request under one name, reported through `done` (success or failure).
    // The returned queue must be kept alive for the answer to arrive.
    static std::unique_ptr<LoaderQueue> single(HttpTransport& transport, const QString& loadName, HttpRequest request,
                                               std::function<void(const LoadAnswer&)> done);

private:
    void arrived(const QString& loadName, const HttpResponse& response);

    HttpTransport& transport_;
    QString name_;
    QStringList order_;
    QHash<QString, HttpRequest> requests_;
    QHash<QString, LoadAnswer> answers_;
    std::function<void(const LoadAnswer&)> onLoaded_;
    std::function<void(LoaderQueue&)> onComplete_;
    std::function<void(const LoadAnswer&)> onError_;
    std::shared_ptr<LoaderQueue*> alive_;
    bool started_ = false, completed_ = false, failed_ = false, cancelled_ = false;
};
