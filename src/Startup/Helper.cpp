/*
 * Merges presets, looks up extra fields, checks server addresses, builds cipher texts and aliases,
 * and gives views outlines or filled rectangles. The extra-field lookups expect data of uncertain
 * shape: a wrong type or an absent entry gives an empty result, not an error. serverResource
 * judges an address in stages and stops at the first one that fails. createAlias joins encoded
 * parts and passes them to encrypt, which shares keyUnit with decrypt so that both walk the key in
 * step. The instance methods here read what the constructor stored and change none of it.
 */
#include "Startup/Helper.h"

#include "Startup/AppLinks.h"

#include "display/Filters.h"
#include "display/Node.h"
#include "display/TextField.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

// The server address and key are copied out of the configuration, so it need not outlive this
// object. The app is a plain pointer that is not owned and may be null.
Helper::Helper(const AppConfig& config, Initialize* app)
    : app_(app), domainRoot_(config.DOMAIN_ROOT), key_(config.CIPHER_KEY), coder_(config.CIPHER_ALPHABET)
{
}

Record Helper::mergePresets(const Record& overrides, const Record& preset)
{
    // The object is implicitly shared: the first insert detaches `out`, which leaves the preset
    // untouched. With preset {a: 1, b: 2} and overrides {a: "INH", b: 5, c: ""} the result is {a:
    // 1, b: 5, c: null}.
    QJsonObject out = preset.json();
    const QJsonObject& over = overrides.json();
    static const QJsonValue inherit(QStringLiteral("INH"));
    for (auto it = over.constBegin(); it != over.constEnd(); ++it) {
        const QJsonValue v = it.value();
        if (Loose::equals(v, inherit) || Loose::isEmpty(v)) {
            // Inherit; a key the preset lacks is still present, holding no value.
            if (!preset.contains(it.key()))
                out.insert(it.key(), QJsonValue(QJsonValue::Null));
        } else {
            out.insert(it.key(), v);
        }
    }
    return Record(out);
}

namespace {
// An extra field's value as text; null and absent as "".
QString valueOf(const QJsonValue& entry)
{
    const QJsonValue value = entry.toObject().value(QLatin1String("value"));
    return value.isNull() || value.isUndefined() ? QString() : Loose::text(value);
}
} // namespace

QString Helper::pickExtraField(const QJsonValue& extraFields, const QString& id)
{
    // An empty id (a parameter the configuration lacks) names no field; loosely it
    // would match an id of 0.
    if (id.isEmpty() || !extraFields.isArray())
        return {};
    const QJsonValue wanted(id);
    for (const QJsonValue& entry : extraFields.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject field = entry.toObject();
        // The first match ends the search even when its value is null, so a later field with the
        // same id is not looked at.
        if (Loose::equals(field.value(QLatin1String("id")), wanted))
            return valueOf(entry);
    }
    return {};
}

QString Helper::extraFieldAt(const QJsonValue& extraFields, const QString& key)
{
    if (key.isEmpty())
        return {};
    // An absent key gives an undefined value, which valueOf reads as an empty record and so turns
    // into "".
    if (extraFields.isObject())
        return valueOf(extraFields.toObject().value(key));
    if (!extraFields.isArray())
        return {};
    bool ok = false;
    // The key must read as a whole number within the list: in a list of three, "2" finds the last
    // entry, while "3", "-1" and "x" give "".
    const int index = key.trimmed().toInt(&ok);
    const QJsonArray list = extraFields.toArray();
    return ok && index >= 0 && index < list.size() ? valueOf(list.at(index)) : QString();
}

QJsonArray Helper::extraFieldEntries(const QJsonValue& extraFields)
{
    QJsonArray out;
    if (extraFields.isArray()) {
        for (const QJsonValue& entry : extraFields.toArray())
            if (entry.isObject())
                out.append(entry);
    } else if (extraFields.isObject()) {
        // Members are asked for by number because QJsonObject iterates in text order of its keys,
        // which would put "10" before "2".
        const QJsonObject fields = extraFields.toObject();
        for (int i = 0; i < fields.size(); ++i)
            if (const QJsonValue entry = fields.value(QString::number(i)); entry.isObject())
                out.append(entry);
    }
    return out;
}

