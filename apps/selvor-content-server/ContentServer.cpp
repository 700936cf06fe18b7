#include "ContentServer.h"

#include "Startup/AppConfig.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr qsizetype kMaxHeader = 64 * 1024;
constexpr qsizetype kMaxBody = 8 * 1024 * 1024;

const QStringList& secretVars()
{
    static const QStringList names{QStringLiteral("appkey"),  QStringLiteral("password"),     QStringLiteral("pw"),
                                   QStringLiteral("webtoken"), QStringLiteral("token"),        QStringLiteral("serviceToken"),
                                   QStringLiteral("username"), QStringLiteral("appinfo")};
    return names;
}

FormVars decodeForm(const QByteArray& text)
{
    FormVars out;
    if (text.isEmpty())
        return out;
    for (const QByteArray& pair : text.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        QByteArray k = eq < 0 ? pair : pair.left(eq);
        QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Form encoding: "+" is a space, so a literal plus must come as %2B.
        k.replace('+', ' ');
        v.replace('+', ' ');
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(k)), QString::fromUtf8(QByteArray::fromPercentEncoding(v))});
    }
    return out;
}

bool validName(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re.match(s).hasMatch();
}

QByteArray contentTypeFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("json"))
        return "application/json; charset=utf-8";
    if (suffix == QLatin1String("css"))
        return "text/css; charset=utf-8";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("txt"))
        return "text/plain; charset=utf-8";
    if (suffix == QLatin1String("mp4"))
        return "video/mp4";
    return "application/octet-stream";
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    default:
        return "Status";
    }
}

// Keeps a log line one line, whatever a request sends.
QString printable(QString s)
{
    for (QChar& c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    return s;
}

QByteArray jsonError(const QString& text)
{
    QByteArray escaped = text.toUtf8();
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    return "{\"error\":\"" + escaped + "\"}";
}

} // namespace

QString ContentServer::Seen::var(const QString& name) const
{
    for (const auto& [k, v] : vars)
        if (k == name)
            return v;
    return {};
}

ContentServer::ContentServer(Options options, QObject* parent) : QObject(parent), options_(std::move(options))
{
    if (options_.appKey.isEmpty())
        options_.appKey = QString(AppConstants::DEFAULT_APP_KEY);
    log_ = [](const QString& line) {
        QTextStream err(stderr);
        err << line << '\n';
        err.flush();
    };
}

ContentServer::~ContentServer()
{
    stop();
}

bool ContentServer::start(QString* error)
{
    stop();
    server_ = new QTcpServer(this);
    connect(server_, &QTcpServer::newConnection, this, &ContentServer::accept);
    if (!server_->listen(options_.address, options_.port)) {
        if (error)
            *error = server_->errorString();
        delete server_;
        server_ = nullptr;
        return false;
    }
    return true;
}

void ContentServer::stop()
{
    for (auto it = buffers_.begin(); it != buffers_.end(); ++it)
        it.key()->abort();
    buffers_.clear();
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
}

quint16 ContentServer::port() const
{
    return server_ ? server_->serverPort() : 0;
}

QUrl ContentServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://%1:%2/").arg(options_.address.toString()).arg(port()));
}

bool ContentServer::parseFailRule(const QString& text, FailRule* rule)
{
    FailRule r{FailMode::Status500, {}};
    QString pattern = text;
    const struct {
        const char* prefix;
        FailMode mode;
    } modes[] = {{"500:", FailMode::Status500}, {"broken:", FailMode::BrokenBody}, {"close:", FailMode::Close}};
    for (const auto& m : modes)
        if (pattern.startsWith(QLatin1String(m.prefix))) {
            r.mode = m.mode;
            pattern = pattern.mid(int(strlen(m.prefix)));
            break;
        }
    r.pattern = QRegularExpression(pattern);
    if (!r.pattern.isValid())
        return false;
    if (rule)
        *rule = r;
    return true;
}

QColor ContentServer::generatedColour(const QString& path)
{
    QString p = path;
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    const QByteArray h = QCryptographicHash::hash(p.toUtf8(), QCryptographicHash::Sha1);
    return QColor(quint8(h[0]), quint8(h[1]), quint8(h[2]));
}

QString ContentServer::describe(const Seen& request)
{
    QString out = QString::fromUtf8(request.path);
    QStringList parts;
    for (const auto& [k, v] : request.vars)
        if (!secretVars().contains(k))
            parts << k + QLatin1Char('=') + v;
    if (!parts.isEmpty())
        out += QLatin1Char('?') + parts.join(QLatin1Char('&'));
    return out;
}

