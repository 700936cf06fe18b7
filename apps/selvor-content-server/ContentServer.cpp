/*
 * Serves a content folder over HTTP, answering view requests from JSON or HTML files and other
 * paths from plain files or generated pictures. A new socket is entered in two maps, one for its
 * bytes and one for its last activity, and bytes gather there until one request is complete. The
 * request is then matched against the fail rules, routed, logged, recorded and answered, after a
 * delay if one is set. A socket leaves both maps as soon as its reading ends, so the idle sweep
 * sees only sockets still being read. Each connection carries one request.
 */
#include "ContentServer.h"

#include "Startup/AppConfig.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Compared with the declared Content-Length before the body is awaited, so an oversized body is
// refused without being collected. A body of exactly this size is accepted.
constexpr qsizetype kMaxBody = 8 * 1024 * 1024;

// describe leaves these variables out of the text the fail rules are matched against, so no rule
// can select a request by them. Names are compared exactly, case included.
const QStringList& secretVars()
{
    static const QStringList names{QStringLiteral("appkey"),  QStringLiteral("password"),     QStringLiteral("pw"),
                                   QStringLiteral("webtoken"), QStringLiteral("token"),        QStringLiteral("serviceToken"),
                                   QStringLiteral("username"), QStringLiteral("appinfo")};
    return names;
}

// Keeps the order and any repeated names, which matters because Seen::var returns the first match.
// Only the first "=" splits a pair: "a=1&b&c=x=y" gives a "1", b with an empty value and c "x=y".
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
        // Percent decoding must follow the plus step: "a%2Bb+c" becomes "a+b c", while in the
        // other order the decoded plus would turn into a space as well.
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(k)), QString::fromUtf8(QByteArray::fromPercentEncoding(v))});
    }
    return out;
}

// The pattern has no dot or slash because names that pass are joined with dots into a file name
// below the views folder.
bool validName(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re.match(s).hasMatch();
}

// A stand-in picture for list and item images ("...-photo..." names): a sky in the
// path's colour over a darker ground, with a sun and a hill.
void drawPicture(QImage& img, const QColor& colour)
{
    const double w = img.width();
    const double h = img.height();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, colour.lighter(160));
    sky.setColorAt(1, colour);
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 244, 214, 230));
    // The radius follows the shorter side, so the sun stays round and in proportion in wide and
    // tall pictures: 640 x 360 gives 57.6.
    const double r = std::min(w, h) * 0.16;
    p.drawEllipse(QPointF(w * 0.72, h * 0.3), r, r);
    p.setBrush(colour.darker(150));
    // Both hills are ellipses centred below the bottom edge, so only their tops show. This one
    // peaks at 1.05 - 0.45 = 0.6 of the height, the nearer one at 0.75.
    p.drawEllipse(QPointF(w * 0.25, h * 1.05), w * 0.7, h * 0.45);
    p.setBrush(colour.darker(210));
    p.drawEllipse(QPointF(w * 0.9, h * 1.1), w * 0.6, h * 0.35);
}

