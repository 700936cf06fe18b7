/*
 * Shares a picture with text, then text alone, through the desktop share sheet, whose output is
 * the clipboard. The picture is written to a file and put there as a local file URL next to the
 * text. Both shares use the same sheet, so the second also shows that nothing of the first is left
 * behind.
 */
#include "platform/desktop/DesktopDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace {

// Collects the texts in place of showing them; the number passed along is ignored.
struct QuietToasts final : SystemToasts {
    void showToast(const QString& text, int) override { shown << text; }
    QStringList shown;
};

TEST(DesktopShareSheet, TheImageGoesToATemporaryFileBesideTheText)
{
    QuietToasts toasts;
    DesktopShareSheet sheet(toasts);
    QImage image(32, 20, QImage::Format_RGB32);
    image.fill(QColor(0x09, 0x31, 0x67));
    ShareRequest request;
    request.message = QStringLiteral("Guarda 'Mele' su Selvor");
    request.image = image;
    request.address = QStringLiteral("https://app.selvor.it/mele");
    sheet.share(request);

    ASSERT_FALSE(sheet.lastImageFile().isEmpty());
    const QString file = sheet.lastImageFile();
    const QImage written(file);
    EXPECT_EQ(written.size(), image.size());
    // The exact colour must survive the file, which a lossy format might not grant.
    EXPECT_EQ(written.pixelColor(5, 5), QColor(0x09, 0x31, 0x67));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // The message and the address are joined by one space.
    EXPECT_EQ(data->text(), QStringLiteral("Guarda 'Mele' su Selvor https://app.selvor.it/mele"));
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(file)});
    EXPECT_EQ(toasts.shown.size(), 1);
    // The file is still there after share(), as whoever pastes the URL needs it, so the test
    // removes it.
    QFile::remove(file);

    // Without an image only the text.
    request.image = QImage();
    sheet.share(request);
    EXPECT_TRUE(sheet.lastImageFile().isEmpty());
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->urls().isEmpty());
}

} // namespace
