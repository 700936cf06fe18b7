#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// One way out to the system browser, mail and phone. Only http and https (with a
// host), mailto and tel are opened; anything else is refused with a debug message.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    static bool allowed(const QUrl& url);

    // Opens an allowed address; false (and nothing opened) otherwise.
    bool open(const QUrl& url);
    bool open(const QString& address) { return open(QUrl(address.trimmed(), QUrl::StrictMode)); }

protected:
    virtual bool openAllowed(const QUrl& url) = 0;
};

class FakeUrlOpener final : public UrlOpener {
public:
    const QList<QUrl>& opened() const { return opened_; }
    void clear() { opened_.clear(); }

protected:
    bool openAllowed(const QUrl& url) override
    {
        opened_.append(url);
        return true;
    }

private:
    QList<QUrl> opened_;
};

// Opens nothing and notes the scheme in the log: a run without a desktop to open on.
class LoggingUrlOpener final : public UrlOpener {
protected:
    bool openAllowed(const QUrl& url) override;
};

// QDesktopServices (xdg-open on Linux).
class SystemUrlOpener final : public UrlOpener {
protected:
    bool openAllowed(const QUrl& url) override;
};
