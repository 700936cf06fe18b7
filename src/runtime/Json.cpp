/*
 * Reads loosely typed JSON values by one set of conversion rules and builds the larger Record
 * methods on them. number() and comparedText() are the base: equals() uses them to bring two
 * different types to texts or numbers, and isEmpty() and flag() are equals() against a fixed text.
 * real(), integer() and atLeastOne() each narrow the result of the one before. Inside, an
 * unreadable number travels as NaN; real() and integer() turn it into the caller's fallback.
 */
#include "runtime/Json.h"

#include "runtime/Log.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace Loose {

namespace {
QString numberText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Below 1e15 a whole double fits qint64 exactly, so 3.0 reads "3". From there on the 15-digit
    // form applies, and 1e15 itself reads "1e+15".
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 15);
}

double textNumber(const QString& s)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return 0.0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qulonglong v = t.mid(2).toULongLong(&ok, 16);
        return ok ? static_cast<double>(v) : std::numeric_limits<double>::quiet_NaN();
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}

QString comparedText(const QJsonValue& v);

// The text a value compares by: a list as its items' texts joined by ",", a record as
// "[object Object]", anything else as text() reads it.
QString comparedText(const QJsonValue& v)
{
    if (v.isArray()) {
        QStringList parts;
        // Nested lists are flattened by the recursion, so [1,[2,3]] gives "1,2,3"; a null item
        // leaves an empty place, so [1,null,2] gives "1,,2".
        for (const auto& item : v.toArray())
            parts << (item.isNull() || item.isUndefined() ? QString() : comparedText(item));
        return parts.join(QLatin1Char(','));
    }
    if (v.isObject())
        return QStringLiteral("[object Object]");
    return text(v);
}
} // namespace

