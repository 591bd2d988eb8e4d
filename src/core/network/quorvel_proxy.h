#pragma once

#include "core/network/proxy_config.h"

#include <QCoroTask>

namespace quorvel {

class PreferenceStore;

// The process-wide proxy settings that every new connection client takes.
class QuorvelProxy {
public:
    static const ProxyConfig& current();
    static void setCurrent(const ProxyConfig& config);

    // Reads the stored settings (absent values read as empty), makes them current and returns them.
    static QCoro::Task<ProxyConfig> loadFrom(const PreferenceStore& preferences);
};

} // namespace quorvel
