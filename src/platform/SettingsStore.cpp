#include "platform/SettingsStore.h"

#include "runtime/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>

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
} // namespace

SettingsStore::SettingsStore(QString dataDir)
    : dir_(std::move(dataDir)), path_(QDir(dir_).filePath(QStringLiteral("settings.ini")))
{
    load();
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
}

bool SettingsStore::save()
{
    if (!QDir().mkpath(dir_)) {
        qCWarning(lcPlatform) << "settings: data folder not writable";
        return false;
    }
    if (!clean_ && QFileInfo::exists(path_)) {
        const QString aside = path_ + QStringLiteral(".corrupt");
        QFile::remove(aside);
        QFile::copy(path_, aside);
        clean_ = true;
    }
    const QString temp = path_ + QStringLiteral(".new");
    QFile::remove(temp);
    {
        QSettings s(temp, QSettings::IniFormat);
        for (auto it = values_.constBegin(); it != values_.constEnd(); ++it) {
            if (it->typeId() == QMetaType::Bool)
                s.setValue(kBools + QLatin1Char('/') + encodeKey(it.key()), it->toBool() ? QStringLiteral("true")
                                                                                          : QStringLiteral("false"));
            else
                s.setValue(kStrings + QLatin1Char('/') + encodeKey(it.key()), it->toString());
        }
        s.sync();
        if (s.status() != QSettings::NoError) {
            qCWarning(lcPlatform) << "settings: write failed; the old file stays";
            QFile::remove(temp);
            return false;
        }
    }
    if (beforeRename_ && !beforeRename_())
        return false;
    // rename(2) replaces the old file in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path_).constData()) != 0) {
        qCWarning(lcPlatform) << "settings: could not replace the settings file; the old file stays";
        QFile::remove(temp);
        return false;
    }
    return true;
}
