/*
 * Decides which addresses may leave the app and hands the accepted ones to openAllowed(), which
 * each kind of opener implements. Both text overloads parse with readAddress(), so allowed() and
 * open() agree on a text, and both open() calls end in the same check. The scheme picks the rule,
 * and a scheme without one is refused.
 */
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
    // Names match in any case. A copy field's value passes the same check as the main addresses,
    // so a blank "cc=" is refused too.
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        const QString field = name.toLower();
        if (!fields.contains(field))
            return false;
        if ((field == QLatin1String("cc") || field == QLatin1String("bcc")) && !mailAddresses(value))
            return false;
    }
    return true;
}

// A phone number without the spaces, dots, dashes and brackets that group its digits.
QString phoneDigits(QString number)
{
    static const QRegularExpression separators(QStringLiteral(R"([\s.()\-])"));
    return number.remove(separators);
}

bool allowedPhone(const QUrl& url)
{
    static const QRegularExpression number(QStringLiteral(R"(^\+?[0-9]+$)"));
    return !url.hasQuery() && !url.hasFragment() &&
           number.match(phoneDigits(url.path(QUrl::FullyDecoded))).hasMatch();
}

// The address as the opener reads it: trimmed, and a phone number's separators
// dropped so that the strict reading doesn't refuse "tel:+39 800 123 456".
QUrl readAddress(const QString& address)
{
    const QString text = address.trimmed();
    if (text.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) {
        // Decoding comes first so that "%20" is dropped like a typed space, and "%23" becomes a
        // "#" that starts a fragment.
        const QString number = QUrl::fromPercentEncoding(text.mid(4).toUtf8());
        // A query or fragment stays, so that the check refuses it.
        return QUrl(QStringLiteral("tel:") + phoneDigits(number), QUrl::StrictMode);
    }
    return QUrl(text, QUrl::StrictMode);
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

bool UrlOpener::allowed(const QString& address)
{
    return allowed(readAddress(address));
}

bool UrlOpener::open(const QString& address)
{
    return open(readAddress(address));
}

bool UrlOpener::open(const QUrl& url)
{
    if (!allowed(url)) {
        // The scheme only: the rest may carry personal data.
        qCInfo(lcPlatform).noquote() << "url opener: refused an address with scheme"
                                     << (url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme());
        return false;
    }
    // The check ignored separators, but a URL passed in directly may still hold them. Rebuilding
    // it sends on what was matched: "tel:+39-800" goes out as "tel:+39800".
    if (url.scheme().compare(QLatin1String("tel"), Qt::CaseInsensitive) == 0)
        return openAllowed(QUrl(QStringLiteral("tel:") + phoneDigits(url.path(QUrl::FullyDecoded))));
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
