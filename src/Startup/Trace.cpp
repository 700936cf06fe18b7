/*
 * Logs what the app does as JSON lines, to a file, to a list in memory, or to both. Once attached,
 * it observes the events of the app and the stage and puts wrappers around the platform's
 * transport, image source and URL opener; these log a call and pass it on to the object they wrap.
 * The lines all go through one shared Sink, which stamps them and masks the secrets held at that
 * moment. The wrappers hold the Sink weakly, so they can outlive the trace and then just pass
 * calls on.
 */
#include "Startup/Trace.h"

#include "Initialize.h"
#include "Startup/Defaults.h"
#include "platform/Images.h"
#include "platform/UrlOpener.h"
#include "display/Stage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

// The Trace owns this through a shared pointer, while observers and wrappers lock a weak one for
// the length of a write. A request answered after the trace has ended therefore finds no sink
// instead of a dangling one.
struct Trace::Sink {
    Initialize* app = nullptr; // null once the trace is gone: nothing more is written
    std::unique_ptr<QFile> file;
    bool keep = false;
    QList<QJsonObject> lines;
    // Starts at 1 because 0 marks a request that was sent without being logged.
    int nextRequest = 1;

    // The secret values the app holds now; the app key always, the user's once known.
    QStringList secrets() const
    {
        QStringList out;
        if (!app)
            return out;
        out << app->config().APP_KEY;
        if (const Defaults* d = app->get<Defaults>())
            out << d->password << d->webtoken;
        // Short values would match ordinary text: masking a one-letter password would cut up words
        // all over the line.
        out.removeIf([](const QString& s) { return s.size() < 4; });
        return out;
    }

    QString scrub(QString text, const QStringList& secretValues) const
    {
        for (const QString& s : secretValues) {
            text.replace(s, Trace::REDACTED);
            // Inside an address a secret may stand percent-encoded: "a b&c" becomes "a%20b%26c".
            // The second pass is needed just when the two spellings differ.
            const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(s));
            if (encoded != s)
                text.replace(encoded, Trace::REDACTED);
        }
        return text;
    }

    // The stamps replace fields named t or time that the caller has set. Does nothing once the app
    // is null, so callers needn't check first.
    void write(QJsonObject line)
    {
        if (!app)
            return;
        line.insert(QStringLiteral("t"), double(app->scheduler().now()));
        line.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        QByteArray json = QJsonDocument(line).toJson(QJsonDocument::Compact);
        // Read anew for each line, so a changed password is masked from the next line on. Masking
        // the finished text rather than chosen fields also reaches nested values.
        const QStringList secretValues = secrets();
        const QString text = scrub(QString::fromUtf8(json), secretValues);
        if (file) {
            file->write(text.toUtf8());
            file->write("\n");
            // Flushed per line, so the lines before a crash have already left QFile's buffer.
            file->flush();
        }
        // Read back from the masked text, so the kept lines hold the same masked values as the
        // file.
        if (keep)
            lines.append(QJsonDocument::fromJson(text.toUtf8()).object());
    }
};