// Great-circle distance by the haversine formula, with the coordinates in degrees. One degree of
// latitude comes to about 111.2 km.
double kilometres(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double kEarthKm = 6371.0;
    const double rad = std::numbers::pi / 180;
    const double dLat = (lat2 - lat1) * rad;
    const double dLon = (lon2 - lon1) * rad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthKm * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// A list answer as the server pages it: with `geoOn` ("order,lat,lon") the whole list,
// nearest first, each item with its "distance"; otherwise the items from `start`, at
// most `limit` of them, and the categories, children and ads on the first page only.
QByteArray pageOfList(const QByteArray& body, const ContentServer::Seen& request)
{
    QJsonParseError error{};
    QJsonObject answer = QJsonDocument::fromJson(body, &error).object();
    // A body that is not JSON or has no "items" array goes back untouched, byte for byte. The
    // later paths write the object anew in compact form.
    if (error.error != QJsonParseError::NoError || !answer.value(QStringLiteral("items")).isArray())
        return body;
    QJsonArray items = answer.value(QStringLiteral("items")).toArray();
    const QStringList geo = request.var(QStringLiteral("geoOn")).split(QLatin1Char(','));
    // An absent geoOn splits into one empty part and so falls through to paging. With three parts
    // but an unreadable number, the whole list is returned in its own order and without distances.
    // The first part is not used here.
    if (geo.size() == 3) {
        bool latOk = false, lonOk = false;
        const double lat = geo.at(1).toDouble(&latOk);
        const double lon = geo.at(2).toDouble(&lonOk);
        if (latOk && lonOk) {
            std::vector<std::pair<double, QJsonObject>> byDistance;
            for (const QJsonValue& v : std::as_const(items)) {
                QJsonObject item = v.toObject();
                const double km = kilometres(lat, lon, item.value(QStringLiteral("latitude")).toDouble(),
                                             item.value(QStringLiteral("longitude")).toDouble());
                // Distances under 1 km are shown in whole metres: 0.4567 gives "457 m" and 12.34
                // gives "12.3 km". The choice is made before rounding, so 0.9996 shows as "1000
                // m".
                item.insert(QStringLiteral("distance"), km < 1 ? QStringLiteral("%1 m").arg(qRound(km * 1000))
                                                                : QStringLiteral("%1 km").arg(km, 0, 'f', 1));
                byDistance.emplace_back(km, item);
            }
            // Sorts on the number, not on the rounded text, and looks only at the distance because
            // JSON objects have no order. Items equally far away keep their order from the file.
            std::stable_sort(byDistance.begin(), byDistance.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            QJsonArray sorted;
            for (const auto& [km, item] : byDistance)
                sorted.append(item);
            answer.insert(QStringLiteral("items"), sorted);
        }
        return QJsonDocument(answer).toJson(QJsonDocument::Compact);
    }
    bool startOk = false, limitOk = false;
    const int start = request.var(QStringLiteral("start")).toInt(&startOk);
    const int limit = request.var(QStringLiteral("limit")).toInt(&limitOk);
    // Without a usable limit the whole list is returned and start is ignored.
    if (!limitOk || limit < 1)
        return body;
    // A start beyond the end gives an empty page rather than an error, and a negative one counts
    // as 0. With 25 items, start 20 and limit 10, from is 20 and to is 25, so five items are
    // returned.
    const qsizetype from = startOk ? std::clamp<qsizetype>(start, 0, items.size()) : 0;
    const qsizetype to = std::min<qsizetype>(items.size(), from + limit);
    QJsonArray page;
    for (qsizetype i = from; i < to; ++i)
        page.append(items.at(i));
    answer.insert(QStringLiteral("items"), page);
    // Tests the clamped value, so an empty list counts as its first page whatever start was asked
    // for.
    if (from > 0)
        for (const char* key : {"categories", "children", "inrowads"})
            answer.remove(QLatin1String(key));
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// Goes by the last suffix alone, in any case, without looking at the content. Unknown suffixes are
// sent as plain bytes.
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

// Every status this server sets has its own case. The default keeps the status line in three parts
// if another is added.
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
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    default:
        return "Status";
    }
}

// Keeps a log line one line and plain, whatever a request sends: C0 and C1 control
// characters, DEL and the line and paragraph separators become "?".
QString printable(QString s)
{
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            c = QLatin1Char('?');
    }
    return s;
}

// Views whose "id" is the device's id, which the log never shows.
bool idIsDeviceId(const QString& view)
{
    return view == QLatin1String("user") || view == QLatin1String("gdpr") || view == QLatin1String("device");
}

// The item-list search: the items of the list `id` (every list without one) whose title
// or subtitle holds the text, whatever its case, each once, in the lists' order; with
// `geoOn` nearest first, as a list answers.
QByteArray searchAnswer(const QDir& views, const QStringList& folders, const ContentServer::Seen& request,
                        const QString& id)
{
    const QString text = request.var(QStringLiteral("search"));
    QStringList files;
    for (const QString& folder : folders) {
        const QDir dir(views.filePath(folder));
        // The caller passes either a checked id or an empty one, so the id can go straight into
        // the file name. An empty id searches every list file of the folder, in name order.
        const QStringList names = id.isEmpty()
                                      ? dir.entryList({QStringLiteral("itemlist.*.json")}, QDir::Files, QDir::Name)
                                      : QStringList{QStringLiteral("itemlist.") + id + QStringLiteral(".json")};
        for (const QString& name : names)
            if (dir.exists(name) && !files.contains(name))
                files << dir.filePath(name);
    }
    QJsonArray found;
    QSet<QString> ids;
    for (const QString& path : std::as_const(files)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // A file that does not parse gives an empty array and so adds nothing to the result.
        const QJsonArray items = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("items")).toArray();
        for (const QJsonValue& v : items) {
            const QJsonObject item = v.toObject();
            const QString itemId = item.value(QStringLiteral("id")).toVariant().toString();
            const bool matches = item.value(QStringLiteral("title")).toString().contains(text, Qt::CaseInsensitive) ||
                                 item.value(QStringLiteral("subtitle")).toString().contains(text, Qt::CaseInsensitive);
            // Ids are compared as text across all the files, so 7 and "7" are the same item. Items
            // without an id share the empty one, so only the first match among them is kept.
            if (matches && !ids.contains(itemId)) {
                ids.insert(itemId);
                found.append(item);
            }
        }
    }
    // Wrapped in the shape of a list file so that start, limit and geoOn are handled by the same
    // code as for a list.
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("items"), found}}).toJson(QJsonDocument::Compact);
    return pageOfList(body, request);
}

