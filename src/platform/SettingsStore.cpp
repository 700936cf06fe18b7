#include "platform/SettingsStore.h"

#include "runtime/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <map>

#include <QThreadPool>

#include <fcntl.h>
#include <unistd.h>

namespace {
// QSettings reads "/" as a group separator and "\" specially; keep keys flat.
QString encodeKey(const QString& key)
{
    QString out = key;
    out.replace(QLatin1Char('%'), QStringLiteral("%25")).replace(QLatin1Char('/'), QStringLiteral("%2F"))
        .replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    return out;
}
QString decodeKey(const QString& key)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(key.toUtf8()));
}
const QString kStrings = QStringLiteral("strings");
const QString kBools = QStringLiteral("bools");

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A key as QSettings writes it in an INI file: letters, digits, "_", "-" and "."
// as they are, the rest as %XX or %UXXXX.
void appendIniKey(QByteArray& out, const QString& key)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar qc : key) {
        const char16_t ch = qc.unicode();
        if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_' ||
            ch == u'-' || ch == u'.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += hex[ch / 16];
            out += hex[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(ch >> shift) & 0xF];
        }
    }
}

// A text value as QSettings writes it (and reads it back): control characters,
// quotes and backslashes escaped, UTF-8 otherwise, in quotes when it holds a
// separator or starts or ends with a space; a leading "@" (QSettings' type marker)
// doubled.
void appendIniText(QByteArray& out, const QString& value)
{
    const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    QString run; // plain characters, written as UTF-8 together (surrogate pairs stay whole)
    const auto flush = [&] {
        out += run.toUtf8();
        run.clear();
    };
    for (const QChar qc : text) {
        const char16_t ch = qc.unicode();
        if (ch == u';' || ch == u',' || ch == u'=')
            needsQuotes = true;
        if (escapeNextIfDigit && isHexDigit(ch)) {
            flush();
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        const char* escape = nullptr;
        switch (ch) {
        case u'\0': escape = "\\0"; escapeNextIfDigit = true; break;
        case u'\a': escape = "\\a"; break;
        case u'\b': escape = "\\b"; break;
        case u'\f': escape = "\\f"; break;
        case u'\n': escape = "\\n"; break;
        case u'\r': escape = "\\r"; break;
        case u'\t': escape = "\\t"; break;
        case u'\v': escape = "\\v"; break;
        case u'"': escape = "\\\""; break;
        case u'\\': escape = "\\\\"; break;
        default: break;
        }
        if (escape) {
            flush();
            out += escape;
        } else if (ch <= 0x1F) {
            flush();
            out += "\\x" + QByteArray::number(ch, 16);
            escapeNextIfDigit = true;
        } else {
            run += qc;
        }
    }
    flush();
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// A key as QSettings reads it: %XX and %UXXXX decoded, "\" a group separator.
QString readIniKey(QByteArrayView raw)
{
    const QString text = QString::fromUtf8(raw.trimmed());
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            out += QLatin1Char('/');
            continue;
        }
        if (c == QLatin1Char('%')) {
            // %UXXXX or %XX; anything else is the character itself.
            const bool wide = i + 1 < text.size() && text.at(i + 1) == QLatin1Char('U');
            const qsizetype digits = wide ? 4 : 2, from = i + (wide ? 2 : 1);
            bool ok = false;
            const uint u = from + digits <= text.size() ? text.mid(from, digits).toUInt(&ok, 16) : 0;
            if (ok) {
                out += QChar(char16_t(u));
                i = from + digits - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// A value as QSettings reads it: quotes, escapes (\n, \t, \xHH.., \0OO.., ...),
// unquoted commas separating the items of a list (joined again with ","), spaces
// around unquoted parts dropped, a leading "@@" for a text that began with "@".
// @String(...) for a text with a NUL; nullopt for QSettings' other type markers
// (@ByteArray(...), @Invalid(), ...): not texts.
std::optional<QString> readIniText(QByteArrayView raw)
{
    QString result;
    QStringList items;
    bool list = false, inQuotes = false, quoted = false;
    qsizetype keepUpTo = 0; // spaces after this, outside quotes, are dropped at a comma or the end
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'))
            ++i;
    };
    const auto chop = [&] {
        if (quoted)
            return;
        while (result.size() > keepUpTo && (result.back() == QLatin1Char(' ') || result.back() == QLatin1Char('\t')))
            result.chop(1);
    };
    skipSpaces();
    while (i < raw.size()) {
        const char ch = raw[i];
        if (ch == '\\') {
            if (++i >= raw.size())
                break;
            const char e = raw[i++];
            static const char codes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
                                            {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool done = false;
            for (const auto& code : codes)
                if (e == code[0]) {
                    result += QLatin1Char(code[1]);
                    done = true;
                    break;
                }
            if (!done && (e == 'x' || (e >= '0' && e <= '7'))) {
                const int base = e == 'x' ? 16 : 8;
                uint value = e == 'x' ? 0 : uint(e - '0');
                while (i < raw.size()) {
                    const char d = raw[i];
                    const int v = (d >= '0' && d <= '7') ? d - '0'
                                : (base == 16 && d >= '8' && d <= '9') ? d - '0'
                                : (base == 16 && d >= 'a' && d <= 'f') ? d - 'a' + 10
                                : (base == 16 && d >= 'A' && d <= 'F') ? d - 'A' + 10
                                                                        : -1;
                    if (v < 0)
                        break;
                    value = value * base + uint(v);
                    ++i;
                }
                result += QChar(char16_t(value & 0xFFFF));
            }
            keepUpTo = result.size();
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipSpaces();
        } else if (ch == ',' && !inQuotes) {
            chop();
            list = true;
            items << result;
            result.clear();
            keepUpTo = 0;
            quoted = false;
            ++i;
            skipSpaces();
        } else {
            qsizetype j = i + 1;
            while (j < raw.size() && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',')
                ++j;
            result += QString::fromUtf8(raw.sliced(i, j - i));
            i = j;
        }
    }
    chop();
    if (list) {
        items << result;
        return items.join(QLatin1Char(','));
    }
    if (result.startsWith(QLatin1Char('@'))) {
        if (result.startsWith(QLatin1String("@@")))
            return result.mid(1);
        if (result.endsWith(QLatin1Char(')'))) {
            // QSettings wraps a text holding a NUL this way.
            if (result.startsWith(QLatin1String("@String(")))
                return result.sliced(8).chopped(1);
            return std::nullopt;
        }
    }
    return result;
}

// The groups and keys of an INI file as QSettings reads them. A line that is none
// of "[group]", "key=value" or a comment is skipped.
QHash<QString, QHash<QString, QByteArray>> readIni(const QByteArray& data)
{
    QHash<QString, QHash<QString, QByteArray>> groups;
    QString group = QStringLiteral("General");
    qsizetype pos = 0;
    while (pos < data.size()) {
        // One logical line: a backslash before the line end continues it; quotes hold
        // line ends; an unquoted ";" starts a comment.
        qsizetype start = pos, equals = -1, end = -1;
        bool inQuotes = false;
        qsizetype i = pos;
        for (; i < data.size(); ++i) {
            const char ch = data[i];
            if (ch == '\n' || ch == '\r') {
                if (!inQuotes)
                    break;
            } else if (ch == '\\') {
                ++i;
            } else if (ch == '"') {
                inQuotes = !inQuotes;
            } else if (ch == '=' && equals < 0 && !inQuotes) {
                equals = i;
            } else if (ch == ';' && !inQuotes) {
                end = i;
                while (i < data.size() && data[i] != '\n' && data[i] != '\r')
                    ++i;
                break;
            }
        }
        if (end < 0)
            end = std::min(i, data.size());
        pos = i + 1;
        const QByteArrayView line = QByteArrayView(data).sliced(start, end - start);
        const QByteArrayView trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.front() == '[' && trimmed.back() == ']') {
            group = readIniKey(trimmed.sliced(1, trimmed.size() - 2));
            continue;
        }
        if (equals < 0)
            continue;
        const QString key = readIniKey(line.first(equals - start));
        if (!key.isEmpty())
            groups[group].insert(key, QByteArray(line.sliced(equals - start + 1).toByteArray()));
    }
    return groups;
}

bool validDocumentName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]{0,63}$"));
    return re.match(name).hasMatch();
}
} // namespace

