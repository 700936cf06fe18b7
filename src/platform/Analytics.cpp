/*
 * Records analytics calls in memory, and as JSON lines when there is a log file, after applying
 * the limits on names, counts and lengths. setUserProperty() and logEvent() do nothing until
 * collection is switched on; then they check names with validName(), cut long values, note each
 * refusal or cut in problems_, and pass what is kept to writeLine(). The back end is separate
 * state: starting it is not needed for recording.
 */
#include "platform/Analytics.h"

#include "runtime/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

QString AnalyticsOptions::text() const
{
    const QPair<const char*, QString> lines[] = {
        {"Application ID", applicationId}, {"API key", apiKey},           {"Project ID", projectId},
        {"Sender ID", senderId},           {"Storage bucket", storageBucket}, {"Database URL", databaseUrl},
    };
    QStringList out;
    // An unset field gives a line such as "Database URL: -", so the text has the same six lines
    // whatever is set.
    for (const auto& [name, value] : lines)
        out << QLatin1String(name) + QStringLiteral(": ") + (value.isEmpty() ? QStringLiteral("-") : value);
    return out.join(QLatin1Char('\n'));
}

AnalyticsOptions RecordingAnalytics::standInOptions()
{
    AnalyticsOptions o;
    o.applicationId = QStringLiteral("1:000000000000:desktop:0000000000000000");
    o.apiKey = QStringLiteral("stand-in-api-key-00000000000000000000");
    o.projectId = QStringLiteral("selvor-stand-in");
    o.senderId = QStringLiteral("000000000000");
    o.storageBucket = QStringLiteral("selvor-stand-in.storage");
    return o;
}

Analytics::BackEnd RecordingAnalytics::initialiseBackEnd()
{
    // Counted before the checks, so failed and repeated calls count too. The options are tested
    // before started_: with nullopt set, even a back end that has started answers Failed.
    ++initialisations_;
    if (!configured_)
        return BackEnd::Failed;
    if (started_)
        return BackEnd::AlreadyStarted;
    started_ = true;
    return BackEnd::Started;
}

std::optional<AnalyticsOptions> RecordingAnalytics::backEndOptions() const
{
    return started_ ? configured_ : std::nullopt;
}

QString RecordingAnalytics::Record::param(const QString& key) const
{
    // The first match wins when a key was logged twice. A missing key gives the same empty text as
    // an empty value.
    for (const auto& [k, v] : params)
        if (k == key)
            return v;
    return {};
}

RecordingAnalytics::RecordingAnalytics(const QString& logPath)
{
    if (logPath.isEmpty())
        return;
    log_ = std::make_unique<QFile>(logPath);
    // Appends, so the records of earlier runs stay. When the file can't be opened, log_ is dropped
    // and recording goes on in memory alone.
    if (!log_->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        qCWarning(lcPlatform) << "analytics log not writable:" << logPath;
        log_.reset();
    }
}

bool RecordingAnalytics::validName(const QString& name, int maxLength)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    // "level_2" passes; "_level" and "2nd" fail the shape, and "ga_level" fails the prefix test
    // below.
    if (name.isEmpty() || name.size() > maxLength || !shape.match(name).hasMatch())
        return false;
    for (const char* reserved : {"firebase_", "google_", "ga_"})
        if (name.startsWith(QLatin1String(reserved)))
            return false;
    return true;
}

void RecordingAnalytics::setUserProperty(const QString& name, const QString& value)
{
    if (!enabled_)
        return;
    if (!validName(name, kMaxPropertyNameLength)) {
        problems_ << QStringLiteral("user property name refused: %1").arg(name);
        return;
    }
    QString v = value;
    // A value of 40 characters is kept as its first 36, with a note in problems_; unlike a bad
    // name, a long value doesn't refuse the property.
    if (v.size() > kMaxPropertyValueLength) {
        problems_ << QStringLiteral("user property %1 cut to %2 characters").arg(name).arg(kMaxPropertyValueLength);
        v.truncate(kMaxPropertyValueLength);
    }
    // Replaces the value in place, so there is one entry per name, while the log gets a line for
    // each call.
    for (auto& p : properties_)
        if (p.first == name) {
            p.second = v;
            writeLine(QJsonDocument(QJsonObject{{"userProperty", name}, {"value", v}}).toJson(QJsonDocument::Compact));
            return;
        }
    properties_.append({name, v});
    writeLine(QJsonDocument(QJsonObject{{"userProperty", name}, {"value", v}}).toJson(QJsonDocument::Compact));
}

void RecordingAnalytics::logEvent(const QString& name, const AnalyticsParams& params)
{
    if (!enabled_)
        return;
    if (!validName(name)) {
        problems_ << QStringLiteral("event name refused: %1").arg(name);
        qCInfo(lcPlatform).noquote() << "analytics: event name refused:" << name;
        return;
    }
    Record r{name, {}};
    // Pairs in an array rather than an object, so the log keeps the order of the parameters and
    // repeated names.
    QJsonArray jsonParams;
    for (const auto& [k, v] : params) {
        // Counts the parameters kept so far, so a refused name uses up no place. With 27 valid
        // ones, 25 are kept and the 26th ends the loop with a single note for both.
        if (r.params.size() >= kMaxParams) {
            problems_ << QStringLiteral("%1: parameters beyond %2 dropped").arg(name).arg(kMaxParams);
            break;
        }
        // A bad parameter name costs that parameter only; a bad event name, above, costs the whole
        // event.
        if (!validName(k)) {
            problems_ << QStringLiteral("%1: parameter name refused: %2").arg(name, k);
            continue;
        }
        QString value = v;
        if (value.size() > kMaxValueLength) {
            problems_ << QStringLiteral("%1: %2 cut to %3 characters").arg(name, k).arg(kMaxValueLength);
            value.truncate(kMaxValueLength);
        }
        r.params.append({k, value});
        jsonParams.append(QJsonArray{k, value});
    }
    events_.append(r);
    writeLine(QJsonDocument(QJsonObject{{"event", name}, {"params", jsonParams}}).toJson(QJsonDocument::Compact));
}

QList<RecordingAnalytics::Record> RecordingAnalytics::eventsNamed(const QString& name) const
{
    QList<Record> out;
    for (const auto& e : events_)
        if (e.name == name)
            out.append(e);
    return out;
}

QString RecordingAnalytics::userProperty(const QString& name) const
{
    for (const auto& [k, v] : properties_)
        if (k == name)
            return v;
    return {};
}

// Empties the records only: the collection switch, the back end's state and count, and the log
// file stay as they are.
void RecordingAnalytics::clear()
{
    events_.clear();
    properties_.clear();
    problems_.clear();
}

void RecordingAnalytics::writeLine(const QByteArray& json)
{
    if (!log_)
        return;
    log_->write(json + '\n');
    // Flushed at once, so the file can be read while the app runs.
    log_->flush();
}
