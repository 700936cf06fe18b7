#pragma once

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

using AnalyticsParams = QList<QPair<QString, QString>>;

// The options the analytics back end runs with: the identifiers and keys of the
// app's project as the client holds them.
struct AnalyticsOptions {
    QString applicationId;
    QString apiKey;
    QString projectId;
    QString senderId;
    QString storageBucket;
    QString databaseUrl;

    // One "name: value" line each, in this order; an empty value shows as "-".
    QString text() const;
};

// Analytics in the shape of Firebase Analytics: a collection switch, user
// properties and named events with text parameters, and the back end under them,
// which is initialised with the project's options.
class Analytics {
public:
    enum class BackEnd { Started, AlreadyStarted, Failed };

    virtual ~Analytics() = default;
    virtual void setCollectionEnabled(bool on) = 0;
    virtual bool collectionEnabled() const = 0;
    virtual void setUserProperty(const QString& name, const QString& value) = 0;
    virtual void logEvent(const QString& name, const AnalyticsParams& params) = 0;

    // Initialises the back end; a second call finds it running (AlreadyStarted).
    virtual BackEnd initialiseBackEnd() = 0;
    // The options the back end runs with; nullopt until it has started.
    virtual std::optional<AnalyticsOptions> backEndOptions() const = 0;
};

// Our own stand-in, for the desktop and the tests: keeps what would be sent, under
// the service's limits. Nothing is kept while collection is off. Event and parameter
// names: a letter, then letters, digits or "_", at most 40 characters, not starting
// "firebase_", "google_" or "ga_" (else the event is rejected); at most 25 parameters;
// parameter values are cut to 100 characters; user property names at most 24
// characters, values cut to 36. With a log file, each kept record is one JSON line.
// Its back end starts with placeholder options (standInOptions()) unless a test
// gives others or makes it fail; it counts the initialisations asked for.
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
    BackEnd initialiseBackEnd() override;
    std::optional<AnalyticsOptions> backEndOptions() const override;

    static AnalyticsOptions standInOptions();
    // The options the back end will start with; nullopt makes every initialisation fail.
    void setBackEnd(std::optional<AnalyticsOptions> options) { configured_ = std::move(options); }
    int backEndInitialisations() const { return initialisations_; }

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
    std::optional<AnalyticsOptions> configured_ = standInOptions();
    bool started_ = false;
    int initialisations_ = 0;
    QList<Record> events_;
    QList<QPair<QString, QString>> properties_;
    QStringList problems_;
    std::unique_ptr<QFile> log_;
};