SettingsStore::SettingsStore(QString dataDir)
    : dir_(std::move(dataDir)), path_(QDir(dir_).filePath(QStringLiteral("settings.ini")))
{
    clearLeftovers();
    load();
}

// A process killed while it saved may have left its temporary file, or the lock file
// of an earlier build's writer (which made the next writer wait 30 s for it to go
// stale). Nothing of this store's own holds them: they go at once.
void SettingsStore::clearLeftovers()
{
    for (const char* suffix : {".new", ".new.lock", ".lock"}) {
        const QString leftover = path_ + QLatin1String(suffix);
        if (QFileInfo::exists(leftover) && QFile::remove(leftover))
            qCInfo(lcPlatform).noquote() << "settings: removed a leftover" << QFileInfo(leftover).fileName();
    }
}

void SettingsStore::load()
{
    if (!QFileInfo::exists(path_))
        return;
    QFile probe(path_);
    if (!probe.open(QIODevice::ReadOnly)) {
        qCWarning(lcPlatform) << "settings file unreadable; starting from defaults";
        clean_ = false;
        return;
    }
    // Read as QSettings would (earlier builds wrote it through QSettings), by the
    // store itself: QSettings keeps files it read cached for the process and may
    // answer from that copy after the file changed.
    const auto groups = readIni(probe.readAll());
    probe.close();
    const auto strings = groups.value(kStrings);
    for (auto it = strings.constBegin(); it != strings.constEnd(); ++it)
        if (const auto text = readIniText(it.value()))
            values_.insert(decodeKey(it.key()), *text);
    const auto bools = groups.value(kBools);
    for (auto it = bools.constBegin(); it != bools.constEnd(); ++it) {
        const auto v = readIniText(it.value());
        if (v == QLatin1String("true"))
            values_.insert(decodeKey(it.key()), true);
        else if (v == QLatin1String("false"))
            values_.insert(decodeKey(it.key()), false);
        else
            qCInfo(lcPlatform).noquote() << "settings: value of" << decodeKey(it.key()) << "is no truth value; read as absent";
    }
    // The values the file holds, as this store writes them (what it can't read stays
    // in the file until a value changes).
    onDisk_ = iniText();
}

