/*
 * Builds requests and turns their form variables into wire form. Lookups by name go through
 * allVars(), while wireUrl() and wireBody() share encodeFormVars() and the method decides which of
 * the two carries the variables.
 */
#include "platform/Http.h"

#include <QUrlQuery>

HttpRequest HttpRequest::get(const QUrl& url, FormVars vars)
{
    HttpRequest r;
    r.method = Method::Get;
    r.url = url;
    r.vars = std::move(vars);
    return r;
}

HttpRequest HttpRequest::post(const QUrl& url, FormVars vars)
{
    HttpRequest r = get(url, std::move(vars));
    r.method = Method::Post;
    return r;
}

FormVars HttpRequest::allVars() const
{
    FormVars all = vars;
    const QUrlQuery q(url);
    // A "+" in the query stays a plus: QUrlQuery does not read it as a space.
    for (const auto& item : q.queryItems(QUrl::FullyDecoded))
        all.append(item);
    return all;
}

QString HttpRequest::var(const QString& name) const
{
    for (const auto& [k, v] : allVars())
        if (k == name)
            return v;
    return {};
}

bool HttpRequest::hasVar(const QString& name) const
{
    for (const auto& kv : allVars())
        if (kv.first == name)
            return true;
    return false;
}

QByteArray encodeFormVars(const FormVars& vars)
{
    QByteArray out;
    for (const auto& [k, v] : vars) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(k);
        out += '=';
        out += QUrl::toPercentEncoding(v);
    }
    return out;
}

QUrl HttpRequest::wireUrl() const
{
    if (method != Method::Get || vars.isEmpty())
        return url;
    // The fragment has to go first, or the variables would land inside it: "/a?x=1#top" with b =
    // "c d" becomes "/a?x=1&b=c%20d".
    QByteArray encoded = url.toEncoded(QUrl::RemoveFragment);
    encoded += url.hasQuery() ? '&' : '?';
    encoded += encodeFormVars(vars);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QByteArray HttpRequest::wireBody() const
{
    return method == Method::Post ? encodeFormVars(vars) : QByteArray();
}
