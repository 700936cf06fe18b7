/*
 * Splits a configuration answer into its presets, kept as byte ranges, and the remaining members,
 * parsed at once. The helpers walk the JSON outline by brackets and quotes without checking
 * values. PresetTable::split() uses them to record where each preset lies in the body, and value()
 * later parses one range on demand and caches the result. The ranges are offsets into body_, so
 * they hold only as long as those bytes stay unchanged.
 */
#include "Startup/PresetTable.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <vector>

namespace {

// As deep as the JSON parser goes.
constexpr size_t kMaxDepth = 1024;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns s.size() when only space is left, so callers must check the bound before reading s[i].
qsizetype skipSpace(const QByteArray& s, qsizetype i)
{
    while (i < s.size() && isSpace(s[i]))
        ++i;
    return i;
}

// Past the string that opens at s[i] (a quote), or -1 when it isn't closed.
qsizetype skipString(const QByteArray& s, qsizetype i)
{
    for (++i; i < s.size(); ++i) {
        // The byte after a backslash is jumped over, so an escaped quote doesn't end the string:
        // "a\"b" is six bytes and the result is i + 6.
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '"')
            return i + 1;
    }
    return -1;
}

// Past the value that begins at s[i], or -1 when its brackets don't pair up. Only the
// outline is read here: the JSON parser checks the value when it is asked for.
qsizetype skipValue(const QByteArray& s, qsizetype i)
{
    if (i >= s.size())
        return -1;
    if (s[i] == '"')
        return skipString(s, i);
    // A number or literal runs up to the next delimiter. With no byte before it, as in {"a":,},
    // there is no value and the result is -1.
    if (s[i] != '{' && s[i] != '[') {
        const qsizetype start = i;
        while (i < s.size() && !isSpace(s[i]) && s[i] != ',' && s[i] != '}' && s[i] != ']' && s[i] != '{'
               && s[i] != '[' && s[i] != '"' && s[i] != ':')
            ++i;
        return i > start ? i : -1;
    }
    std::vector<char> open;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            i = skipString(s, i);
            if (i < 0)
                return -1;
            // skipString() gives the position past the closing quote; the loop's ++i would
            // otherwise miss the byte there, which may be a bracket.
            --i;
        } else if (c == '{' || c == '[') {
            if (open.size() >= kMaxDepth)
                return -1;
            // The closer that must come is stored rather than the opener, so a pair such as [}
            // fails the comparison below.
            open.push_back(c == '{' ? '}' : ']');
        } else if (c == '}' || c == ']') {
            if (open.empty() || open.back() != c)
                return -1;
            open.pop_back();
            if (open.empty())
                return i + 1;
        }
    }
    return -1;
}

// A member's name from its quoted bytes [begin, end).
std::optional<QString> keyText(const QByteArray& s, qsizetype begin, qsizetype end)
{
    const QByteArray quoted = s.mid(begin, end - begin);
    if (!quoted.contains('\\'))
        return QString::fromUtf8(quoted.constData() + 1, quoted.size() - 2);
    // Escapes are left to the JSON parser; the array around the name makes it a complete document.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + quoted + "]");
    if (!doc.isArray() || !doc.array().at(0).isString())
        return std::nullopt;
    return doc.array().at(0).toString();
}

// Calls member(name, begin, end) for each member of the object opening at s[i], with
// its value's bytes [begin, end); past the object, or -1 when the outline isn't one.
template <typename F>
qsizetype forEachMember(const QByteArray& s, qsizetype i, F&& member)
{
    // Members are reported as they are met, before the rest of the object is read, so after -1 the
    // caller must discard what it has collected. A repeated name is reported each time.
    if (i >= s.size() || s[i] != '{')
        return -1;
    i = skipSpace(s, i + 1);
    if (i < s.size() && s[i] == '}')
        return i + 1;
    for (;;) {
        if (i >= s.size() || s[i] != '"')
            return -1;
        const qsizetype keyEnd = skipString(s, i);
        if (keyEnd < 0)
            return -1;
        const std::optional<QString> key = keyText(s, i, keyEnd);
        if (!key)
            return -1;
        i = skipSpace(s, keyEnd);
        if (i >= s.size() || s[i] != ':')
            return -1;
        const qsizetype begin = skipSpace(s, i + 1);
        const qsizetype end = skipValue(s, begin);
        if (end < 0)
            return -1;
        member(*key, begin, end);
        i = skipSpace(s, end);
        if (i < s.size() && s[i] == '}')
            return i + 1;
        if (i >= s.size() || s[i] != ',')
            return -1;
        // Only a quote is accepted at the top of the loop, so a trailing comma, as in {"a":1,},
        // gives -1.
        i = skipSpace(s, i + 1);
    }
}

} // namespace

