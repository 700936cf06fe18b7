/*
 * Answers HTTP requests from scripted rules instead of a network. Rules pair a matcher with an
 * answer; send records the request, picks a rule, turns its answer into a response and delivers
 * that through the scheduler, so the callback never runs inside send.
 */
#include "platform/FakeHttp.h"

FakeAnswer FakeAnswer::json(const QJsonObject& obj)
{
    return json(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

FakeAnswer FakeAnswer::json(const QByteArray& text)
{
    FakeAnswer a;
    a.body = text;
    return a;
}

FakeAnswer FakeAnswer::text(const QByteArray& text)
{
    return json(text);
}

FakeAnswer FakeAnswer::httpStatus(int status, const QByteArray& body)
{
    FakeAnswer a;
    a.status = status;
    a.body = body;
    return a;
}

// The error text is what marks a failure: send reports status 0 and no body whenever it is set.
FakeAnswer FakeAnswer::failure(const QString& reason)
{
    FakeAnswer a;
    a.status = 0;
    a.error = reason;
    return a;
}

FakeAnswer FakeAnswer::silence()
{
    FakeAnswer a;
    a.never = true;
    return a;
}

// Changes a copy, so calls can be chained, as in json(x).late(500).limited(2), and the original
// can be reused.
FakeAnswer FakeAnswer::late(qint64 ms) const
{
    FakeAnswer a = *this;
    a.delayMs = ms;
    return a;
}

FakeAnswer FakeAnswer::limited(int n) const
{
    FakeAnswer a = *this;
    a.times = n;
    return a;
}

FakeHttpTransport::FakeHttpTransport(Scheduler& scheduler) : scheduler_(scheduler) {}

FakeHttpTransport::~FakeHttpTransport() = default;

void FakeHttpTransport::on(Matcher match, FakeAnswer answer)
{
    rules_.push_back({std::move(match), std::move(answer)});
}

void FakeHttpTransport::onVars(const FormVars& vars, FakeAnswer answer)
{
    on(
        [vars](const HttpRequest& r) {
            // All the pairs have to match; an empty list matches every request.
            for (const auto& [k, v] : vars)
                if (!r.hasVar(k) || r.var(k) != v)
                    return false;
            return true;
        },
        std::move(answer));
}

void FakeHttpTransport::onView(const QString& view, FakeAnswer answer)
{
    onVars({{QStringLiteral("view"), view}}, std::move(answer));
}

void FakeHttpTransport::onView(const QString& view, const QString& task, FakeAnswer answer)
{
    onVars({{QStringLiteral("view"), view}, {QStringLiteral("task"), task}}, std::move(answer));
}

void FakeHttpTransport::onPath(const QString& suffix, FakeAnswer answer)
{
    on([suffix](const HttpRequest& r) { return r.url.path().endsWith(suffix); }, std::move(answer));
}

std::vector<HttpRequest> FakeHttpTransport::requestsWith(const QString& var, const QString& value) const
{
    std::vector<HttpRequest> out;
    for (const auto& r : requests_)
        if (r.hasVar(var) && r.var(var) == value)
            out.push_back(r);
    return out;
}

void FakeHttpTransport::send(const HttpRequest& request, Callback done)
{
    // Recorded before a rule is sought, so requests that never get an answer are listed too.
    requests_.push_back(request);

    FakeAnswer answer = fallback_;
    // The newest rule wins. A used-up one is skipped, so older rules show through: after a general
    // rule, a matching one with limited(1) answers once and then the general one takes over. A
    // `times` of zero or less sets no limit.
    for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
        if (it->answer.times > 0 && it->used >= it->answer.times)
            continue;
        if (it->match && it->match(request)) {
            ++it->used;
            answer = it->answer;
            break;
        }
    }

    HttpResponse response;
    response.status = answer.error.isEmpty() ? answer.status : 0;
    response.ok = answer.error.isEmpty() && answer.status >= 200 && answer.status < 300;
    response.body = response.status ? answer.body : QByteArray();
    response.error = !answer.error.isEmpty() ? answer.error
                     : response.ok           ? QString()
                                             : QStringLiteral("HTTP %1").arg(answer.status);

    // A delay equal to the timeout already counts as timed out: with 1000 ms for both, the caller
    // gets "timeout" at 1000.
    const bool timesOut = request.timeoutMs > 0 && (answer.never || answer.delayMs >= request.timeoutMs);
    // Silence without a timeout never calls back and is not counted as pending.
    if (answer.never && !timesOut)
        return;
    if (timesOut) {
        response = HttpResponse{};
        response.error = QStringLiteral("timeout");
    }
    const qint64 delay = timesOut ? request.timeoutMs : answer.delayMs;

    // Answers outlive nothing: the pending count is shared, the callback owns its own state.
    std::shared_ptr<int> pending = pending_;
    ++*pending;
    scheduler_.callLater(delay, [pending, response, done = std::move(done)] {
        // Lowered before the callback runs, so the callback sees a count without its own request.
        --*pending;
        if (done)
            done(response);
    });
}
