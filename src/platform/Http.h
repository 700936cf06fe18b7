#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

using FormVars = QList<QPair<QString, QString>>;

// Every request of the app carries this user agent.
inline constexpr char kAppUserAgent[] = "vennot";

// One HTTP request with form variables. Every value is percent-encoded by the
// transport ("+" included); GET puts them in the query, POST in the body.
struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    QUrl url;
    FormVars vars;
    int timeoutMs = 15000; // 0: no time-out
    QByteArray userAgent = kAppUserAgent;

    static HttpRequest get(const QUrl& url, FormVars vars = {});
    static HttpRequest post(const QUrl& url, FormVars vars = {});

    // The value of a variable, from the form variables or else the URL's query
    // (decoded); empty when absent.
    QString var(const QString& name) const;
    bool hasVar(const QString& name) const;
    // The form variables and the URL's own query items, in that order.
    FormVars allVars() const;
    // The URL as it goes on the wire: for GET with the encoded variables appended.
    QUrl wireUrl() const;
    QByteArray wireBody() const; // POST only
    QString methodName() const { return method == Method::Get ? QStringLiteral("GET") : QStringLiteral("POST"); }
};

// application/x-www-form-urlencoded, every byte outside A-Z a-z 0-9 - . _ ~
// percent-encoded (UTF-8), so "+", "&", "=" and spaces never change meaning.
QByteArray encodeFormVars(const FormVars& vars);

struct HttpResponse {
    bool ok = false;     // a 2xx answer arrived
    int status = 0;      // HTTP status, 0 when no answer came
    QByteArray body;
    QString error;       // why it failed: "timeout", "connection refused", "HTTP 500", ...

    QString text() const { return QString::fromUtf8(body); }
};

// Sends requests with the request's user agent and answers on the main thread, never
// from inside send(). A request can be cancelled by dropping interest: the callback
// holds whatever weak references its owner needs.
class HttpTransport {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    virtual ~HttpTransport() = default;
    virtual void send(const HttpRequest& request, Callback done) = 0;
};