QByteArray jsonError(const QString& text)
{
    QByteArray escaped = text.toUtf8();
    // Backslashes are doubled first; done second, that step would also double the ones just added
    // before the quotes.
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    return "{\"error\":\"" + escaped + "\"}";
}

} // namespace

// The first value wins when a name is repeated, and query variables come before body ones, so the
// address overrides the form. A missing name and an empty value look the same to the caller.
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
    // Only differences between readings are used, so the clock may start anywhere. The shared
    // pointer keeps the timer alive for as long as the function or a copy of it exists, and all
    // copies read the same timer.
    if (!options_.clock) {
        auto steady = std::make_shared<QElapsedTimer>();
        steady->start();
        options_.clock = [steady] { return steady->elapsed(); };
    }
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
    // Makes a second start a restart, instead of leaving the earlier server and timer running.
    stop();
    server_ = new QTcpServer(this);
    connect(server_, &QTcpServer::newConnection, this, &ContentServer::accept);
    if (!server_->listen(options_.address, options_.port)) {
        if (error)
            *error = server_->errorString();
        // After a failed start there is no server and no sweep timer, so port() gives 0 and start
        // can be called again.
        delete server_;
        server_ = nullptr;
        return false;
    }
    sweeper_ = new QTimer(this);
    // The sweep runs once a second, so a silent connection can outlive its timeout by about that
    // long.
    sweeper_->setInterval(1000);
    connect(sweeper_, &QTimer::timeout, this, &ContentServer::sweepIdle);
    sweeper_->start();
    return true;
}

void ContentServer::stop()
{
    delete sweeper_;
    sweeper_ = nullptr;
    // The keys are copied and the maps cleared first, because abort can emit disconnected at once
    // and its handler removes entries from these same maps.
    const QList<QTcpSocket*> open = buffers_.keys();
    buffers_.clear();
    lastActivity_.clear();
    for (QTcpSocket* socket : open)
        socket->abort();
    if (server_) {
        server_->close();
        // Qt makes accepted sockets children of the server, so this also destroys those no longer
        // in the maps, such as ones waiting for a delayed answer. The guard in handle then drops
        // that answer.
        delete server_;
        server_ = nullptr;
    }
}

quint16 ContentServer::port() const
{
    // Asks the socket rather than the options, since a configured port of 0 lets the system choose
    // one.
    return server_ ? server_->serverPort() : 0;
}

QUrl ContentServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://%1:%2/").arg(options_.address.toString()).arg(port()));
}

// Reads "count*mode:pattern", where count and mode are both optional and must come in that order.
// "3*close:^/index" closes the connection three times for paths starting with "/index". Without a
// mode the rule answers 500, and on an invalid pattern *rule is left as it was.
bool ContentServer::parseFailRule(const QString& text, FailRule* rule)
{
    FailRule r{FailMode::Status500, {}};
    QString pattern = text;
    // At most nine digits, so the count fits an int. "0*" is not read as a count and stays part of
    // the pattern.
    static const QRegularExpression counted(QStringLiteral("^([1-9][0-9]{0,8})\\*"));
    if (const auto m = counted.match(pattern); m.hasMatch()) {
        r.times = m.captured(1).toInt();
        pattern = pattern.mid(m.capturedLength());
    }
    const struct {
        const char* prefix;
        FailMode mode;
    } modes[] = {{"500:", FailMode::Status500}, {"broken:", FailMode::BrokenBody}, {"close:", FailMode::Close}};
    // Takes one prefix at most: "500:close:x" is a 500 rule with the pattern "close:x". An empty
    // pattern is valid and matches every request.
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

// The colour comes from the first three bytes of a hash of the path, so a picture looks the same
// on every run. Leading slashes are dropped so that "/images/a.png" and "images/a.png" agree.
QColor ContentServer::generatedColour(const QString& path)
{
    QString p = path;
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    const QByteArray h = QCryptographicHash::hash(p.toUtf8(), QCryptographicHash::Sha1);
    return QColor(quint8(h[0]), quint8(h[1]), quint8(h[2]));
}

// This is the text that fail patterns match, such as "/index.php?view=itemlist&id=7". Values are
// already decoded and keep request order, with those of a POST form after the query's.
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
        // The time is set on accepting, so a client that never sends a byte is also found by the
        // sweep.
        lastActivity_.insert(socket, options_.clock());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Removing entries is harmless when reading has already ended and they are gone. The
        // socket is deleted later because it is still emitting this signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            lastActivity_.remove(socket);
            socket->deleteLater();
        });
    }
}

