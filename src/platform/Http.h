#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// One HTTP request with form variables. Every value is percent-encoded by the
// transport ("+" included); GET puts them in the query, POST in the body.
struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    QUrl url;
    QList<QPair<QString, QString>> vars;
    int timeoutMs = 15000;
};

struct HttpResponse {
    bool ok = false;     // a 2xx answer arrived
    int status = 0;      // HTTP status, 0 when no answer came
    QByteArray body;
    QString error;       // why it failed: "timeout", "connection refused", "HTTP 500", ...
};

// Sends requests with the app's user agent and answers on the main thread, never
// from inside send(). A request can be cancelled by dropping interest: the callback
// holds whatever weak references its owner needs.
class HttpTransport {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    virtual ~HttpTransport() = default;
    virtual void send(const HttpRequest& request, Callback done) = 0;
};
