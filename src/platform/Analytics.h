#pragma once

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

using AnalyticsParams = QList<QPair<QString, QString>>;

// Analytics in the shape of Firebase Analytics: a collection switch, user
// properties and named events with text parameters.
class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void setCollectionEnabled(bool on) = 0;
    virtual bool collectionEnabled() const = 0;
    virtual void setUserProperty(const QString& name, const QString& value) = 0;
    virtual void logEvent(const QString& name, const AnalyticsParams& params) = 0;
};

// Our own stand-in, for the desktop and the tests: keeps what would be sent, under
// the service's limits. Nothing is kept while collection is off. Event and parameter
// names: a letter, then letters, digits or "_", at most 40 characters, not starting
// "firebase_", "google_" or "ga_" (else the event is rejected); at most 25 parameters;
// parameter values are cut to 100 characters; user property names at most 24
// characters, values cut to 36. With a log file, each kept record is one JSON line.
class RecordingAnalytics final : public Analytics {
public:
    struct Record {
        QString name;
        AnalyticsParams params;
        QString param(const QString& key) const;
    };
    static constexpr int kMaxNameLength = 40;
    static constexpr int kMaxParams = 25;
    static constexpr int kMaxValueLength = 100;
    static constexpr int kMaxPropertyNameLength = 24;
    static constexpr int kMaxPropertyValueLength = 36;

    RecordingAnalytics() = default;
    // Appends JSON lines to `logPath` (empty: no file).
    explicit RecordingAnalytics(const QString& logPath);

    void setCollectionEnabled(bool on) override { enabled_ = on; }
    bool collectionEnabled() const override { return enabled_; }
    void setUserProperty(const QString& name, const QString& value) override;
    void logEvent(const QString& name, const AnalyticsParams& params) override;

    static bool validName(const QString& name, int maxLength = kMaxNameLength);

    const QList<Record>& events() const { return events_; }
    QList<Record> eventsNamed(const QString& name) const;
    const QList<QPair<QString, QString>>& userProperties() const { return properties_; }
    QString userProperty(const QString& name) const;
    // Why records were refused or changed, one text each.
    const QStringList& problems() const { return problems_; }
    void clear();

private:
    void writeLine(const QByteArray& json);

    bool enabled_ = false;
    QList<Record> events_;
    QList<QPair<QString, QString>> properties_;
    QStringList problems_;
    std::unique_ptr<QFile> log_;
};
