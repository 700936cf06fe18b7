/*
 * Shows toasts and alerts as widgets on a host window and shares by way of the clipboard. Toasts
 * and alerts return at once: a label removes itself by timer, and an alert reports the chosen
 * option through its callback when it finishes. Sharing fills the clipboard, then confirms with a
 * toast.
 */
#include "platform/desktop/DesktopDialogs.h"

#include "runtime/Log.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QTemporaryFile>
#include <QUrl>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

void DesktopToasts::showToast(const QString& text, int durationValue)
{
    // Seconds are held to 1 to 30 before conversion: 0 gives 1000 ms and 45 gives 30000 ms.
    const int ms = std::clamp(durationValue, 1, 30) * 1000;
    if (!host_) {
        qCInfo(lcPlatform).noquote() << "toast:" << text;
        return;
    }
    // The QPointer is null once the earlier label has been deleted, so a toast that already ended
    // is not touched here.
    if (current_)
        current_->deleteLater();
    auto* label = new QLabel(text, host_);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { background: rgba(40,40,40,220); color: white; border-radius: 14px;"
                                        " padding: 10px 16px; font-size: 14px; }"));
    const int maxWidth = std::max(120, host_->width() * 4 / 5);
    label->setMaximumWidth(maxWidth);
    label->adjustSize();
    // Centred, with the bottom edge a tenth of the host's height up: a 40 px label in an 800 px
    // host gets y = 800 - 40 - 80 = 680.
    label->move((host_->width() - label->width()) / 2, host_->height() - label->height() - host_->height() / 10);
    label->show();
    label->raise();
    current_ = label;
    QPointer<QLabel> guard(label);
    QTimer::singleShot(ms, label, [guard] {
        if (guard)
            guard->deleteLater();
    });
}

void DesktopAlerts::showAlert(const SystemAlert& alert, Closed closed)
{
    auto* box = new QMessageBox(host_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(alert.title);
    box->setText(alert.title);
    box->setInformativeText(alert.message);
    box->setTextFormat(Qt::PlainText);
    QList<QAbstractButton*> buttons;
    // Buttons are added in the order of the options, so a button's place in the list is its
    // option's index; options after the second are ignored.
    for (int i = 0; i < std::min<qsizetype>(2, alert.options.size()); ++i)
        buttons << box->addButton(alert.options[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    if (buttons.isEmpty())
        buttons << box->addButton(QMessageBox::Ok);
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, closed = std::move(closed)](int) {
        // Gives 0 or 1 for the button clicked, 0 for the stand-alone OK, and -1 if the box
        // finished without a clicked button.
        const int chosen = static_cast<int>(buttons.indexOf(box->clickedButton()));
        if (closed)
            closed(chosen);
    });
    box->open();
}

void DesktopShareSheet::share(const ShareRequest& request)
{
    QString text = request.message;
    if (!request.address.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + request.address;
    // Cleared first, so a share without an image, or one whose write fails, doesn't leave the
    // previous path behind.
    lastImageFile_.clear();
    QList<QUrl> files;
    if (!request.image.isNull()) {
        QTemporaryFile file(QDir::temp().filePath(QStringLiteral("selvor-share-XXXXXX.png")));
        file.setAutoRemove(false); // the receiving app reads it after we are done
        if (file.open() && request.image.save(&file, "PNG")) {
            lastImageFile_ = file.fileName();
            files << QUrl::fromLocalFile(lastImageFile_);
        } else {
            qCWarning(lcPlatform) << "share: the image could not be written to a temporary file";
            file.remove();
        }
    }
    if (auto* clipboard = QApplication::clipboard()) {
        auto* data = new QMimeData;
        data->setText(text);
        if (!files.isEmpty()) {
            data->setUrls(files);
            data->setImageData(request.image);
        }
        // The clipboard takes ownership of the data here.
        clipboard->setMimeData(data);
    }
    toasts_.showToast(QStringLiteral("Copiato negli appunti"), 2);
}
