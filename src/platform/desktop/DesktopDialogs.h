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
// says so with a toast.
class DesktopShareSheet final : public ShareSheet {
public:
    explicit DesktopShareSheet(SystemToasts& toasts) : toasts_(toasts) {}
    void share(const ShareRequest& request) override;

private:
    SystemToasts& toasts_;
};