PresetTable::PresetTable(const Record& parsed)
{
    const QJsonObject& o = parsed.json();
    for (auto it = o.begin(); it != o.end(); ++it)
        parsed_.insert(it.key(), it.value());
}

QJsonValue PresetTable::value(const QString& id) const
{
    // The cache is asked first, so a value given to set() wins over the server's bytes.
    if (const auto it = parsed_.constFind(id); it != parsed_.cend())
        return *it;
    const auto raw = raw_.constFind(id);
    // An unknown id isn't cached, so asking for it doesn't add it to keys().
    if (raw == raw_.cend())
        return QJsonValue(QJsonValue::Undefined);
    const auto [begin, end] = *raw;
    QByteArray wrapped;
    wrapped.reserve(end - begin + 2);
    // The brackets let a bare number or string parse as a document too: 12 becomes [12], and its
    // element 0 is the preset.
    wrapped.append('[').append(body_.constData() + begin, end - begin).append(']');
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &err);
    QJsonValue v(QJsonValue::Undefined);
    if (err.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1)
        v = doc.array().at(0);
    else if (report_)
        report_(QStringLiteral("configuration: preset \"%1\" is not valid JSON (%2), read as absent")
                    .arg(id, err.errorString()));
    // A failed parse is cached as undefined as well, which keeps the report to one per id.
    parsed_.insert(id, v);
    return v;
}

bool PresetTable::isRecord(const QString& id) const
{
    if (const auto it = parsed_.constFind(id); it != parsed_.cend())
        return it->isObject();
    const auto raw = raw_.constFind(id);
    // For an unparsed preset the first byte decides; skipValue() has already found its closing
    // bracket.
    return raw != raw_.cend() && body_[raw->first] == '{';
}

QStringList PresetTable::keys() const
{
    QStringList out = parsed_.keys();
    // A preset that was read is in both tables and must be listed once. The sort gives a stable
    // order, which QHash doesn't.
    for (auto it = raw_.cbegin(); it != raw_.cend(); ++it)
        if (!parsed_.contains(it.key()))
            out << it.key();
    out.sort();
    return out;
}

void PresetTable::set(const QString& id, const QJsonValue& v) { parsed_.insert(id, v); }

std::optional<PresetTable::Split> PresetTable::split(const QByteArray& body)
{
    qsizetype begin = -1, end = -1;
    // For {"a":1,"presets":{"x":2}} this yields begin 17 and end 24. Should "presets" appear
    // twice, the last one counts.
    const qsizetype close = forEachMember(body, skipSpace(body, 0), [&](const QString& key, qsizetype b, qsizetype e) {
        if (key == QLatin1String("presets")) {
            begin = b;
            end = e;
        }
    });
    // Anything but space after the closing brace also rejects the answer.
    if (close < 0 || skipSpace(body, close) != body.size() || begin < 0 || body[begin] != '{')
        return std::nullopt;
    Split out;
    out.presets.body_ = body;
    // Offsets are into the whole body, not into the presets object: in the example above, "x" gets
    // [22, 23). A repeated id keeps its last range.
    const qsizetype presetsEnd = forEachMember(body, begin, [&](const QString& id, qsizetype b, qsizetype e) {
        out.presets.raw_.insert(id, {b, e});
    });
    if (presetsEnd != end)
        return std::nullopt;
    // The rest is parsed, and so checked, as it stands, with the presets left empty.
    QByteArray rest;
    rest.reserve(body.size() - (end - begin) + 2);
    // In the example this parses {"a":1,"presets":{}}, so the commas around the member stay valid
    // without being edited.
    rest.append(body.constData(), begin).append("{}").append(body.constData() + end, body.size() - end);
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(rest, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    out.rest = doc.object();
    out.rest.remove(QStringLiteral("presets"));
    return out;
}
