#pragma once

#include "core/platform/connectivity.h"

class QNetworkInformation;

namespace quorvel {

class PluginRegistrar;

// Network reachability from Qt's network-information backend (NetworkManager on Linux, the network
// list manager on Windows). Without a backend the check throws and no change is ever reported.
class QtConnectivity : public Connectivity {
    Q_OBJECT
public:
    using Connectivity::Connectivity;

    QCoro::Task<QStringList> checkConnectivity() override;

private:
    // The loaded backend, null when none loads. Loaded once, on the first check.
    QNetworkInformation* _backend();
    void _report();

    bool _tried = false;
};

void RegisterConnectivityPlugin(PluginRegistrar* registrar);

} // namespace quorvel
