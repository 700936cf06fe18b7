/*
 * Prepares the stage's frame, renders it, paints the overlay on top and saves the PNG, with count_
 * holding the last number used. In a folder with earlier pictures, continueNumbering must run
 * before the first write, or numbers start again at 0001.
 */
#include "display/Screenshots.h"

#include "display/Renderer.h"
#include "display/Stage.h"

#include <QDebug>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

void ScreenshotWriter::continueNumbering()
{
    static const QRegularExpression numbered(QStringLiteral("^(\\d{4})-.*\\.png$"));
    // A missing folder lists nothing, and max never lowers count_.
    for (const QString& name : QDir(dir_).entryList({QStringLiteral("*.png")}, QDir::Files)) {
        const QRegularExpressionMatch m = numbered.match(name);
        if (m.hasMatch())
            count_ = std::max(count_, m.captured(1).toInt());
    }
}

QString ScreenshotWriter::write(Stage& stage, Renderer& renderer, const QString& label)
{
    if (!QDir().mkpath(dir_)) {
        qWarning() << "screenshots: can't create" << dir_;
        return {};
    }
    stage.prepareFrame();
    QImage image = renderer.renderStage(stage);
    if (overlay_) {
        // The painter ends with this block, before the image is saved.
        QPainter painter(&image);
        overlay_(painter);
    }
    // Labels come from screen names: keep them to safe file-name characters.
    QString safe = label;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    if (safe.isEmpty())
        safe = QStringLiteral("stage");
    // With count_ at 7, "Shop/Item 2" gives "0008-Shop_Item_2.png".
    const QString path =
        QDir(dir_).filePath(QStringLiteral("%1-%2.png").arg(count_ + 1, 4, 10, QLatin1Char('0')).arg(safe.left(80)));
    if (!image.save(path, "PNG")) {
        qWarning() << "screenshots: can't write" << path;
        return {};
    }
    // A failed save returns earlier, so its number is used again.
    ++count_;
    return path;
}