QByteArray SettingsStore::iniText() const
{
    // Sorted, so that equal values give an equal file.
    std::map<QString, bool> bools;
    std::map<QString, QString> strings;
    for (auto it = values_.constBegin(); it != values_.constEnd(); ++it) {
        if (it->typeId() == QMetaType::Bool)
            bools.emplace(encodeKey(it.key()), it->toBool());
        else
            strings.emplace(encodeKey(it.key()), it->toString());
    }
    QByteArray out;
    if (!bools.empty()) {
        out += "[bools]\n";
        for (const auto& [key, value] : bools) {
            appendIniKey(out, key);
            out += value ? "=true\n" : "=false\n";
        }
    }
    if (!strings.empty()) {
        if (!out.isEmpty())
            out += '\n';
        out += "[strings]\n";
        for (const auto& [key, value] : strings) {
            appendIniKey(out, key);
            out += '=';
            appendIniText(out, value);
            out += '\n';
        }
    }
    return out;
}

// Writes `content` to "<path>.new" and renames it over `path`: a write cut short at
// any moment leaves the old file whole, and once this returns the new content
// survives the process being killed (it is in the system's file cache). Its way to
// the disk is made sure of in the background (fsync takes milliseconds the start
// can't spare; replacing a file by rename orders its data before the rename on
// the usual file systems).
bool SettingsStore::writeReplacing(const QString& path, const QByteArray& content)
{
    if (!QDir().mkpath(dir_)) {
        qCWarning(lcPlatform) << "settings: data folder not writable";
        return false;
    }
    const QString temp = path + QStringLiteral(".new");
    {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size() || !f.flush()) {
            qCWarning(lcPlatform).noquote() << "settings: write of" << QFileInfo(path).fileName()
                                            << "failed; the old file stays";
            f.close();
            QFile::remove(temp);
            return false;
        }
    }
    if (beforeRename_ && !beforeRename_())
        return false;
    // rename(2) replaces the old file in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        qCWarning(lcPlatform).noquote() << "settings: could not replace" << QFileInfo(path).fileName()
                                        << "; the old file stays";
        QFile::remove(temp);
        return false;
    }
    QThreadPool::globalInstance()->start([file = QFile::encodeName(path), folder = QFile::encodeName(dir_)] {
        for (const auto& [name, flags] : {std::pair{file, O_RDONLY}, std::pair{folder, O_RDONLY | O_DIRECTORY}}) {
            const int fd = ::open(name.constData(), flags | O_CLOEXEC);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
        }
    });
    return true;
}

bool SettingsStore::save()
{
    if (!clean_ && QFileInfo::exists(path_)) {
        const QString aside = path_ + QStringLiteral(".corrupt");
        QFile::remove(aside);
        QFile::copy(path_, aside);
        clean_ = true;
        onDisk_.reset();
    }
    // The same values as on disk: nothing to write (most saves of a start change nothing).
    const QByteArray text = iniText();
    if (onDisk_ && *onDisk_ == text)
        return true;
    if (!writeReplacing(path_, text))
        return false;
    onDisk_ = text;
    return true;
}

bool SettingsStore::writeDocument(const QString& name, const QByteArray& content)
{
    if (!validDocumentName(name)) {
        qCWarning(lcPlatform).noquote() << "settings: refused a document name";
        return false;
    }
    const QString path = QDir(dir_).filePath(name);
    // Unchanged: not written again (a large configuration is the same at most starts).
    if (QFileInfo(path).size() == content.size()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.readAll() == content)
            return true;
    }
    return writeReplacing(path, content);
}

std::optional<QByteArray> SettingsStore::document(const QString& name) const
{
    if (!validDocumentName(name))
        return std::nullopt;
    QFile f(QDir(dir_).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}
