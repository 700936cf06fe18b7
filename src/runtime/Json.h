#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The server sends loosely typed values: flags as "1"/"0" (sometimes 1 or true),
// numbers inside texts, colours as "#RRGGBB", lists where a text was expected.
// These are the only rules the app applies to them; everything reads through here.
namespace Loose {

// The value's text: a text as it is; a whole number without decimals; a boolean as
// "true"/"false"; null as "null"; an absent value as "". A list or a record is not a
// text: it reads as "" (with a debug message). Comparisons still see a list as its
// items' texts joined by ",".
QString text(const QJsonValue& v);

// The value as a number: texts are read as decimal numbers after trimming white space
// ("" and "  " give 0, "12px" and "INH" give NaN); true 1, false 0, null 0, absent NaN;
// a list through its text.
double number(const QJsonValue& v);

// Loose equality: a number or boolean against a text compares as numbers, a list by
// its comma-joined text, two texts character by character, null equals only null and absent.
bool equals(const QJsonValue& a, const QJsonValue& b);

// Equal to "" under loose equality: "", 0, false, an empty list. Not null, not "0", not " ".
bool isEmpty(const QJsonValue& v);

// Equal to "1" under loose equality: "1", 1, true, [1]; not " 1 " or "1.0".
bool flag(const QJsonValue& v);

// A whole number, or `fallback` when the value is not a finite number.
int integer(const QJsonValue& v, int fallback = 0);
double real(const QJsonValue& v, double fallback = 0.0);

// "#RRGGBB" or "#RGB" (or "RRGGBB", "0xRRGGBB", a number) as 0xRRGGBB; nullopt (with a
// debug message for a text that isn't empty) when unreadable.
std::optional<quint32> colour(const QJsonValue& v);
quint32 colour(const QJsonValue& v, quint32 fallback);

// A count from the server used to divide or repeat: below 1 (or unreadable) counts as 1.
int atLeastOne(const QJsonValue& v);

} // namespace Loose

// A record from the server (a JSON object). Copies share one object: a record handed
// to a view and kept on a screen is the same record, and a write through one is seen
// through the other. copy() makes an independent record.
class Record {
public:
    Record();
    explicit Record(QJsonObject object);

    // Parses a JSON object; a body that isn't a JSON object gives nullopt and the reason.
    static std::optional<Record> parse(const QByteArray& json, QString* error = nullptr);

    Record copy() const { return Record(*d_); }
    bool sameAs(const Record& other) const { return d_ == other.d_; }

    const QJsonObject& json() const { return *d_; }
    QJsonValue value(const QString& key) const { return d_->value(key); }
    QJsonValue operator[](const QString& key) const { return d_->value(key); }
    bool contains(const QString& key) const { return d_->contains(key); }
    QStringList keys() const { return d_->keys(); }
    int size() const { return static_cast<int>(d_->size()); }
    bool isEmpty() const { return d_->isEmpty(); }

    void set(const QString& key, const QJsonValue& v) { d_->insert(key, v); }
    void remove(const QString& key) { d_->remove(key); }

    // Typed reads with the loose rules; an absent (or null) value gives the fallback.
    QString str(const QString& key, const QString& fallback = {}) const;
    bool flag(const QString& key) const { return Loose::flag(value(key)); }
    bool isEmpty(const QString& key) const { return Loose::isEmpty(value(key)) || !contains(key); }
    double num(const QString& key, double fallback = 0.0) const { return Loose::real(value(key), fallback); }
    int integer(const QString& key, int fallback = 0) const { return Loose::integer(value(key), fallback); }
    quint32 colour(const QString& key, quint32 fallback = 0) const { return Loose::colour(value(key), fallback); }
    // A nested record (a new record over a copy of it; missing or not an object: empty).
    Record record(const QString& key) const { return Record(value(key).toObject()); }
    QJsonArray list(const QString& key) const { return value(key).toArray(); }

    // Tablet variants: on tablets `key + "_t"` wins when it holds a non-empty value.
    QJsonValue device(const QString& key, bool tablet) const;
    QString deviceStr(const QString& key, bool tablet) const { return Loose::text(device(key, tablet)); }

private:
    std::shared_ptr<QJsonObject> d_;
};
