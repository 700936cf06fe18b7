/*
 * Turns what the app does into stamped JSON lines, written to a file, kept in memory, or both.
 * attach() puts dispatch observers on the root and the stage, and wraps the platform's transport,
 * image source and URL opener in classes that record a call and pass it on. These hooks and the
 * reporting methods such as screen() end in Sink::write(), which scrubs the texts, adds the clocks
 * and stores the line. The Trace owns the Sink and the hooks hold it weakly, so the wrappers can
 * outlive the Trace and then just forward. Lines written before open() or keepLines() are stored
 * nowhere.
 */
#include "driver/Trace.h"

#include "Initialize.h"
#include "platform/Images.h"
#include "platform/UrlOpener.h"
#include "display/Stage.h"

#include <QDateTime>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>

// Held by shared_ptr in the Trace and by weak_ptr in the observers and wrappers, so none of those
// keeps it, or its file, alive.
struct Trace::Sink {
    Initialize* app = nullptr; // null once the trace is gone: nothing more is written
    std::unique_ptr<QFile> file;
    bool keep = false;
    QList<QJsonObject> lines;
    int nextRequest = 1;

    // Asked for anew with each line rather than stored, so a line is scrubbed with what the app
    // returns at that moment.
    Redaction redaction() const { return app ? app->redaction() : Redaction(); }

    // The fields whose texts may carry what the user typed or the server sent; the
    // others are the trace's own words (kinds, event names, methods).
    static bool freeText(const QString& field)
    {
        // write() scrubs just these four fields and passes the others on as they come, so text
        // from the user or the server has to go under one of these names.
        return field == QLatin1String("url") || field == QLatin1String("error") || field == QLatin1String("vars") ||
               field == QLatin1String("name");
    }

    static QJsonValue scrubValue(const QJsonValue& v, const Redaction& redaction)
    {
        if (v.isString())
            return redaction.apply(v.toString());
        // Recurses because "vars" is an array of [name, value] arrays: both strings of a pair are
        // scrubbed. Numbers, booleans and objects come back unchanged.
        if (v.isArray()) {
            QJsonArray out;
            for (const QJsonValue& item : v.toArray())
                out.append(scrubValue(item, redaction));
            return out;
        }
        return v;
    }

    void write(QJsonObject line)
    {
        if (!app)
            return;
        const Redaction redaction = this->redaction();
        const bool event = line.value(QStringLiteral("kind")).toString() == QLatin1String("event");
        // An event's "name" is its type and stays as it is, while the "name" of a screen line is
        // scrubbed. Assigning through the iterator adds no key, so the loop stays valid; the
        // clocks go in after it.
        for (auto it = line.begin(); it != line.end(); ++it)
            if (freeText(it.key()) && !(event && it.key() == QLatin1String("name")))
                it.value() = scrubValue(it.value(), redaction);
        // The clocks are inserted last, so they replace fields of the same names handed in by a
        // caller.
        line.insert(QStringLiteral("t"), double(app->scheduler().now()));
        line.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        // Whole microseconds divided by 1e6: 1700000000123456 becomes 1700000000.123456, which a
        // double still holds to the microsecond.
        line.insert(QStringLiteral("wall"),
                    double(std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count()) / 1e6);
        if (file) {
            file->write(QJsonDocument(line).toJson(QJsonDocument::Compact));
            file->write("\n");
            // Flushed line by line, so a script following the file sees each one at once and the
            // lines survive an abrupt end of the process.
            file->flush();
        }
        if (keep)
            lines.append(line);
    }
};

