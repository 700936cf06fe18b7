/*
 * Sends a batch of named requests together and gathers the answers by name. add() fills the batch
 * until start() hands it to the transport; each answer then comes back through arrived(), which
 * stores it, calls the matching callback and then dispatches the matching event. An empty batch
 * completes inside start() itself. Since the queue may be destroyed while answers are outstanding
 * or during a report, code that must notice this goes through the shared alive_ token.
 */
#include "platform/LoaderQueue.h"

LoaderQueue::LoaderQueue(HttpTransport& transport, QString name)
    : transport_(transport), name_(std::move(name)), alive_(std::make_shared<LoaderQueue*>(this))
{
}

LoaderQueue::~LoaderQueue()
{
    *alive_ = nullptr;
}

void LoaderQueue::add(const QString& loadName, HttpRequest request)
{
    if (started_)
        return;
    request.userAgent = kUserAgent;
    // A name added twice keeps its first place and takes the later request: adding a, b, a sends a
    // with its new request, then b.
    if (!requests_.contains(loadName))
        order_.append(loadName);
    requests_.insert(loadName, std::move(request));
}

void LoaderQueue::get(const QString& loadName, const QUrl& url, FormVars vars)
{
    add(loadName, HttpRequest::get(url, std::move(vars)));
}

void LoaderQueue::post(const QString& loadName, const QUrl& url, FormVars vars)
{
    add(loadName, HttpRequest::post(url, std::move(vars)));
}

void LoaderQueue::start()
{
    if (started_)
        return;
    started_ = true;
    if (order_.isEmpty()) {
        completed_ = true;
        if (onComplete_)
            onComplete_(*this);
        dispatch(QStringLiteral("complete"));
        return;
    }
    // The transport may answer after the queue is gone, so the callback holds this token weakly
    // instead of the queue itself.
    std::weak_ptr<LoaderQueue*> weak = alive_;
    for (const QString& loadName : std::as_const(order_)) {
        transport_.send(requests_.value(loadName), [weak, loadName](const HttpResponse& response) {
            const auto alive = weak.lock();
            if (alive && *alive)
                (*alive)->arrived(loadName, response);
        });
    }
}

void LoaderQueue::cancel()
{
    cancelled_ = true;
    // New token: callbacks holding the old one find it expired.
    *alive_ = nullptr;
    alive_ = std::make_shared<LoaderQueue*>(this);
}

void LoaderQueue::arrived(const QString& loadName, const HttpResponse& response)
{
    if (cancelled_)
        return;
    LoadAnswer a{loadName, response};
    // Stored before the reports, so answer() and text() already find it from inside a callback.
    answers_.insert(loadName, a);
    if (completed_ || failed_)
        return;

    // A report may destroy the queue; keep a token to notice.
    std::weak_ptr<LoaderQueue*> weak = alive_;
    // The transport's callback keeps the token locked while this runs, so lock() succeeds even
    // after destruction; the null set by the destructor or cancel() is what tells.
    auto gone = [&weak] {
        const auto p = weak.lock();
        return !p || !*p;
    };

    if (!response.ok) {
        failed_ = true;
        // Copies: a report may destroy the queue and its callbacks with it.
        if (auto fn = onError_)
            fn(a);
        if (gone())
            return;
        dispatch(QStringLiteral("error"), {{QStringLiteral("name"), loadName},
                                           {QStringLiteral("error"), response.error},
                                           {QStringLiteral("status"), response.status}});
        return;
    }
    if (auto fn = onLoaded_)
        fn(a);
    if (gone())
        return;
    dispatch(QStringLiteral("loaded"), {{QStringLiteral("name"), loadName}});
    if (gone())
        return;
    // With loads a and b, the success of a returns here because b has no answer yet; b's success
    // then completes the queue.
    for (const QString& n : std::as_const(order_))
        if (!answers_.contains(n) || !answers_.value(n).ok())
            return;
    completed_ = true;
    if (auto fn = onComplete_)
        fn(*this);
    if (gone())
        return;
    dispatch(QStringLiteral("complete"));
}

std::optional<LoadAnswer> LoaderQueue::answer(const QString& loadName) const
{
    const auto it = answers_.constFind(loadName);
    if (it == answers_.constEnd())
        return std::nullopt;
    return *it;
}

QString LoaderQueue::text(const QString& loadName) const
{
    const auto a = answer(loadName);
    return a && a->ok() ? a->text() : QString();
}

std::unique_ptr<LoaderQueue> LoaderQueue::single(HttpTransport& transport, const QString& loadName,
                                                 HttpRequest request, std::function<void(const LoadAnswer&)> done)
{
    auto q = std::make_unique<LoaderQueue>(transport, loadName);
    q->add(loadName, std::move(request));
    // Both callbacks share one copy of done, and a single load reaches only one of them.
    auto shared = std::make_shared<std::function<void(const LoadAnswer&)>>(std::move(done));
    q->onLoaded([shared](const LoadAnswer& a) {
        if (*shared)
            (*shared)(a);
    });
    q->onError([shared](const LoadAnswer& a) {
        if (*shared)
            (*shared)(a);
    });
    q->start();
    return q;
}
