/*
 * Decides what the web view is given to load and builds those addresses as strings. An address
 * first goes through resolve, which makes it absolute; pageAddress then asks serverPage whether it
 * belongs to the server and only in that case lets withAppParams rewrite its query. That test
 * guards the password, since the user's id and password travel in the query. The remaining
 * functions shorten titles, undo escapes and strip addresses for reports. Nothing is kept between
 * calls.
 */
#include "Startup/WebPages.h"

#include "Startup/AppConfig.h"
#include "platform/WebView.h"

#include <QHostAddress>
#include <QLocale>

#include <cmath>

namespace WebPages {

namespace {

bool loopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A host name that is not an IP literal parses to a null address, so no name is looked up
    // here.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The value of `count` hexadecimal digits at `at`, or -1.
int hexAt(const QString& text, qsizetype at, int count)
{
    // Checked up front so that text.at never reads past the end; a cut-off escape gives -1 like a
    // bad digit.
    if (at + count > text.size())
        return -1;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const int d = hexValue(text.at(at + i));
        if (d < 0)
            return -1;
        // Each digit shifts the earlier ones up by 16: "4F" gives 4, then 4 * 16 + 15 = 79.
        v = v * 16 + d;
    }
    return v;
}

} // namespace

bool serverOrigin(const QString& origin, const QString& domainRoot)
{
    const QUrl root(domainRoot);
    // An empty or "null" origin is refused before the comparison, so it can't match even when the
    // root itself yields such an origin.
    return !origin.isEmpty() && origin != QLatin1String("null") && origin == WebView::originOf(root);
}

bool serverPage(const QUrl& url, const QString& domainRoot)
{
    // A relative address has no host and fails here, so callers must resolve it first. One with a
    // user name or password in front of the host is refused as well.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https") || (scheme == QLatin1String("http") && loopbackHost(url.host()));
    return secure && serverOrigin(WebView::originOf(url), domainRoot);
}

bool loadable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QUrl resolve(const QString& address, const QString& domainRoot)
{
    const QString text = address.trimmed();
    const QUrl given(text);
    // Empty text counts as relative too; without the second test it would resolve to the server's
    // base address instead of staying empty.
    if (given.isRelative() && !text.isEmpty())
        return QUrl(domainRoot).resolved(given);
    return given;
}

bool pageReference(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() && !address.trimmed().isEmpty() && (url.isRelative() || loadable(url));
}

// The address without the app's own parameters (a back link may carry them already).
QString withoutAppParams(const QString& base)
{
    const qsizetype q = base.indexOf(QLatin1Char('?'));
    if (q < 0)
        return base;
    static const QStringList names = {QStringLiteral("appwv"), QStringLiteral("appkey"), QStringLiteral("vs"),
                                      QStringLiteral("u"),     QStringLiteral("pw"),     QStringLiteral("sf"),
                                      QStringLiteral("ds")};
    QStringList kept;
    for (const QString& item : base.mid(q + 1).split(QLatin1Char('&'))) {
        // An item without "=" gives index -1, for which left() returns the whole item, so a bare
        // "appwv" is dropped too.
        const QString name = item.left(item.indexOf(QLatin1Char('=')));
        if (!names.contains(name))
            kept << item;
    }
    // Empty items from a doubled or trailing "&" go as well: "p?x=1&u=bob&&y=2" becomes
    // "p?x=1&y=2", and "p?u=bob" becomes plain "p".
    kept.removeAll(QString());
    return base.left(q) + (kept.isEmpty() ? QString() : QLatin1Char('?') + kept.join(QLatin1Char('&')));
}

QString withAppParams(const QString& address, const AppParams& p)
{
    // The fragment is cut off first and put back last; parameters added behind the "#" would
    // belong to the fragment and not reach the server.
    const qsizetype hash = address.indexOf(QLatin1Char('#'));
    const QString base = withoutAppParams(hash < 0 ? address : address.left(hash));
    const QString fragment = hash < 0 ? QString() : address.mid(hash);

    QString s = base.contains(QLatin1Char('?')) ? QStringLiteral("&appwv=1&appkey=") : QStringLiteral("?appwv=1&appkey=");
    s += encoded(p.appKey);
    s += QStringLiteral("&vs=") + encoded(p.version);
    if (p.userLogged && !p.userid.isEmpty())
        s += QStringLiteral("&u=") + encoded(p.userid);
    if (!p.password.isEmpty())
        s += QStringLiteral("&pw=") + encoded(p.password);
    // A zero or non-finite factor leaves "sf" out rather than sending "inf" or "nan"; 1.5 over 2
    // gives "sf=0.75".
    if (p.stageScale != 0 && p.floatDp != 0 && std::isfinite(p.stageScale) && std::isfinite(p.floatDp))
        s += QStringLiteral("&sf=") + QString::number(p.stageScale / p.floatDp, 'g', QLocale::FloatingPointShortest);
    // The leading underscore is dropped, so "_P" is sent as "P".
    if (!p.devSuffix.isEmpty())
        s += QStringLiteral("&ds=") + encoded(p.devSuffix.mid(1));
    return base + s + fragment;
}

QString pageAddress(const QString& address, const QString& domainRoot, const AppParams& params)
{
    return serverPage(QUrl(address), domainRoot) ? withAppParams(address, params) : address;
}

QString flyerPage(const QString& domainRoot, const QString& flyerId)
{
    return domainRoot + QStringLiteral("index.php?option=") + AppConstants::QEL_CODENAME +
           QStringLiteral("&view=flyer&id=") + encoded(flyerId) + QStringLiteral("&template=vennot");
}

QString k2ItemPage(const QString& domainRoot, const QString& itemId)
{
    return domainRoot + QStringLiteral("index.php?option=com_k2&view=item&id=") + encoded(itemId) +
           QStringLiteral("&template=vennot");
}

QString headerTitle(const QString& title, const QString& maxLength)
{
    bool ok = false;
    int max = maxLength.trimmed().toInt(&ok);
    // A maximum of 0 is valid and turns any non-empty title into "..." alone; with 5, "Hello
    // world" becomes "Hello...".
    if (!ok || max < 0)
        max = 1000;
    return title.size() > max ? title.left(max) + QStringLiteral("...") : title;
}

QString unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('u')) {
                const int v = hexAt(text, i + 2, 4);
                if (v >= 0) {
                    out += QChar(char16_t(v));
                    // Together with the loop's own step this passes the six characters of
                    // "%uXXXX". Output is not scanned again, so "%2541" gives "%41" and not "A".
                    i += 5;
                    continue;
                }
            }
            // A malformed "%u" also arrives here and fails, because "u" is no hexadecimal digit,
            // so its "%" is copied as it stands.
            const int v = hexAt(text, i + 1, 2);
            if (v >= 0) {
                out += QChar(char16_t(v));
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString forReport(const QUrl& url)
{
    // The query has to go because it may hold the user's id and password.
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

} // namespace WebPages