namespace {

// Keeps the scheme, host, port and path; what is cut here never gets as far as Sink::write().
QString plainUrl(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

// The app's transport, seen by the trace.
class TracingTransport final : public HttpTransport {
public:
    TracingTransport(std::unique_ptr<HttpTransport> inner, std::weak_ptr<Trace::Sink> sink)
        : inner_(std::move(inner)), sink_(std::move(sink))
    {
    }

    void send(const HttpRequest& request, Callback done) override
    {
        // 0 means that no request line was written; real ids start at 1. The callback below tests
        // it, so no answer line appears without its request.
        int id = 0;
        if (const auto sink = sink_.lock(); sink && sink->app) {
            id = sink->nextRequest++;
            QJsonArray vars;
            // Redaction by variable name happens here, while names and values are still paired;
            // write() sees plain arrays and takes out only the values the app holds.
            for (const auto& [name, value] : Trace::redacted(request.allVars(), sink->redaction()))
                vars.append(QJsonArray{name, value});
            sink->write({{QStringLiteral("kind"), QStringLiteral("request")},
                         {QStringLiteral("id"), id},
                         {QStringLiteral("method"), request.methodName()},
                         {QStringLiteral("url"), plainUrl(request.url)},
                         {QStringLiteral("vars"), vars}});
        }
        // Called after the request line is written, so that line comes first even if the answer is
        // immediate. The callback writes the answer line before it calls `done`, so lines the
        // caller causes come after it, and the caller gets its response even when the trace is
        // gone.
        inner_->send(request, [sink = sink_, id, done = std::move(done)](const HttpResponse& response) {
            if (const auto s = sink.lock(); s && id > 0)
                s->write({{QStringLiteral("kind"), QStringLiteral("answer")},
                          {QStringLiteral("id"), id},
                          {QStringLiteral("ok"), response.ok},
                          {QStringLiteral("status"), response.status},
                          {QStringLiteral("error"), response.error},
                          {QStringLiteral("bytes"), double(response.body.size())}});
            if (done)
                done(response);
        });
    }

private:
    std::unique_ptr<HttpTransport> inner_;
    std::weak_ptr<Trace::Sink> sink_;
};

class TracingImageSource final : public ImageSource {
public:
    TracingImageSource(std::unique_ptr<ImageSource> inner, std::weak_ptr<Trace::Sink> sink)
        : inner_(std::move(inner)), sink_(std::move(sink))
    {
    }

    void load(const ImageRequest& request, Done done) override
    {
        // Records the load when it is asked for; its outcome isn't traced.
        if (const auto sink = sink_.lock())
            sink->write({{QStringLiteral("kind"), QStringLiteral("image")}, {QStringLiteral("url"), plainUrl(request.url)}});
        inner_->load(request, std::move(done));
    }

private:
    std::unique_ptr<ImageSource> inner_;
    std::weak_ptr<Trace::Sink> sink_;
};

// Outside addresses the app opens: the scheme, and for web addresses the host (mail
// addresses and phone numbers are personal).
class TracingUrlOpener final : public UrlOpener {
public:
    TracingUrlOpener(std::unique_ptr<UrlOpener> inner, std::weak_ptr<Trace::Sink> sink)
        : inner_(std::move(inner)), sink_(std::move(sink))
    {
    }

protected:
    bool openAllowed(const QUrl& url) override
    {
        // Opened before the line is written, because the line carries the result.
        const bool opened = inner_->open(url);
        if (const auto sink = sink_.lock()) {
            QJsonObject line{{QStringLiteral("kind"), QStringLiteral("url")},
                             {QStringLiteral("scheme"), url.scheme().toLower()},
                             {QStringLiteral("opened"), opened}};
            if (url.scheme().startsWith(QLatin1String("http"), Qt::CaseInsensitive))
                line.insert(QStringLiteral("host"), url.host());
            sink->write(line);
        }
        return opened;
    }

private:
    std::unique_ptr<UrlOpener> inner_;
    std::weak_ptr<Trace::Sink> sink_;
};

} // namespace

Trace::Trace(Initialize& app) : app_(app), sink_(std::make_shared<Sink>())
{
    sink_->app = &app;
}

// The app must outlive the Trace, since an attached one calls into it here. The stage needn't,
// hence the weak pointer.
Trace::~Trace()
{
    if (attached_) {
        app_.setDispatchObserver({});
        if (const auto stage = stage_.lock())
            stage->setDispatchObserver({});
    }
    // The wrappers stay in the platform bundle; without the app they write nothing.
    sink_->app = nullptr;
}

bool Trace::open(const QString& path, QString* why, bool append)
{
    const QFileInfo info(path);
    // The result of mkpath() isn't looked at: a folder that can't be made shows as a failed open()
    // below.
    if (!info.absoluteDir().exists())
        QDir().mkpath(info.absolutePath());
    // Opened as a local first, so the sink keeps the file it had when this one fails.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate) | QIODevice::Text)) {
        if (why)
            *why = file->errorString();
        return false;
    }
    sink_->file = std::move(file);
    return true;
}

