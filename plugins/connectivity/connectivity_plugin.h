#pragma once

#include "core/platform/connectivity.h"

#include <QNetworkInformation>

namespace quorvel {

class PluginRegistrar;

// Network reachability from Qt's network-information backend (NetworkManager on Linux, the network
// list manager on Windows). Without a backend the check throws and no change is ever reported.
class QtConnectivity : public Connectivity {
    Q_OBJECT
public:
    using Connectivity::Connectivity;

    QCoro::Task<QStringList> checkConnectivity() override;

    // The transports for a reachability and medium: "none" when disconnected; otherwise the medium's
    // word, "other" when the backend does not name it.
    static QStringList transportsOf(QNetworkInformation::Reachability reachability,
                                    QNetworkInformation::TransportMedium medium);

private:
    // The loaded backend, null when none loads. Loaded once, on the first check.
    QNetworkInformation* _backend();
    void _report();

    bool _tried = false;
};

void RegisterConnectivityPlugin(PluginRegistrar* registrar);

} // namespace quorvel
