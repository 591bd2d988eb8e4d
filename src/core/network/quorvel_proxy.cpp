#include "core/network/quorvel_proxy.h"

#include "core/platform/preference_store.h"

namespace quorvel {

namespace {
ProxyConfig& currentSlot()
{
    static ProxyConfig config;
    return config;
}
} // namespace

const ProxyConfig& QuorvelProxy::current()
{
    return currentSlot();
}

void QuorvelProxy::setCurrent(const ProxyConfig& config)
{
    currentSlot() = config;
}

QCoro::Task<ProxyConfig> QuorvelProxy::loadFrom(const PreferenceStore& preferences)
{
    ProxyConfig config{
        .enabled = preferences.getBool(QStringLiteral("proxy_enabled")).value_or(false),
        .host = preferences.getString(QStringLiteral("proxy_host")).value_or(QString()),
        .port = int(preferences.getInt(QStringLiteral("proxy_port")).value_or(0)),
        .user = preferences.getString(QStringLiteral("proxy_user")).value_or(QString()),
        .password = {},
    };
    setCurrent(config);
    co_return config;
}

} // namespace quorvel
