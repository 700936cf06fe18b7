/*
 * Builds the version text and checks the settings an AppConfig holds. normaliseDomainRoot serves
 * twice: it turns an address into the form to which paths can be appended, and problems compares
 * its result with the held address to see whether that is already in this form. The other checks
 * look only at length and characters, and none of them changes a setting.
 */
#include "Startup/AppConfig.h"

#include <QHostAddress>
#include <QSet>
#include <QUrl>

QString AppConfig::appVersion()
{
    // Release "4.0" and build "105" give "4.0.105".
    return QString(AppConstants::RELEASE_VERSION) + QLatin1Char('.') + QString(AppConstants::BUILD_VERSION);
}

QString AppConfig::normaliseDomainRoot(const QString& url, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return QString();
    };
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return fail(QStringLiteral("not an absolute address"));
    if (!u.query().isEmpty() || !u.fragment().isEmpty() || !u.userInfo().isEmpty())
        return fail(QStringLiteral("the address must not carry a query, a fragment or credentials"));
    const QString scheme = u.scheme().toLower();
    const QString host = u.host().toLower();
    // "localhost" needs its own test, since QHostAddress parses only literal addresses and a name
    // gives a null one.
    const bool loopback = host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && loopback))
        return fail(QStringLiteral("the address must use https (plain http only on loopback)"));
    QString s = u.toString(QUrl::FullyEncoded);
    // Callers append names such as "index.php" directly. Without the slash a root ending in "shop"
    // would lead to "shopindex.php".
    if (!s.endsWith(QLatin1Char('/')))
        s += QLatin1Char('/');
    return s;
}

bool AppConfig::validAppKey(const QString& key)
{
    if (key.size() != 22)
        return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
                        u == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool AppConfig::validCipherKey(const QString& key)
{
    if (key.size() != 6)
        return false;
    for (const QChar c : key)
        if (c.unicode() < 'A' || c.unicode() > 'Z')
            return false;
    return true;
}

bool AppConfig::validCipherAlphabet(const QString& alphabet)
{
    if (alphabet.size() != 66)
        return false;
    QSet<char16_t> seen;
    for (const QChar c : alphabet) {
        // The range runs from "!" to "~", which shuts out the space, control characters and
        // everything beyond ASCII. A repeated character is refused because its position in the
        // alphabet would be ambiguous.
        if (c.unicode() < 0x21 || c.unicode() > 0x7E || seen.contains(c.unicode()))
            return false;
        seen.insert(c.unicode());
    }
    return true;
}

QStringList AppConfig::problems() const
{
    QStringList out;
    QString why;
    // The checks don't stop at the first failure, so one call reports every unusable setting, with
    // at most one entry for each.
    if (normaliseDomainRoot(DOMAIN_ROOT, &why).isEmpty())
        out << QStringLiteral("server address: ") + why;
    else if (normaliseDomainRoot(DOMAIN_ROOT) != DOMAIN_ROOT)
        out << QStringLiteral("server address: not in its normal form (ending in \"/\")");
    if (!validAppKey(APP_KEY))
        out << QStringLiteral("app key: 22 characters of the URL-safe Base64 alphabet expected");
    if (!validCipherKey(CIPHER_KEY))
        out << QStringLiteral("cipher key: 6 upper-case letters expected");
    if (!validCipherAlphabet(CIPHER_ALPHABET))
        out << QStringLiteral("cipher alphabet: 66 distinct printable characters expected");
    return out;
}