void ContentServer::accept()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        buffers_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void ContentServer::readFrom(QTcpSocket* socket)
{
    auto it = buffers_.find(socket);
    if (it == buffers_.end())
        return;
    QByteArray& buf = *it;
    buf += socket->readAll();

    const qsizetype headerEnd = buf.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buf.size() > kMaxHeader)
            send(socket, {413, "application/json; charset=utf-8", jsonError(QStringLiteral("header too large")), {}}, false);
        return;
    }
    const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Seen req;
    if (first.size() != 3 || !first[2].startsWith("HTTP/1.")) {
        send(socket, {400, "application/json; charset=utf-8", jsonError(QStringLiteral("bad request line")), {}}, false);
        return;
    }
    req.method = first[0];
    req.target = first[1];
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "user-agent")
            req.userAgent = value;
        else if (name == "content-type")
            req.contentType = value;
        else if (name == "transfer-encoding" && value.toLower() != "identity") {
            send(socket, {501, "application/json; charset=utf-8", jsonError(QStringLiteral("chunked bodies not supported")), {}}, false);
            return;
        }
    }
    if (length < 0 || length > kMaxBody) {
        send(socket, {413, "application/json; charset=utf-8", jsonError(QStringLiteral("body too large")), {}}, false);
        return;
    }
    if (buf.size() - (headerEnd + 4) < length)
        return; // more to come
    req.body = buf.mid(headerEnd + 4, length);
    buf.clear();
    // One request per connection: stop reading from it.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

    const qsizetype q = req.target.indexOf('?');
    const QByteArray rawPath = q < 0 ? req.target : req.target.left(q);
    QByteArray path = QByteArray::fromPercentEncoding(rawPath);
    while (path.contains("//"))
        path.replace("//", "/");
    req.path = path;
    req.vars = decodeForm(q < 0 ? QByteArray() : req.target.mid(q + 1));
    if (req.method == "POST" && !req.contentType.startsWith("multipart/"))
        req.vars += decodeForm(req.body);
    handle(socket, std::move(req));
}

void ContentServer::handle(QTcpSocket* socket, Seen request)
{
    const QString description = describe(request);
    const FailRule* fail = nullptr;
    for (const auto& rule : options_.fail)
        if (rule.pattern.match(description).hasMatch()) {
            fail = &rule;
            break;
        }

    Answer answer;
    QString note;
    if (fail && fail->mode == FailMode::Status500) {
        answer = {500, "application/json; charset=utf-8", jsonError(QStringLiteral("server error")), QStringLiteral("--fail")};
    } else {
        answer = route(request);
        if (fail)
            note = fail->mode == FailMode::Close ? QStringLiteral("closed (--fail)") : QStringLiteral("broken body (--fail)");
    }
    const bool close = fail && fail->mode == FailMode::Close;
    const bool broken = fail && fail->mode == FailMode::BrokenBody;
    request.status = close ? -1 : answer.status;
    logLine(request, answer, note);
    seen_.append(request);

    QPointer<QTcpSocket> guard(socket);
    auto reply = [this, guard, answer, close, broken] {
        if (!guard)
            return;
        if (close)
            guard->abort();
        else
            send(guard, answer, broken);
    };
    if (options_.delayMs > 0)
        QTimer::singleShot(options_.delayMs, this, reply);
    else
        reply();
}

ContentServer::Answer ContentServer::route(const Seen& request) const
{
    if (request.method != "GET" && request.method != "POST")
        return {405, "application/json; charset=utf-8", jsonError(QStringLiteral("method not allowed")), {}};
    const QString path = QString::fromUtf8(request.path);
    if (path == QLatin1String("/index.php"))
        return routeIndex(request);
    if (path == QLatin1String("/"))
        return {200, "text/plain; charset=utf-8", "selvor content server\n", QStringLiteral("root")};
    return routeFile(path.mid(1));
}

