#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// An NMEA recording (--location FILE.nmea), read for its replay as the position.
namespace NmeaRecording {
// One moment of a recording: its offset from the first one and its sentences.
struct Group {
    qint64 offsetMs = 0;
    QByteArray sentences;
};
// The recording's sentences grouped by their time (RMC, GGA, GNS, GLL, ZDA carry one);
// sentences without a time go with the group before them. A recording that passes
// midnight goes on counting.
QList<Group> groups(const QByteArray& nmea);
// A recording's file: its bytes, or nullopt with the reason (unreadable, larger than
// 16 MB, no timed sentence).
std::optional<QByteArray> read(const QString& path, QString* why = nullptr);
} // namespace NmeaRecording
