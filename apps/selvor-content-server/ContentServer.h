#pragma once

#include "platform/Http.h"

#include <QColor>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;

// A small HTTP/1.1 server that answers the app's requests from a content folder:
//   index.php (GET or POST) with appkey, option, view, task, id -> views/<file>.json,
//     the most specific of "<view>.<task>.<id>", "<view>.<task>", "<view>.<id>", "<view>"
//     (with a variant, each name is looked up in views/<variant>/ first); web pages,
//     asked for with template=vennot, are the same names in .html, those of the
//     option com_k2 under views/com_k2/; an item list ("itemlist") answers the page
//     that start and limit ask for, or with geoOn ("order,lat,lon") the whole list
//     nearest first, each item with its distance
//   any other path -> the file of that path in the folder (never under views/);
//     a missing PNG or JPEG under images/ is generated as one solid colour taken
//     from its path, 64x64 or the size a "-<W>x<H>" name suffix gives.
// One connection answers one request, then closes. A request that is still not
// complete after the idle time-out (nothing more came for that long) is answered
// 408 and closed; a header over the limit (64 KB) is refused (431) whether it came
// whole or not.
class ContentServer : public QObject {
    Q_OBJECT
public:
    enum class FailMode { Status500, BrokenBody, Close };
    struct FailRule {
        FailMode mode;
        QRegularExpression pattern;
        int times = 0; // > 0: only the first `times` matching requests fail
    };
    struct Options {
        QString contentDir;
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 0;      // 0: a free port
        int delayMs = 0;       // every answer waits this long
        QList<FailRule> fail;  // matched against describe() of each request
        QString appKey;        // empty: the app's built-in default
        QString variant;       // non-empty: views/<variant>/ answers come before views/
        int idleTimeoutMs = 10000; // a half-sent request waits this long for more
        qsizetype maxHeaderBytes = 64 * 1024;
        // Milliseconds of a steady clock (tests pass their own and call sweepIdle()).
        std::function<qint64()> clock;
    };
    // What one request looked like on the wire (for tests).
    struct Seen {
        QByteArray method;
        QByteArray target;    // path and query as sent
        QByteArray path;      // decoded path
        QByteArray body;
        QByteArray userAgent;
        QByteArray contentType;
        FormVars vars;        // query then body, decoded
        int status = 0;
        QString var(const QString& name) const;
    };

    explicit ContentServer(Options options, QObject* parent = nullptr);
    ~ContentServer() override;

    bool start(QString* error = nullptr);
    void stop();
    quint16 port() const;
    // "http://127.0.0.1:<port>/"
    QUrl baseUrl() const;

    void setDelayMs(int ms) { options_.delayMs = ms; }
    void setFailRules(QList<FailRule> rules)
    {
        options_.fail = std::move(rules);
        failedBy_.clear();
    }
    // "[N*][500:|broken:|close:]REGEX" (N*: only the first N matching requests fail);
    // false when the pattern is not a valid expression.
    static bool parseFailRule(const QString& text, FailRule* rule);

    // One line per request goes here (default: stderr). Lines never carry the app
    // key, passwords or tokens.
    void setLogSink(std::function<void(const QString&)> sink) { log_ = std::move(sink); }

    const QList<Seen>& seen() const { return seen_; }
    void clearSeen() { seen_.clear(); }
    // Connections whose request has not been read whole yet.
    int pendingConnections() const { return int(buffers_.size()); }
    // Connections whose request has begun to arrive.
    int requestsBegun() const
    {
        return int(std::count_if(buffers_.cbegin(), buffers_.cend(), [](const QByteArray& b) { return !b.isEmpty(); }));
    }
    // Answers 408 on, and closes, every connection idle for longer than the time-out.
    // A timer calls it every second; tests call it after moving their clock.
    void sweepIdle();

    // The colour a generated image of this path (e.g. "images/icons/star.png") has.
    static QColor generatedColour(const QString& path);
    // The text a request is matched against: the decoded path, then the variables
    // other than the secret ones, e.g. "/index.php?option=com_vennot&view=config".
    static QString describe(const Seen& request);

private:
    struct Connection;
    struct Answer {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        QString source; // for the log line
    };
    void accept();
    void readFrom(QTcpSocket* socket);
    void handle(QTcpSocket* socket, Seen request);
    Answer route(const Seen& request) const;
    Answer routeIndex(const Seen& request) const;
    Answer routeFile(const QString& path) const;
    void send(QTcpSocket* socket, const Answer& answer, bool broken);
    void logLine(const Seen& request, const Answer& answer, const QString& note) const;

    Options options_;
    QTcpServer* server_ = nullptr;
    QTimer* sweeper_ = nullptr;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QHash<QTcpSocket*, qint64> lastActivity_;
    QList<Seen> seen_;
    QHash<qsizetype, int> failedBy_; // requests failed so far, by the index of their rule
    std::function<void(const QString&)> log_;
};