void ContentServer::sweepIdle()
{
    const qint64 now = options_.clock();
    // Gathered in a list first, since the loop below removes entries from the map being walked
    // here.
    QList<QTcpSocket*> idle;
    for (auto it = lastActivity_.constBegin(); it != lastActivity_.constEnd(); ++it)
        if (now - it.value() > options_.idleTimeoutMs)
            idle << it.key();
    for (QTcpSocket* socket : idle) {
        // Reading is over for it: a slow or silent client holds nothing any longer.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        // Must be read before the buffer is removed in the next step.
        const bool begun = !buffers_.value(socket).isEmpty();
        buffers_.remove(socket);
        lastActivity_.remove(socket);
        // A connection that sent nothing yet (a client opens spares) is only closed: a
        // 408 on it would be read as the answer to the request the client puts on it
        // next, where a plain close makes the client send that request again.
        if (begun)
            send(socket, {408, "application/json; charset=utf-8", jsonError(QStringLiteral("request not complete in time")), {}},
                 false);
        else
            socket->disconnectFromHost();
    }
}

void ContentServer::readFrom(QTcpSocket* socket)
{
    // No entry means that reading has already ended for this socket.
    auto it = buffers_.find(socket);
    if (it == buffers_.end())
        return;
    QByteArray& buf = *it;
    buf += socket->readAll();
    lastActivity_.insert(socket, options_.clock());

    // Removing the buffer ends the life of what `buf` refers to, so every caller must return right
    // after this.
    const auto refuse = [&](int status, const QString& why) {
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        buffers_.remove(socket);
        lastActivity_.remove(socket);
        send(socket, {status, "application/json; charset=utf-8", jsonError(why), {}}, false);
    };
    const qsizetype headerEnd = buf.indexOf("\r\n\r\n");
    // The limit holds for a header that came whole in one read too.
    const qsizetype maxHeader = options_.maxHeaderBytes;
    // Once the blank line is found only the bytes before it count, so a large body arriving in the
    // same read is not taken for a large header.
    if ((headerEnd < 0 && buf.size() > maxHeader) || headerEnd > maxHeader) {
        refuse(431, QStringLiteral("header too large"));
        return;
    }
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Seen req;
    if (first.size() != 3 || !first[2].startsWith("HTTP/1.")) {
        refuse(400, QStringLiteral("bad request line"));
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
            // The end of a body is found from Content-Length alone, so a transfer coding that
            // replaces it cannot be read.
            refuse(501, QStringLiteral("chunked bodies not supported"));
            return;
        }
    }
    if (length < 0 || length > kMaxBody) {
        refuse(413, QStringLiteral("body too large"));
        return;
    }
    // The 4 is the blank line's "\r\n\r\n": with headerEnd 120 and a length of 10, 134 bytes are
    // needed. Until then nothing is kept but the buffer, and the next read parses the header
    // again.
    if (buf.size() - (headerEnd + 4) < length)
        return; // more to come
    // Copied out before the buffer is removed. Bytes beyond the declared length are dropped with
    // it.
    req.body = buf.mid(headerEnd + 4, length);
    // One request per connection: stop reading from it.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    buffers_.remove(socket); // `buf` goes with it
    lastActivity_.remove(socket);

    const qsizetype q = req.target.indexOf('?');
    const QByteArray rawPath = q < 0 ? req.target : req.target.left(q);
    // Decoded only after the query is cut off, so a "%3F" stays part of the path instead of
    // starting a query.
    QByteArray path = QByteArray::fromPercentEncoding(rawPath);
    // One pass turns "////" into "//", so it repeats until no pair is left.
    while (path.contains("//"))
        path.replace("//", "/");
    req.path = path;
    // The query goes in ahead of the form, which gives it precedence in Seen::var. A multipart
    // body is kept in the request but not decoded into variables.
    req.vars = decodeForm(q < 0 ? QByteArray() : req.target.mid(q + 1));
    if (req.method == "POST" && !req.contentType.startsWith("multipart/"))
        req.vars += decodeForm(req.body);
    handle(socket, std::move(req));
}

