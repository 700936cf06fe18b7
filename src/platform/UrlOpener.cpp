#include "platform/UrlOpener.h"

#include "runtime/Log.h"

#include <QDesktopServices>

bool UrlOpener::allowed(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel"))
        return !url.path().isEmpty();
    return false;
}

bool UrlOpener::open(const QUrl& url)
{
    if (!allowed(url)) {
        // The scheme only: the rest may carry personal data.
        qCInfo(lcPlatform).noquote() << "url opener: refused an address with scheme"
                                     << (url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme());
        return false;
    }
    return openAllowed(url);
}

bool SystemUrlOpener::openAllowed(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool LoggingUrlOpener::openAllowed(const QUrl& url)
{
    qCInfo(lcPlatform).noquote() << "url opener: no desktop to open an address with scheme" << url.scheme() << "on";
    return true;
}
