#pragma once

#include "platform/ShareSheet.h"
#include "platform/SystemDialogs.h"

#include <QPointer>
#include <QWidget>

class QLabel;

// Toasts drawn by the desktop shell: a rounded label near the bottom of the window
// for `durationValue` seconds (at least one); a new toast replaces the one showing.
// Without a window the text goes to the log.
class DesktopToasts final : public SystemToasts {
public:
    void setHost(QWidget* host) { host_ = host; }
    void showToast(const QString& text, int durationValue) override;

private:
    QPointer<QWidget> host_;
    QPointer<QLabel> current_;
};

// Alerts as window-modal message boxes with the first one or two options.
class DesktopAlerts final : public SystemAlerts {
public:
    void setHost(QWidget* host) { host_ = host; }
    void showAlert(const SystemAlert& alert, Closed closed) override;

private:
    QPointer<QWidget> host_;
};

// The desktop's share sheet: copies the message and the link to the clipboard and
// says so with a toast. An image is written to a PNG in the temporary folder, whose
// address goes to the clipboard with the text (and the image itself).
class DesktopShareSheet final : public ShareSheet {
public:
    explicit DesktopShareSheet(SystemToasts& toasts) : toasts_(toasts) {}
    void share(const ShareRequest& request) override;

    // The file of the last image shared ("" when none or it could not be written).
    const QString& lastImageFile() const { return lastImageFile_; }

private:
    SystemToasts& toasts_;
    QString lastImageFile_;
};