void ContentServer::handle(QTcpSocket* socket, Seen request)
{
    const QString description = describe(request);
    const FailRule* fail = nullptr;
    for (qsizetype i = 0; i < options_.fail.size(); ++i) {
        FailRule& rule = options_.fail[i];
        if (!rule.pattern.match(description).hasMatch())
            continue;
        // A spent rule is passed over, so a later rule that matches can still apply. With times 2
        // the first two matching requests fail and the third goes on; a count of 0 never runs out.
        if (rule.times > 0 && failedBy_.value(i) >= rule.times)
            continue; // this rule has failed all it was to fail
        ++failedBy_[i];
        fail = &rule;
        break;
    }

    Answer answer;
    QString note;
    if (fail && fail->mode == FailMode::Status500) {
        answer = {500, "application/json; charset=utf-8", jsonError(QStringLiteral("server error")), QStringLiteral("--fail")};
    } else {
        // Closed and broken answers are routed as usual, so the log still names the source and
        // size that would have been sent.
        answer = route(request);
        if (fail)
            note = fail->mode == FailMode::Close ? QStringLiteral("closed (--fail)") : QStringLiteral("broken body (--fail)");
    }
    const bool close = fail && fail->mode == FailMode::Close;
    const bool broken = fail && fail->mode == FailMode::BrokenBody;
    // The -1 marks a request that got no status at all, which logLine writes as "closed". The
    // request is recorded before the reply, so it counts even if the client leaves during the
    // delay.
    request.status = close ? -1 : answer.status;
    logLine(request, answer, note);
    seen_.append(request);

    // The client may disconnect during the delay, and the socket is then deleted. The reply holds
    // copies of the answer and the two flags, so it needs neither the request nor the rule.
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
    // Checked before anything else, so a wrong key gets the same 403 whatever view it asks for.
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

    // Candidates run from the most to the least specific: view "a", task "b" and id "7" try
    // "a.b.7", "a.b", "a.7" and "a". An id that fails the name check is no error; it is left out,
    // and the more general files can still answer.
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
    // The variant's folder comes before the shared one, so a variant needs to hold only the files
    // that differ. A variant that is not a valid name is ignored.
    QStringList folders;
    if (!options_.variant.isEmpty() && validName(options_.variant))
        folders << options_.variant + QLatin1Char('/');
    folders << QString();
    // Answers 200 even when nothing matches, with an empty item list. An id that fails the name
    // check searches every list.
    if (view == QLatin1String("itemlist") && !page && !request.var(QStringLiteral("search")).isEmpty())
        return {200, json, searchAnswer(views, folders, request, idOk ? id : QString()), QStringLiteral("search")};
    const QString prefix = option == QLatin1String("com_k2") ? QStringLiteral("com_k2/") : QString();
    const QString suffix = page ? QStringLiteral(".html") : QStringLiteral(".json");
    for (const QString& name : std::as_const(candidates)) {
        // Folders are the inner loop, so a more specific name wins over the variant: the shared
        // "itemlist.7.json" is served before the variant's "itemlist.json".
        for (const QString& folder : std::as_const(folders)) {
            const QString file = folder + prefix + name + suffix;
            QFile f(views.filePath(file));
            if (f.open(QIODevice::ReadOnly)) {
                // Answers name whole addresses on this server (a video, say) as "{server}/...":
                // the port is only known once it listens.
                QByteArray body = f.readAll();
                // The placeholder is replaced together with its slash because baseUrl() already
                // ends in one.
                body.replace("{server}/", baseUrl().toString().toUtf8());
                if (view == QLatin1String("itemlist") && !page)
                    body = pageOfList(body, request);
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
    // Refuses by the written path before the disk is touched. "." is refused along with ".."
    // because "./views" would otherwise not have "views" as its first segment.
    if (path.isEmpty() || segments.contains(QStringLiteral("..")) || segments.contains(QStringLiteral(".")) ||
        segments.value(0) == QLatin1String("views") || path.contains(QLatin1Char('\\')))
        return {404, json, jsonError(QStringLiteral("not found")), {}};

    const QDir root(options_.contentDir);
    const QFileInfo info(root.filePath(path));
    const QString canonicalRoot = root.canonicalPath();
    // The answers behind the app key stay behind it, also through a link that
    // resolves into their folder.
    const QString canonicalViews = QDir(root.filePath(QStringLiteral("views"))).canonicalPath();
    const QString resolved = info.canonicalFilePath();
    // The added slash keeps a neighbour such as "views2" from being taken for the views folder. A
    // missing file resolves to an empty path, which passes here and fails the next test.
    if (!canonicalViews.isEmpty() && (resolved == canonicalViews || resolved.startsWith(canonicalViews + QLatin1Char('/'))))
        return {404, json, jsonError(QStringLiteral("not found")), {}};
    // Links are followed before the comparison, so one that leads out of the content folder is not
    // served.
    if (info.isFile() && !canonicalRoot.isEmpty() && resolved.startsWith(canonicalRoot + QLatin1Char('/'))) {
        QFile f(info.canonicalFilePath());
        if (f.open(QIODevice::ReadOnly))
            return {200, contentTypeFor(path), f.readAll(), path};
    }

    const QString suffix = info.suffix().toLower();
    if (segments.value(0) == QLatin1String("images") && segments.size() >= 2 &&
        (suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))) {
        QSize size(64, 64);
        // Reads the size from the end of the name: "cake-photo-320x200.jpg" gives 320 x 200. A
        // zero side or one above 2048, as in "-5000x10", leaves the 64 x 64 default.
        static const QRegularExpression sized(QStringLiteral("-(\\d{1,4})x(\\d{1,4})$"));
        const auto m = sized.match(info.completeBaseName());
        if (m.hasMatch()) {
            const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
            if (w > 0 && h > 0 && w <= 2048 && h <= 2048)
                size = QSize(w, h);
        }
        QImage img(size, QImage::Format_RGB32);
        if (info.completeBaseName().contains(QLatin1String("-photo")))
            drawPicture(img, generatedColour(path));
        else
            img.fill(generatedColour(path));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        // The picture is a PNG even when the name ends in "jpg", so the type is given here rather
        // than taken from the path.
        return {200, "image/png", png, QStringLiteral("generated")};
    }
    return {404, json, jsonError(QStringLiteral("not found")), {}};
}

void ContentServer::send(QTcpSocket* socket, const Answer& answer, bool broken)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    head += "Content-Type: " + (answer.contentType.isEmpty() ? QByteArray("text/plain") : answer.contentType) + "\r\n";
    // Gives the full size for a broken answer too: a body of 100 bytes is announced as 100 and 50
    // are sent, so the client can tell that it was cut short.
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    socket->write(head);
    // A broken body: half of what the header promised, then the connection ends.
    socket->write(broken ? answer.body.left(answer.body.size() / 2) : answer.body);
    // Unlike abort, this lets the bytes already written go out before the connection ends; the
    // disconnected handler set in accept then deletes the socket.
    socket->disconnectFromHost();
}

void ContentServer::logLine(const Seen& request, const Answer& answer, const QString& note) const
{
    if (!log_)
        return;
    QString line = printable(QString::fromUtf8(request.method)) + QLatin1Char(' ') + printable(QString::fromUtf8(request.path));
    const QString view = request.var(QStringLiteral("view"));
    // Only these three variables are written with their values, each cut to 64 characters.
    for (const char* key : {"view", "task", "id"}) {
        QString v = request.var(QLatin1String(key));
        if (v.isEmpty())
            continue;
        if (qstrcmp(key, "id") == 0 && idIsDeviceId(view))
            v = QStringLiteral("[redacted]");
        line += QLatin1Char(' ') + QLatin1String(key) + QLatin1Char('=') + printable(v.left(64));
    }
    line += QStringLiteral(" -> %1").arg(request.status < 0 ? QStringLiteral("closed") : QString::number(answer.status));
    // The barcode lookup's answer file is named by the scanned code, which the log never shows.
    QString source = answer.source;
    if (const QString code = request.var(QStringLiteral("code")); !code.isEmpty())
        source.replace(code, QStringLiteral("[redacted]"));
    if (!source.isEmpty())
        line += QLatin1Char(' ') + source;
    // This is the size of the whole body, also when it was sent in part or the connection was
    // closed instead.
    line += QStringLiteral(" (%1 bytes)").arg(answer.body.size());
    if (!note.isEmpty())
        line += QLatin1Char(' ') + note;
    log_(line);
}