QString Helper::removeDelimiters(const QString& html)
{
    QString s = html;
    // The old breaks must go first, or the line feeds added below would be removed with them:
    // "a\r\n<ul>" becomes "a<ul>" and then "a\n<ul>". The match on "<h" also takes in tags such as
    // "<hr>".
    s.remove(QLatin1Char('\n'));
    s.remove(QLatin1Char('\r'));
    s.replace(QLatin1String("<ul"), QLatin1String("\n<ul"));
    s.replace(QLatin1String("<h"), QLatin1String("\n<h"));
    return s;
}

int Helper::objectLength(const QJsonValue& record)
{
    return record.isObject() ? static_cast<int>(record.toObject().size()) : 0;
}

QUrl Helper::serverResource(const QUrl& address, const QString& domainRoot, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return QUrl();
    };
    // An address without a scheme, the empty one included, also leaves here unchanged and sets no
    // reason.
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return address;
    const QUrl root(domainRoot);
    if (!AppLinks::sameOrigin(address, root))
        return refuse(QStringLiteral("not the server's origin"));
    // The closing slash makes the prefix test end at a folder: a base of "/app/" does not let
    // "/application/x" through. Both paths are compared fully encoded, so an encoded separator is
    // not mistaken for a real one.
    QString base = root.path(QUrl::FullyEncoded);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString path = address.path(QUrl::FullyEncoded);
    if (!path.startsWith(base))
        return refuse(QStringLiteral("outside the server's path"));
    // Behind the base "/app/", the path "/app///host/x" leaves "//host/x" and is refused. A colon
    // counts in the first segment alone, so "a/b:c" passes this test.
    const QString rest = path.mid(base.size());
    if (rest.startsWith(QLatin1String("//")) || rest.section(QLatin1Char('/'), 0, 0).contains(QLatin1Char(':')))
        return refuse(QStringLiteral("an address where a path belongs"));

    // Tells a dot segment by the levels it stands for: 1 for ".", 2 for "..", 0 for an ordinary
    // name.
    const auto dots = [](QString segment) {
        if (segment.contains(QLatin1Char('%')))
            segment.replace(QLatin1String("%2e"), QLatin1String("."), Qt::CaseInsensitive);
        return segment == QLatin1String(".") ? 1 : segment == QLatin1String("..") ? 2 : 0;
    };
    // As a server may read the rest: "\" and encoded separators split it too; empty
    // segments, which servers fold, count for nothing.
    QString read = rest;
    // Most paths have neither, and a case-blind replace costs each image a matcher.
    if (read.contains(QLatin1Char('%')) || read.contains(QLatin1Char('\\')))
        for (const char* separator : {"%2f", "%5c", "\\"})
            read.replace(QLatin1String(separator), QLatin1String("/"), Qt::CaseInsensitive);
    // The depth is tested after every step, not just at the end: "a/../b" runs 1, 0, 1 and passes,
    // while "../a" would end at 0 but is refused at -1.
    int depth = 0;
    for (const QString& segment : read.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || dots(segment) == 1)
            continue;
        depth += dots(segment) == 2 ? -1 : 1;
        if (depth < 0)
            return refuse(QStringLiteral("a path that climbs out of the server's"));
    }

    // What is requested: the dot segments between real separators resolved.
    QStringList kept;
    const QStringList segments = rest.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const int d = dots(segments[i]);
        const bool last = i + 1 == segments.size();
        // "a/./b/../c.png" keeps a and b, drops b, and ends as "a/c.png". The test for an empty
        // list is needed because the depth above may count more levels than there are real
        // segments: "x%2fy/../.." counts two names there but has one here.
        if (d == 0)
            kept << segments[i];
        else if (d == 2 && !kept.isEmpty())
            kept.removeLast();
        if (d != 0 && last)
            kept << QString(); // "a/b/.." names the folder "a/"
    }
    QUrl out = address;
    // The path is already encoded; setPath's default decoded mode would turn its "%2f" into
    // "%252f". Copying the address first keeps its query.
    out.setPath(base + kept.join(QLatin1Char('/')), QUrl::StrictMode);
    return out;
}

QString Helper::sanitizeStatString(const QString& text) const
{
    QString s = text;
    // The server address has to go before the slashes are replaced, since afterwards it would no
    // longer match.
    if (!domainRoot_.isEmpty())
        s.remove(domainRoot_);
    s.replace(QLatin1Char('/'), QLatin1Char('-'));
    return s;
}

