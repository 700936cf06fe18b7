#pragma once

#include <QString>
#include <QUrl>

// The rules for what the app's web view loads: which pages are the server's own,
// the app's query parameters, the page addresses the app builds, and the texts of
// page titles and bridge messages. No state.
namespace WebPages {

// The page that clears the web view.
inline const QString BLANK_PAGE = QStringLiteral("<!DOCTYPE html><title></title>");

// Whether a page address is one of the server's own pages: the server base URL's
// origin (scheme, host, port) over https, or plain http on a loopback host.
bool serverPage(const QUrl& url, const QString& domainRoot);
// Whether an origin a page reported ("scheme://host[:port]") is the server's.
bool serverOrigin(const QString& origin, const QString& domainRoot);
// Only web pages are loaded: http and https addresses with a host.
bool loadable(const QUrl& url);
// A page address as the server and its pages write it: a relative one ("web/p.html",
// "/index.php?...") resolved against the server base URL, as the page loader reads
// it; any other address as it is (whether it is loadable is another question).
QUrl resolve(const QString& address, const QString& domainRoot);
// Whether a text may name a page: a loadable address or one relative to the server.
bool pageReference(const QString& address);

// What the app's query parameters are made of.
struct AppParams {
    QString appKey;
    QString version;     // release "." build
    bool userLogged = false;
    QString userid;
    QString password;    // in clear; sent only to the server's own pages
    double stageScale = 0;
    double floatDp = 0;
    QString devSuffix;   // "_P" or "_T"
};

// The address with the app's parameters appended once, in the order appwv, appkey,
// vs, u, pw, sf, ds ("?" starts them when the address has none, else "&"), each
// value percent-encoded ("+" too); before a "#fragment" when there is one. Those
// the address carries already (a back link built from a loaded page) go first.
QString withAppParams(const QString& address, const AppParams& params);
// What the web view loads: the server's own pages with the parameters, any other
// page as it is.
QString pageAddress(const QString& address, const QString& domainRoot, const AppParams& params);

// The flyer page and the K2 item page of an id (the id percent-encoded).
QString flyerPage(const QString& domainRoot, const QString& flyerId);
QString k2ItemPage(const QString& domainRoot, const QString& itemId);

// A page title for the header: its first `maxLength` characters and "..." when it
// is longer. An empty or unreadable maximum counts as 1000.
QString headerTitle(const QString& title, const QString& maxLength);

// A bridge message's escapes undone: "%XX" gives the character of that code,
// "%uXXXX" that of the 16-bit code; anything else (a lone "%") stays.
QString unescape(const QString& text);

// An address for debug texts and the trace: scheme, host, port and path only.
QString forReport(const QUrl& url);

} // namespace WebPages
