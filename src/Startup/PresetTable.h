#pragma once

#include "runtime/Json.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// The configuration's presets by id. A preset stays the bytes the server sent until it
// is first asked for, then it is parsed once: a start reads a few of dozens, and
// parsing them all was most of the cost of reading the configuration.
class PresetTable {
public:
    PresetTable() = default;
    // Presets already parsed (a configuration read whole, a test's own).
    explicit PresetTable(const Record& parsed);

    // The preset (any JSON value the server sent under the id; undefined when absent,
    // or when its bytes are not valid JSON, which is reported once).
    QJsonValue value(const QString& id) const;
    // The preset as a record (empty when it is absent or not a record).
    Record record(const QString& id) const { return Record(value(id).toObject()); }
    // Whether the server sent a record under the id; needs no parsing.
    bool isRecord(const QString& id) const;
    QStringList keys() const;
    bool isEmpty() const { return parsed_.isEmpty() && raw_.isEmpty(); }

    void set(const QString& id, const QJsonValue& v);

    // Where a preset whose bytes don't parse is reported.
    void onInvalid(std::function<void(const QString& message)> report) { report_ = std::move(report); }

    // The configuration answer with its presets left as bytes: the other members parsed
    // as JSON, the presets split by id. nullopt when its outline can't be read so (an
    // answer that isn't a JSON object with a "presets" object, or is cut short): then it
    // is to be parsed whole, as before.
    struct Split;
    static std::optional<Split> split(const QByteArray& body);

private:
    QByteArray body_; // the answer the raw presets lie in
    QHash<QString, std::pair<qsizetype, qsizetype>> raw_; // id -> [begin, end) in body_
    mutable QHash<QString, QJsonValue> parsed_;
    std::function<void(const QString&)> report_;
};

struct PresetTable::Split {
    QJsonObject rest; // every member but "presets"
    PresetTable presets;
};