void Trace::keepLines(bool on)
{
    // Applies to lines written from now on; switching it off leaves those already kept.
    sink_->keep = on;
}

const QList<QJsonObject>& Trace::lines() const
{
    // A reference into the sink: the list grows with later lines and lives only as long as the
    // Trace.
    return sink_->lines;
}

void Trace::attach()
{
    // A second pass would wrap the wrappers and write each request twice.
    if (attached_)
        return;
    attached_ = true;
    watch(app_, QStringLiteral("root"));
    if (Stage* stage = app_.get<Stage>()) {
        watch(*stage, QStringLiteral("stage"));
        stage_ = stage->weak_from_this();
    }
    Platform& p = app_.platform();
    // Each wrapper takes ownership of the object it replaces. A service the platform lacks stays
    // null, so callers can still test for it.
    if (p.http)
        p.http = std::make_unique<TracingTransport>(std::move(p.http), sink_);
    if (p.images)
        p.images = std::make_unique<TracingImageSource>(std::move(p.images), sink_);
    if (p.urls)
        p.urls = std::make_unique<TracingUrlOpener>(std::move(p.urls), sink_);
}

void Trace::watch(EventDispatcher& target, const QString& on)
{
    std::weak_ptr<Sink> sink = sink_;
    target.setDispatchObserver([sink, on](const Event& e) {
        if (const auto s = sink.lock())
            s->write({{QStringLiteral("kind"), QStringLiteral("event")},
                      {QStringLiteral("on"), on},
                      {QStringLiteral("name"), e.type()}});
    });
}

void Trace::screen(const QString& change, const QString& name, const QString& targetView, const QJsonObject& extra)
{
    // Starts from `extra`, so the arguments win over a field of the same name there; line() does
    // the same with "kind".
    QJsonObject fields = extra;
    fields.insert(QStringLiteral("change"), change);
    fields.insert(QStringLiteral("name"), name);
    fields.insert(QStringLiteral("targetView"), targetView);
    line(QStringLiteral("screen"), fields);
}

void Trace::line(const QString& kind, const QJsonObject& fields)
{
    QJsonObject l = fields;
    l.insert(QStringLiteral("kind"), kind);
    sink_->write(l);
}

void Trace::webView(const QString& change, const QJsonObject& details)
{
    QJsonObject fields = details;
    fields.insert(QStringLiteral("change"), change);
    line(QStringLiteral("webview"), fields);
}

void Trace::frame(int number)
{
    sink_->write({{QStringLiteral("kind"), QStringLiteral("frame")}, {QStringLiteral("n"), number}});
}

void Trace::location(double lat, double lon)
{
    sink_->write({{QStringLiteral("kind"), QStringLiteral("location")},
                  {QStringLiteral("lat"), lat},
                  {QStringLiteral("lon"), lon}});
}

bool Trace::secretVariable(const QString& name)
{
    return Redaction::personalName(name);
}

FormVars Trace::redacted(const FormVars& vars, const Redaction& redaction)
{
    // Works on a copy that keeps order and duplicates. An empty value stays empty even under a
    // secret name, so the trace still shows that nothing was sent in it.
    FormVars out = vars;
    for (auto& [name, value] : out)
        if (!value.isEmpty())
            value = secretVariable(name) ? REDACTED : redaction.apply(value);
    return out;
}
