/*
 * Sends HTTP requests through Qt and turns each reply into one HttpResponse for its callback.
 * send() files the reply in pending_, and the time-out and size handlers only mark that entry and
 * abort. Each ending then goes through finished(), which takes the entry out and decides status,
 * error and body. An entry in pending_ therefore means the callback is still owed.
 */
#include "platform/QtHttp.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

QtHttpTransport::QtHttpTransport(QObject* parent) : QObject(parent)
{
    // Redirects are followed except from https down to http.
    nam_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QtHttpTransport::~QtHttpTransport()
{
    // The keys are copied and the table cleared first, so an abort finds no entry and calls no
    // callback. The replies are deleted directly, without waiting for an event loop that may no
    // longer run.
    const auto replies = pending_.keys();
    pending_.clear();
    for (QNetworkReply* reply : replies) {
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
}

void QtHttpTransport::failLater(Callback done, const QString& reason)
{
    // Goes through the event loop so that send() returns before the callback runs, as with a real
    // request. With this as context, the timer's call is dropped if the transport goes first.
    QTimer::singleShot(0, this, [done = std::move(done), reason] {
        HttpResponse r;
        r.error = reason;
        if (done)
            done(r);
    });
}

void QtHttpTransport::send(const HttpRequest& request, Callback done)
{
    const QUrl url = request.wireUrl();
    const QString scheme = url.scheme().toLower();
    // The host is checked on its own: "http:" has a fitting scheme but nowhere to connect to.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        failLater(std::move(done), QStringLiteral("invalid address"));
        return;
    }

    QNetworkRequest nr(url);
    nr.setHeader(QNetworkRequest::UserAgentHeader,
                 request.userAgent.isEmpty() ? QByteArray(kAppUserAgent) : request.userAgent);
    nr.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    nr.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkReply* reply = nullptr;
    if (request.method == HttpRequest::Method::Post) {
        nr.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = nam_.post(nr, request.wireBody());
    } else {
        reply = nam_.get(nr);
    }
    // Must come before the handlers are connected, since they look the reply up here and ignore
    // one they can't find.
    pending_.insert(reply, Pending{std::move(done)});

    // Zero or less means no time-out of our own. The timer belongs to the reply and dies with it;
    // it measures the whole request, not the silence between packets.
    if (request.timeoutMs > 0) {
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, reply] {
            auto it = pending_.find(reply);
            if (it == pending_.end())
                return;
            // Set before abort(), which emits finished and so may erase this entry; the iterator
            // must not be used afterwards.
            it->timedOut = true;
            reply->abort();
        });
        timer->start(request.timeoutMs);
    }
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // The total is -1 while the length is unknown, so then only the received bytes count. A
        // declared length over the limit aborts at the first progress report, before the body is
        // in; exactly the limit passes.
        if (received <= maxBody_ && total <= maxBody_)
            return;
        auto it = pending_.find(reply);
        if (it == pending_.end() || it->tooLarge)
            return;
        it->tooLarge = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void QtHttpTransport::finished(QNetworkReply* reply)
{
    auto it = pending_.find(reply);
    if (it == pending_.end())
        return;
    // Moved out and erased before the callback runs, because the callback may call send() and
    // change the table.
    Pending p = std::move(*it);
    pending_.erase(it);
    reply->deleteLater();

    HttpResponse r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto error = reply->error();
    // Our own aborts are tested first: such a reply may already carry status 200, and its Qt error
    // would only say it was cancelled.
    if (p.timedOut) {
        r.status = 0;
        r.error = QStringLiteral("timeout");
    } else if (p.tooLarge) {
        r.status = 0;
        r.error = QStringLiteral("too large");
    } else if (r.status >= 400 || (r.status > 0 && r.status < 200)) {
        r.body = reply->readAll();
        r.error = QStringLiteral("HTTP %1").arg(r.status);
    } else if (error != QNetworkReply::NoError) {
        // A connection lost halfway may have had status 200; zero tells the receiver that no full
        // answer came.
        r.status = 0;
        switch (error) {
        case QNetworkReply::ConnectionRefusedError:
            r.error = QStringLiteral("connection refused");
            break;
        case QNetworkReply::RemoteHostClosedError:
            r.error = QStringLiteral("connection closed");
            break;
        case QNetworkReply::HostNotFoundError:
            r.error = QStringLiteral("host not found");
            break;
        case QNetworkReply::TimeoutError:
            r.error = QStringLiteral("timeout");
            break;
        default:
            r.error = reply->errorString();
            break;
        }
    } else {
        r.body = reply->readAll();
        r.ok = true;
    }
    if (p.done)
        p.done(r);
}