ContentServer::Answer ContentServer::routeIndex(const Seen& request) const
{
    const QByteArray json = "application/json; charset=utf-8";
    if (request.var(QStringLiteral("appkey")) != options_.appKey)
        return {403, json, jsonError(QStringLiteral("wrong app key")), QStringLiteral("app key refused")};
    // Web pages (template=vennot) of the app's component and of the CMS's K2 items are
    // views/<name>.html and views/com_k2/<name>.html; everything else answers JSON.
    const QString option = request.var(QStringLiteral("option"));
    const bool page = request.var(QStringLiteral("template")) == QLatin1String("vennot");
    if (option != AppConstants::QEL_CODENAME && !(page && option == QLatin1String("com_k2")))
        return {404, json, jsonError(QStringLiteral("unknown component")), {}};
    const QString view = request.var(QStringLiteral("view"));
    const QString task = request.var(QStringLiteral("task"));
    // The barcode lookup names its code instead of an id.
    const QString id = request.var(QStringLiteral("id")).isEmpty() ? request.var(QStringLiteral("code"))
                                                                    : request.var(QStringLiteral("id"));
    if (!validName(view) || (!task.isEmpty() && !validName(task)))
        return {400, json, jsonError(QStringLiteral("bad view or task")), {}};

    QStringList candidates;
    const bool idOk = !id.isEmpty() && validName(id);
    if (!task.isEmpty() && idOk)
        candidates << view + QLatin1Char('.') + task + QLatin1Char('.') + id;
    if (!task.isEmpty())
        candidates << view + QLatin1Char('.') + task;
    if (idOk)
        candidates << view + QLatin1Char('.') + id;
    candidates << view;

    const QDir views(QDir(options_.contentDir).filePath(QStringLiteral("views")));
    QStringList folders;
    if (!options_.variant.isEmpty() && validName(options_.variant))
        folders << options_.variant + QLatin1Char('/');
    folders << QString();
    const QString prefix = option == QLatin1String("com_k2") ? QStringLiteral("com_k2/") : QString();
    const QString suffix = page ? QStringLiteral(".html") : QStringLiteral(".json");
    for (const QString& name : std::as_const(candidates)) {
        for (const QString& folder : std::as_const(folders)) {
            const QString file = folder + prefix + name + suffix;
            QFile f(views.filePath(file));
            if (f.open(QIODevice::ReadOnly)) {
                // Answers name whole addresses on this server (a video, say) as "{server}/...":
                // the port is only known once it listens.
                QByteArray body = f.readAll();
                body.replace("{server}/", baseUrl().toString().toUtf8());
                return {200, contentTypeFor(file), body, QStringLiteral("views/") + file};
            }
        }
    }
    return {404, json, jsonError(QStringLiteral("no content for view ") + view), {}};
}

ContentServer::Answer ContentServer::routeFile(const QString& path) const
{
    const QByteArray json = "application/json; charset=utf-8";
    const QStringList segments = path.split(QLatin1Char('/'));
    if (path.isEmpty() || segments.contains(QStringLiteral("..")) || segments.contains(QStringLiteral(".")) ||
        segments.value(0) == QLatin1String("views") || path.contains(QLatin1Char('\\')))
        return {404, json, jsonError(QStringLiteral("not found")), {}};

    const QDir root(options_.contentDir);
    const QFileInfo info(root.filePath(path));
    const QString canonicalRoot = root.canonicalPath();
    if (info.isFile() && !canonicalRoot.isEmpty() &&
        info.canonicalFilePath().startsWith(canonicalRoot + QLatin1Char('/'))) {
        QFile f(info.canonicalFilePath());
        if (f.open(QIODevice::ReadOnly))
            return {200, contentTypeFor(path), f.readAll(), path};
    }

    const QString suffix = info.suffix().toLower();
    if (segments.value(0) == QLatin1String("images") && segments.size() >= 2 &&
        (suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))) {
        QSize size(64, 64);
        static const QRegularExpression sized(QStringLiteral("-(\\d{1,4})x(\\d{1,4})$"));
        const auto m = sized.match(info.completeBaseName());
        if (m.hasMatch()) {
            const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
            if (w > 0 && h > 0 && w <= 2048 && h <= 2048)
                size = QSize(w, h);
        }
        QImage img(size, QImage::Format_RGB32);
        img.fill(generatedColour(path));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        return {200, "image/png", png, QStringLiteral("generated")};
    }
    return {404, json, jsonError(QStringLiteral("not found")), {}};
}

void ContentServer::send(QTcpSocket* socket, const Answer& answer, bool broken)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    head += "Content-Type: " + (answer.contentType.isEmpty() ? QByteArray("text/plain") : answer.contentType) + "\r\n";
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    socket->write(head);
    // A broken body: half of what the header promised, then the connection ends.
    socket->write(broken ? answer.body.left(answer.body.size() / 2) : answer.body);
    socket->disconnectFromHost();
}

void ContentServer::logLine(const Seen& request, const Answer& answer, const QString& note) const
{
    if (!log_)
        return;
    QString line = printable(QString::fromUtf8(request.method)) + QLatin1Char(' ') + printable(QString::fromUtf8(request.path));
    for (const char* key : {"view", "task", "id"}) {
        const QString v = request.var(QLatin1String(key));
        if (!v.isEmpty())
            line += QLatin1Char(' ') + QLatin1String(key) + QLatin1Char('=') + printable(v.left(64));
    }
    line += QStringLiteral(" -> %1").arg(request.status < 0 ? QStringLiteral("closed") : QString::number(answer.status));
    if (!answer.source.isEmpty())
        line += QLatin1Char(' ') + answer.source;
    line += QStringLiteral(" (%1 bytes)").arg(answer.body.size());
    if (!note.isEmpty())
        line += QLatin1Char(' ') + note;
    log_(line);
}
