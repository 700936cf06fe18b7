#pragma once

#include "platform/Http.h"
#include "runtime/Scheduler.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <vector>

// What the fake transport answers to a matching request.
struct FakeAnswer {
    int status = 200;
    QByteArray body;
    QString error;        // non-empty: the request fails with this reason, no body
    qint64 delayMs = 0;   // answers come at least one scheduler pass later
    bool never = false;   // no answer at all (the request's time-out still fires)
    int times = 0;        // > 0: the rule answers this many requests, then steps aside

    static FakeAnswer json(const QJsonObject& obj);
    static FakeAnswer json(const QByteArray& text);
    static FakeAnswer text(const QByteArray& text);
    static FakeAnswer httpStatus(int status, const QByteArray& body = {});
    static FakeAnswer failure(const QString& reason); // e.g. "connection refused"
    static FakeAnswer silence();                       // never answers
    FakeAnswer late(qint64 ms) const;
    FakeAnswer once() const { return limited(1); }
    FakeAnswer limited(int n) const;
};

// A transport for tests: records every request and answers from a table of rules,
// always through the scheduler (never from inside send()), honouring the request's
// time-out the way the network would. The rule added last that matches wins, so a
// test can put a one-off answer on top of a standing one. Unmatched requests get 404.
class FakeHttpTransport final : public HttpTransport {
public:
    using Matcher = std::function<bool(const HttpRequest&)>;

    explicit FakeHttpTransport(Scheduler& scheduler);
    ~FakeHttpTransport() override;

    void send(const HttpRequest& request, Callback done) override;

    void on(Matcher match, FakeAnswer answer);
    // Matches when every given variable has the given value (form or query).
    void onVars(const FormVars& vars, FakeAnswer answer);
    void onView(const QString& view, FakeAnswer answer);
    void onView(const QString& view, const QString& task, FakeAnswer answer);
    // Matches when the URL's path ends with `suffix` (e.g. "app_text.css").
    void onPath(const QString& suffix, FakeAnswer answer);
    void setFallback(FakeAnswer answer) { fallback_ = std::move(answer); }
    void clearRules() { rules_.clear(); }

    const std::vector<HttpRequest>& requests() const { return requests_; }
    std::vector<HttpRequest> requestsWith(const QString& var, const QString& value) const;
    std::vector<HttpRequest> requestsToView(const QString& view) const { return requestsWith(QStringLiteral("view"), view); }
    int count() const { return static_cast<int>(requests_.size()); }
    const HttpRequest& last() const { return requests_.back(); }
    void clearRecord() { requests_.clear(); }
    // Requests sent whose answer (or time-out) has not been delivered yet.
    int pending() const { return *pending_; }

private:
    struct Rule {
        Matcher match;
        FakeAnswer answer;
        int used = 0;
    };
    Scheduler& scheduler_;
    std::vector<Rule> rules_;
    FakeAnswer fallback_ = FakeAnswer::httpStatus(404, "not found");
    std::vector<HttpRequest> requests_;
    std::shared_ptr<int> pending_ = std::make_shared<int>(0);
};
