#include "platform/Reachability.h"

#include <QHostAddress>
#include <QNetworkInformation>

SystemReachability::SystemReachability(QUrl server) : server_(std::move(server))
{
    haveBackend_ = QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend();
    if (haveBackend_ && !QNetworkInformation::instance()->supports(QNetworkInformation::Feature::Reachability))
        haveBackend_ = false;
}

bool SystemReachability::reachable()
{
    const QString host = server_.host();
    if (host == QLatin1String("localhost") || QHostAddress(host).isLoopback())
        return true;
    if (!haveBackend_)
        return true;
    const auto r = QNetworkInformation::instance()->reachability();
    return r == QNetworkInformation::Reachability::Online || r == QNetworkInformation::Reachability::Unknown;
}
