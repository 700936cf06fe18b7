/*
 * Splits recorded NMEA text into groups of sentences that share a moment, each with its offset in
 * ms from the first timed sentence. sentenceTime() finds the time of day, and groups() adds whole
 * days to it when the clock wraps. read() runs groups() only to check that the file holds a timed
 * sentence, and returns the raw bytes.
 */
#include "platform/NmeaRecording.h"

#include <QFile>
#include <QTime>

namespace {

// The time of a sentence in ms since midnight, when its kind carries one.
std::optional<qint64> sentenceTime(const QByteArray& line)
{
    if (!line.startsWith('$') || line.size() < 7)
        return std::nullopt;
    // Skips the '$' and the two-letter talker: "$GPRMC" gives "RMC". The kind then decides which
    // comma-separated field holds the time.
    const QByteArray kind = line.mid(3, 3);
    int field = -1;
    if (kind == "RMC" || kind == "GGA" || kind == "GNS" || kind == "ZDA")
        field = 1;
    else if (kind == "GLL")
        field = 5;
    if (field < 0)
        return std::nullopt;
    QByteArray body = line;
    // Cuts the checksum off, so it can't stick to the last field.
    if (const qsizetype star = body.indexOf('*'); star > 0)
        body.truncate(star);
    const QList<QByteArray> fields = body.split(',');
    if (fields.size() <= field)
        return std::nullopt;
    const QByteArray t = fields.at(field).trimmed();
    if (t.size() < 6)
        return std::nullopt;
    const QTime time = QTime::fromString(QString::fromLatin1(t.left(6)), QStringLiteral("HHmmss"));
    if (!time.isValid())
        return std::nullopt;
    qint64 ms = time.msecsSinceStartOfDay();
    // For "123519.25" the whole seconds give 45319000 ms; ".25" is read as "0.25" and adds 250.
    if (t.size() > 7 && t.at(6) == '.') {
        bool ok = false;
        const double fraction = QByteArray("0").append(t.mid(6)).toDouble(&ok);
        if (ok)
            ms += qRound64(fraction * 1000);
    }
    return ms;
}

} // namespace

QList<NmeaRecording::Group> NmeaRecording::groups(const QByteArray& nmea)
{
    QList<Group> groups;
    qint64 first = -1, last = -1, days = 0, lastTime = -1;
    for (QByteArray line : nmea.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // Trimming removed whatever ending the line had, so each sentence leaves with the same
        // one.
        line.append("\r\n");
        const std::optional<qint64> t = sentenceTime(line);
        // Only a new time opens a group; a sentence with the same time or none joins the current
        // one.
        if (t && *t != lastTime) {
            // 23:59:59 followed by 00:00:00 gives 86399000 and then 86400000, so the offsets stay
            // one second apart.
            if (lastTime >= 0 && *t < lastTime)
                ++days; // past midnight
            lastTime = *t;
            const qint64 absolute = days * 86400000 + *t;
            if (first < 0)
                first = absolute;
            if (absolute != last || groups.isEmpty())
                groups.append(Group{absolute - first, {}});
            last = absolute;
        }
        if (groups.isEmpty())
            continue; // nothing timed yet: no moment to put it in
        groups.last().sentences.append(line);
    }
    return groups;
}

std::optional<QByteArray> NmeaRecording::read(const QString& path, QString* why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = file.errorString();
        return std::nullopt;
    }
    // A recording is a few hundred kilobytes at most; more is not a recording.
    constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    // Checked before readAll(), so an oversized file is not loaded into memory.
    if (file.size() > kMaxBytes) {
        if (why)
            *why = QStringLiteral("larger than 16 MB");
        return std::nullopt;
    }
    QByteArray nmea = file.readAll();
    if (groups(nmea).isEmpty()) {
        if (why)
            *why = QStringLiteral("no NMEA sentence with a time");
        return std::nullopt;
    }
    return nmea;
}
