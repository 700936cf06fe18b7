#include "platform/SettingsStore.h"

#include "runtime/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <cstdio>
#include <map>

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
    probe.close();
    // Reading takes no lock; only QSettings' writes do, and this store never writes through it.
    QSettings s(path_, QSettings::IniFormat);
    if (s.status() != QSettings::NoError) {
        qCWarning(lcPlatform) << "settings file damaged; starting from defaults";
        clean_ = false;
        return;
    }
    s.beginGroup(kStrings);
    for (const QString& k : s.childKeys()) {
        const QVariant v = s.value(k);
        if (v.typeId() == QMetaType::QString)
            values_.insert(decodeKey(k), v.toString());
        else if (v.typeId() == QMetaType::QStringList)
            // An unquoted comma makes a list in INI files; it was a text when written.
            values_.insert(decodeKey(k), v.toStringList().join(QLatin1Char(',')));
    }
    s.endGroup();
    s.beginGroup(kBools);
    for (const QString& k : s.childKeys()) {
        const QString v = s.value(k).toString();
        if (v == QLatin1String("true"))
            values_.insert(decodeKey(k), true);
        else if (v == QLatin1String("false"))
            values_.insert(decodeKey(k), false);
        else
            qCInfo(lcPlatform).noquote() << "settings: value of" << decodeKey(k) << "is no truth value; read as absent";
    }
    s.endGroup();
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

// Writes `content` to "<path>.new", makes it durable and renames it over `path`: a
// write cut short at any moment leaves the old file whole.
bool SettingsStore::writeReplacing(const QString& path, const QByteArray& content)
{
    if (!QDir().mkpath(dir_)) {
        qCWarning(lcPlatform) << "settings: data folder not writable";
        return false;
    }
    const QString temp = path + QStringLiteral(".new");
    {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size() || !f.flush() ||
            ::fsync(f.handle()) != 0) {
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
