#pragma once

#include "platform/Http.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>

class QNetworkReply;

// HTTP over QNetworkAccessManager. Answers come from the Qt event loop on the main
// thread; a request past its time-out is aborted and reported as "timeout"; an
// answer larger than maxBodyBytes() is cut off and reported as "too large".
// Destroying the transport drops the answers still on their way.
class QtHttpTransport final : public QObject, public HttpTransport {
    Q_OBJECT
public:
    explicit QtHttpTransport(QObject* parent = nullptr);
    ~QtHttpTransport() override;

    void send(const HttpRequest& request, Callback done) override;

    void setMaxBodyBytes(qint64 bytes) { maxBody_ = bytes; }
    qint64 maxBodyBytes() const { return maxBody_; }
    int inFlight() const { return static_cast<int>(pending_.size()); }

private:
    struct Pending {
        Callback done;
        bool timedOut = false;
        bool tooLarge = false;
    };
    void finished(QNetworkReply* reply);
    void failLater(Callback done, const QString& reason);

    QNetworkAccessManager nam_;
    QHash<QNetworkReply*, Pending> pending_;
    qint64 maxBody_ = 32 * 1024 * 1024;
};
