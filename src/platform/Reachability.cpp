#include "platform/Reachability.h"

#include <QHostAddress>
#include <QNetworkInformation>

namespace {
bool loopback(const QUrl& server)
{
    const QString host = server.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}
} // namespace

SystemReachability::SystemReachability(QUrl server) : server_(std::move(server))
{
    // The backend (a plugin and a system service) says nothing about loopback: a
    // server there is never asked about, so the start doesn't load it.
    if (loopback(server_))
        return;
    haveBackend_ = QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend();
    if (haveBackend_ && !QNetworkInformation::instance()->supports(QNetworkInformation::Feature::Reachability))
        haveBackend_ = false;
}

bool SystemReachability::reachable()
{
    if (loopback(server_))
        return true;
    if (!haveBackend_)
        return true;
    const auto r = QNetworkInformation::instance()->reachability();
    return r == QNetworkInformation::Reachability::Online || r == QNetworkInformation::Reachability::Unknown;
}
