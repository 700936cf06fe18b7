/*
 * Answers questions about the device from a profile and announces changes of its two display
 * switches. Separately, it keeps an installation id in a data folder, reusing a well-formed stored
 * one and otherwise making and saving another.
 */
#include "platform/DeviceInfo.h"

#include "runtime/Log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

ProfileDeviceInfo::ProfileDeviceInfo(DeviceProfile profile, QString uniqueId)
    : profile_(std::move(profile)), uniqueId_(std::move(uniqueId))
{
}

DisplayMetrics ProfileDeviceInfo::displayMetrics() const
{
    return {profile_.widthPx, profile_.heightPx, profile_.dpi, profile_.dpi, profile_.density};
}

void ProfileDeviceInfo::setImmersive(bool on)
{
    // Setting the same value raises nothing, so a listener may repeat the call without causing a
    // loop.
    if (immersive_ == on)
        return;
    immersive_ = on;
    dispatch(QStringLiteral("displayChanged"));
}

void ProfileDeviceInfo::setStatusBarHidden(bool hidden)
{
    if (statusBarHidden_ == hidden)
        return;
    statusBarHidden_ = hidden;
    dispatch(QStringLiteral("displayChanged"));
}

namespace DeviceIds {

QString forDataFolder(const QString& dataDir)
{
    static const QRegularExpression valid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    const QString path = QDir(dataDir).filePath(QStringLiteral("device-id"));
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        // An id has 36 characters, so 64 bytes leave room for the line end that trimmed() removes.
        const QString id = QString::fromLatin1(in.read(64)).trimmed();
        if (valid.match(id).hasMatch())
            return id;
        qCWarning(lcPlatform) << "device id file unreadable, making a new one";
    }
    // Lower-case hex without braces is the form the pattern accepts on the next run.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(dataDir);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(id.toLatin1() + '\n') < 0 || !out.commit())
        qCWarning(lcPlatform) << "device id not stored; it lasts for this run only";
    return id;
}

} // namespace DeviceIds
