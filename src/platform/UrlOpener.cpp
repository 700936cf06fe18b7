#include "platform/UrlOpener.h"

#include "runtime/Log.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

bool mailAddresses(const QString& list)
{
    static const QRegularExpression address(QStringLiteral(R"(^[^@\s,;:<>()\[\]\\"/]+@[^@\s,;:<>()\[\]\\"/]+$)"));
    if (list.trimmed().isEmpty())
        return false;
    for (const QString& a : list.split(QLatin1Char(',')))
        if (!address.match(a.trimmed()).hasMatch())
            return false;
    return true;
}

bool allowedMail(const QUrl& url)
{
    if (url.hasFragment() || !mailAddresses(url.path(QUrl::FullyDecoded)))
        return false;
    static const QStringList fields = {QStringLiteral("subject"), QStringLiteral("body"), QStringLiteral("cc"),
                                       QStringLiteral("bcc")};
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        const QString field = name.toLower();
        if (!fields.contains(field))
            return false;
        if ((field == QLatin1String("cc") || field == QLatin1String("bcc")) && !mailAddresses(value))
            return false;
    }
    return true;
}

bool allowedPhone(const QUrl& url)
{
    static const QRegularExpression number(QStringLiteral(R"(^[0-9+ ()\-]*[0-9][0-9+ ()\-]*$)"));
    return !url.hasQuery() && !url.hasFragment() && number.match(url.path(QUrl::FullyDecoded)).hasMatch();
}

} // namespace

bool UrlOpener::allowed(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty() && !url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@'));
    if (scheme == QLatin1String("mailto"))
        return allowedMail(url);
    if (scheme == QLatin1String("tel"))
        return allowedPhone(url);
    return false;
}

bool UrlOpener::open(const QString& address)
{
    QString text = address.trimmed();
    // Spaces group a phone number's digits; the strict reading refuses them as they are.
    if (text.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        text.replace(QLatin1Char(' '), QLatin1String("%20"));
    return open(QUrl(text, QUrl::StrictMode));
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
