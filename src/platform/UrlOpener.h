#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// One way out to the system browser, mail and phone, with an allow-list; anything
// else is refused with a debug message:
// - http and https with a host and no user info ("https://user:pw@host/" is refused);
// - mailto with one or more addresses and only the fields subject, body, cc and bcc
//   (no "attach=", which would hand a local file to the mail client);
// - tel with digits and one leading "+" once the visual separators (spaces, dots,
//   dashes, brackets) are dropped (no "*" or "#" service codes); the dialler gets
//   the digits alone.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    static bool allowed(const QUrl& url);
    // An address as the server or a page writes it (surrounding white space, a phone
    // number grouped by spaces): whether open(address) would open it.
    static bool allowed(const QString& address);

    // Opens an allowed address; false (and nothing opened) otherwise.
    bool open(const QUrl& url);
    bool open(const QString& address);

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