QString Helper::createAlias(const QString& name, const QString& targetView, const QString& targetId) const
{
    QString n = name.isEmpty() ? QStringLiteral("unknown") : name;
    if (!domainRoot_.isEmpty())
        n.remove(domainRoot_);
    // Encoding hyphens inside the parts keeps the joining hyphens unambiguous: view "a-b" with
    // name "c" gives "a%2Db-c", view "a" with name "b-c" gives "a-b%2Dc".
    const auto part = [](const QString& s) {
        return QString::fromLatin1(s.toUtf8().toPercentEncoding(QByteArray(), QByteArrayLiteral("-")));
    };
    QString plain = part(targetView) + QLatin1Char('-') + part(n);
    if (!targetId.isEmpty())
        plain += QLatin1Char('-') + part(targetId);
    return encrypt(plain);
}

char16_t Helper::keyUnit(qsizetype position) const
{
    // Without a key nothing is shifted, and the remainder below never divides by 0.
    if (key_.isEmpty())
        return 0;
    // The first character takes the key's last letter, then the key from its start.
    const qsizetype n = key_.size();
    // With the key "abc", positions 0, 1, 2, 3 take c, a, b, c. Adding n before subtracting 1
    // keeps position 0 from giving a negative index.
    return key_.at((position + n - 1) % n).unicode();
}

QString Helper::encrypt(const QString& text) const
{
    QString shifted;
    shifted.reserve(text.size());
    // "A" (65) under the key letter "c" (99) becomes 164. An ASCII text with an ASCII key reaches
    // 254 at most, which stays within the range that decrypt can restore.
    for (qsizetype i = 0; i < text.size(); ++i)
        shifted += QChar(static_cast<char16_t>((text.at(i).unicode() + keyUnit(i)) & 0xFFFF));
    return coder_.encode(shifted, true);
}

QString Helper::decrypt(const QString& cipherText) const
{
    // Undoes encrypt in reverse order, decoding first and then subtracting the same key letter at
    // each position, so key and alphabet must be those used to encrypt. The mask wraps a negative
    // difference back into 16 bits.
    const QString shifted = coder_.decode(cipherText, true);
    QString out;
    out.reserve(shifted.size());
    for (qsizetype i = 0; i < shifted.size(); ++i)
        out += QChar(static_cast<char16_t>((shifted.at(i).unicode() - keyUnit(i)) & 0xFFFF));
    return out;
}

namespace {
// The glow of an outline, told apart from other glows a field may have.
class OutlineGlow : public GlowFilter {};
} // namespace

bool Helper::addOutline(Node& field, quint32 colour, double thickness, double strength)
{
    // The finite test also turns away a thickness that is not a number.
    if (!dynamic_cast<TextField*>(&field) || !(std::isfinite(thickness) && thickness > 0))
        return false;
    auto glow = std::make_shared<OutlineGlow>();
    // The colour's top byte is replaced by full opacity, so 0x12FF8800 is used as 0xFFFF8800; the
    // glow's transparency comes from its alpha instead.
    glow->color = QColor::fromRgb(QRgb(0xFF000000u | (colour & 0xFFFFFFu)));
    glow->blurX = glow->blurY = thickness;
    glow->strength = std::isfinite(strength) && strength > 0 ? strength : DefaultOutlineStrength;
    glow->alpha = OutlineAlpha;
    glow->quality = 2;
    auto filters = field.filters();
    // Without this, outlining a field again would stack a second glow on the first. The list is a
    // copy, so the change takes effect through setFilters.
    filters.erase(std::remove_if(filters.begin(), filters.end(),
                                 [](const auto& f) { return dynamic_cast<const OutlineGlow*>(f.get()) != nullptr; }),
                  filters.end());
    filters.push_back(glow);
    field.setFilters(filters);
    return true;
}

namespace {
double wholeNonNegative(double v)
{
    // 12.7 becomes 12, while -3, NaN and infinity become 0.
    return std::isfinite(v) && v > 0 ? std::floor(v) : 0;
}
} // namespace

std::shared_ptr<Node> Helper::createFilledMc(double width, double height, double x, double y, quint32 colour,
                                             double opacity)
{
    auto view = Node::create();
    view->graphics().beginFill(QColor::fromRgb(QRgb(0xFF000000u | (colour & 0xFFFFFFu))), opacity);
    // The rectangle is drawn from the view's own origin and the offset goes into its position, so
    // x and y are not applied twice. Width and height are not rounded.
    view->graphics().drawRect(0, 0, width, height);
    view->graphics().endFill();
    view->setPosition(wholeNonNegative(x), wholeNonNegative(y));
    return view;
}

std::shared_ptr<Node> Helper::createEmptyMc(double width, double height, double x, double y)
{
    return createFilledMc(width, height, x, y, 0, 0);
}
