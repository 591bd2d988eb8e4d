/*
 * Maps Qt's reachability and transport medium to one-word transport lists, and uses the same
 * mapping for a direct check and for change signals. The backend is loaded by the first
 * checkConnectivity(), which also connects the change signals, so connectivityChanged is emitted
 * only after a check has loaded a backend.
 */
#include "connectivity_plugin.h"

#include "core/platform/plugin_registrar.h"
#include "network_transports.h"

#include <QNetworkInformation>

#include <stdexcept>

namespace quorvel {

QStringList transportsOf(QNetworkInformation::Reachability reachability,
                         QNetworkInformation::TransportMedium medium)
{
    // Unknown reachability is not treated as offline: it goes on to the medium, so Unknown with
    // WiFi still gives "wifi".
    if (reachability == QNetworkInformation::Reachability::Disconnected)
        return {QStringLiteral("none")};
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return {QStringLiteral("ethernet")};
    case QNetworkInformation::TransportMedium::WiFi:
        return {QStringLiteral("wifi")};
    case QNetworkInformation::TransportMedium::Cellular:
        return {QStringLiteral("mobile")};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {QStringLiteral("bluetooth")};
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    // A reachable network (local or site only included: the organisation's server may sit there) or a
    // backend that cannot tell: some transport is taken as present.
    return {QStringLiteral("other")};
}

QNetworkInformation* QtConnectivity::_backend()
{
    if (!_tried) {
        // Set before loading, so a failed load is not tried again by later checks.
        _tried = true;
        if (QNetworkInformation::loadDefaultBackend() ||
            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
            QNetworkInformation* info = QNetworkInformation::instance();
            // Either property can change alone, such as WiFi to Ethernet while still online, so
            // both signals lead to the same report.
            connect(info, &QNetworkInformation::reachabilityChanged, this, &QtConnectivity::_report);
            connect(info, &QNetworkInformation::transportMediumChanged, this, &QtConnectivity::_report);
        }
    }
    return QNetworkInformation::instance();
}

void QtConnectivity::_report()
{
    if (QNetworkInformation* info = QNetworkInformation::instance())
        Q_EMIT connectivityChanged(transportsOf(info->reachability(), info->transportMedium()));
}

QCoro::Task<QStringList> QtConnectivity::checkConnectivity()
{
    QNetworkInformation* info = _backend();
    if (!info)
        throw std::runtime_error("No network reachability backend is available");
    co_return transportsOf(info->reachability(), info->transportMedium());
}

void RegisterConnectivityPlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<QtConnectivity>());
}

} // namespace quorvel