namespace {

// Query, fragment and user info can carry tokens or personal values, so they are cut:
// /img?id=5#top is logged as /img.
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
        int id = 0;
        if (const auto sink = sink_.lock(); sink && sink->app) {
            id = sink->nextRequest++;
            QJsonArray vars;
            // Masks a copy; the request passed on below keeps its real values.
            for (const auto& [name, value] : Trace::redacted(request.allVars()))
                vars.append(QJsonArray{name, value});
            sink->write({{QStringLiteral("kind"), QStringLiteral("request")},
                         {QStringLiteral("id"), id},
                         {QStringLiteral("method"), request.methodName()},
                         {QStringLiteral("url"), plainUrl(request.url)},
                         {QStringLiteral("vars"), vars}});
        }
        // The callback holds the weak sink and not this wrapper, so the answer may come after
        // either is gone. An id of 0 means the request has no line, so its answer gets none. Of
        // the body just the size is logged.
        inner_->send(request, [sink = sink_, id, done = std::move(done)](const HttpResponse& response) {
            if (const auto s = sink.lock(); s && id > 0)
                s->write({{QStringLiteral("kind"), QStringLiteral("answer")},
                          {QStringLiteral("id"), id},
                          {QStringLiteral("ok"), response.ok},
                          {QStringLiteral("status"), response.status},
                          {QStringLiteral("error"), response.error},
                          {QStringLiteral("bytes"), double(response.body.size())}});
            // Outside the sink check, so the caller gets its answer whether or not the trace still
            // exists.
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
        // Written before the load starts: the line tells that an image was asked for, not that it
        // came.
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
        // Opened before logging, because the line records the result.
        const bool opened = inner_->open(url);
        if (const auto sink = sink_.lock()) {
            QJsonObject line{{QStringLiteral("kind"), QStringLiteral("url")},
                             {QStringLiteral("scheme"), url.scheme().toLower()},
                             {QStringLiteral("opened"), opened}};
            // The prefix covers both http and https; a mailto or tel address leaves just its
            // scheme.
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

Trace::~Trace()
{
    // Without attach there are no observers of this trace to remove. The stage is held weakly
    // because it may be gone before the trace.
    if (attached_) {
        app_.setDispatchObserver({});
        if (const auto stage = stage_.lock())
            stage->setDispatchObserver({});
    }
    // The wrappers stay in the platform bundle; without the app they write nothing.
    sink_->app = nullptr;
}

// Makes the folder when it is missing and empties an existing file. On failure it returns false,
// puts the reason in why when given, and leaves the sink's current file in place.
bool Trace::open(const QString& path, QString* why)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        QDir().mkpath(info.absolutePath());
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (why)
            *why = file->errorString();
        return false;
    }
    sink_->file = std::move(file);
    return true;
}

void Trace::keepLines(bool on)
{
    sink_->keep = on;
}

// Stays empty until keepLines(true). The reference points into the sink, so it is valid while the
// trace lives and its list grows with later writes.
const QList<QJsonObject>& Trace::lines() const
{
    return sink_->lines;
}

void Trace::attach()
{
    // A second pass would wrap the wrappers and log each request twice.
    if (attached_)
        return;
    attached_ = true;
    watch(app_, QStringLiteral("root"));
    // Without a stage at this moment just the root's events are observed, since a later stage
    // isn't looked for.
    if (Stage* stage = app_.get<Stage>()) {
        watch(*stage, QStringLiteral("stage"));
        stage_ = stage->weak_from_this();
    }
    Platform& p = app_.platform();
    // An absent service stays absent: a wrapper around null would make it look present and then
    // fail on its first call.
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
    // Captures the weak sink and the label, not the Trace itself.
    target.setDispatchObserver([sink, on](const Event& e) {
        if (const auto s = sink.lock())
            s->write({{QStringLiteral("kind"), QStringLiteral("event")},
                      {QStringLiteral("on"), on},
                      {QStringLiteral("name"), e.type()}});
    });
}

void Trace::screen(const QString& change, const QString& name, const QString& targetView, const QJsonObject& extra)
{
    QJsonObject fields = extra;
    // Inserted after extra, so these three win over fields of the same name in it.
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

void Trace::location(double lat, double lon)
{
    sink_->write({{QStringLiteral("kind"), QStringLiteral("location")},
                  {QStringLiteral("lat"), lat},
                  {QStringLiteral("lon"), lon}});
}

bool Trace::secretVariable(const QString& name)
{
    // Names are listed in lower case because the lookup lowers its argument: "AppKey" matches
    // "appkey".
    static const QSet<QString> names = {QStringLiteral("appkey"),   QStringLiteral("pw"),
                                        QStringLiteral("password"), QStringLiteral("webtoken"),
                                        QStringLiteral("token"),    QStringLiteral("servicetoken"),
                                        QStringLiteral("appinfo")};
    return names.contains(name.toLower());
}

FormVars Trace::redacted(const FormVars& vars)
{
    FormVars out = vars;
    for (auto& [name, value] : out)
        if (secretVariable(name) && !value.isEmpty())
            value = REDACTED;
    return out;
}