QString text(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        return numberText(v.toDouble());
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
    case QJsonValue::Object:
        // Shown as a text it would read "1,2" or "[object Object]", or load as a path.
        qCDebug(lcRecords).noquote() << "a" << (v.isArray() ? "list" : "record")
                                     << "where a text was expected reads as empty";
        return {};
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

double number(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Double:
        return v.toDouble();
    case QJsonValue::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case QJsonValue::Null:
        return 0.0;
    case QJsonValue::String:
        return textNumber(v.toString());
    case QJsonValue::Array:
        // An empty list has the text "" and gives 0, [7] gives 7, and [1,2] gives NaN because
        // "1,2" is no number.
        return textNumber(comparedText(v));
    case QJsonValue::Object:
    case QJsonValue::Undefined:
        break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

bool equals(const QJsonValue& a, const QJsonValue& b)
{
    const auto nullish = [](const QJsonValue& x) { return x.isNull() || x.isUndefined(); };
    // Settled first, because number() gives 0 for null, which would otherwise equal 0, "0" and "".
    if (nullish(a) || nullish(b))
        return nullish(a) && nullish(b);
    if (a.type() == b.type()) {
        switch (a.type()) {
        case QJsonValue::String:
            return a.toString() == b.toString();
        case QJsonValue::Double:
            return a.toDouble() == b.toDouble();
        case QJsonValue::Bool:
            return a.toBool() == b.toBool();
        default:
            return a == b; // lists and records: same content stands in for same object
        }
    }
    // A list or record against a primitive compares through its text.
    const auto primitive = [](const QJsonValue& x) {
        return x.isArray() || x.isObject() ? QJsonValue(comparedText(x)) : x;
    };
    const QJsonValue pa = primitive(a), pb = primitive(b);
    // [1,2] against "1,2" ends here as two equal texts; true against "1.0" goes on to number() and
    // is equal as 1 == 1.
    if (pa.isString() && pb.isString())
        return pa.toString() == pb.toString();
    return number(pa) == number(pb); // NaN never equals
}

// A record is not empty by this rule even without keys, since its text is "[object Object]"; a
// list holding only null is, since its text is "".
bool isEmpty(const QJsonValue& v)
{
    return equals(v, QJsonValue(QString()));
}

bool flag(const QJsonValue& v)
{
    return equals(v, QJsonValue(QStringLiteral("1")));
}

double real(const QJsonValue& v, double fallback)
{
    if (v.isUndefined() || v.isNull())
        return fallback;
    const double d = number(v);
    // Infinities get the fallback as well as NaN, so callers can calculate with the result.
    return std::isfinite(d) ? d : fallback;
}

int integer(const QJsonValue& v, int fallback)
{
    // NaN as the inner fallback marks absent and unreadable values alike. The range is tested
    // before the cast, because converting a double that int can't hold is undefined: 3e9 gives the
    // fallback, while -2.7 is cut to -2.
    const double d = real(v, std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(d) || d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min())
        return fallback;
    return static_cast<int>(std::trunc(d));
}

std::optional<quint32> colour(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Fractions, negative numbers and anything above 0xFFFFFF are refused rather than rounded
        // or clipped; 255 gives 0x0000FF.
        if (d >= 0 && d <= 0xFFFFFF && d == std::floor(d))
            return static_cast<quint32>(d);
        return std::nullopt;
    }
    if (!v.isString())
        return std::nullopt;
    QString s = v.toString().trimmed();
    const bool hash = s.startsWith(QLatin1Char('#'));
    if (hash)
        s = s.mid(1);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        s = s.mid(2);
    // The short CSS form: "#FFF" is white, not 0x000FFF.
    if (hash && s.size() == 3)
        s = QString(s[0]) + s[0] + s[1] + s[1] + s[2] + s[2];
    bool ok = false;
    const uint c = s.toUInt(&ok, 16);
    // After "#" six digits must remain (three were doubled above), so "#12345" is refused. Without
    // it fewer digits pass, and "FF" gives 0x0000FF. A leading sign is refused even where toUInt()
    // would read it.
    if (s.isEmpty() || s.size() > 6 || (hash && s.size() != 6) || !ok || s.startsWith(QLatin1Char('+')) ||
        s.startsWith(QLatin1Char('-'))) {
        if (!v.toString().trimmed().isEmpty())
            qCDebug(lcRecords).noquote() << "colour" << v.toString().left(16) << "can't be read";
        return std::nullopt;
    }
    return static_cast<quint32>(c);
}

quint32 colour(const QJsonValue& v, quint32 fallback)
{
    return colour(v).value_or(fallback);
}

int atLeastOne(const QJsonValue& v)
{
    return std::max(1, integer(v, 1));
}

} // namespace Loose

// Allocates even for an empty record, since the accessors dereference d_ without testing it.
Record::Record() : d_(std::make_shared<QJsonObject>()) {}

Record::Record(QJsonObject object) : d_(std::make_shared<QJsonObject>(std::move(object))) {}

// `error` is written only on failure; after a success it still holds whatever it held before.
std::optional<Record> Record::parse(const QByteArray& json, QString* error)
{
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError) {
        if (error)
            *error = pe.errorString() + QStringLiteral(" at offset ") + QString::number(pe.offset);
        return std::nullopt;
    }
    // A body such as [1,2] is valid JSON and gets past the parse error test, so it needs its own
    // reason here.
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return Record(doc.object());
}

QString Record::str(const QString& key, const QString& fallback) const
{
    const QJsonValue v = value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    // A list or record counts as present, so it gives the "" of text() and not the fallback.
    return Loose::text(v);
}

QJsonValue Record::device(const QString& key, bool tablet) const
{
    if (tablet) {
        const QJsonValue t = value(key + QStringLiteral("_t"));
        // Loose emptiness decides: a tablet value of "", 0 or false gives way to the plain key,
        // while the text "0" wins. Null needs its own test because isEmpty() is false for it.
        if (!t.isUndefined() && !Loose::isEmpty(t) && !t.isNull())
            return t;
    }
    return value(key);
}
