#include "core/network/quorvel_http_overrides.h"

#include "core/network/quorvel_proxy.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

namespace quorvel {

namespace {
std::shared_ptr<QuorvelHttpOverrides>& installed()
{
    static std::shared_ptr<QuorvelHttpOverrides> overrides;
    return overrides;
}
} // namespace

void QuorvelHttpOverrides::install(std::shared_ptr<QuorvelHttpOverrides> overrides)
{
    installed() = std::move(overrides);
}

QuorvelHttpOverrides* QuorvelHttpOverrides::current()
{
    return installed().get();
}

QNetworkAccessManager* QuorvelHttpOverrides::createHttpClient(QObject* parent)
{
    auto* client = new QNetworkAccessManager(parent);
    const ProxyConfig& config = QuorvelProxy::current();
    if (config.isActive()) {
        QNetworkProxy proxy(QNetworkProxy::HttpProxy, config.host.trimmed(), quint16(config.port));
        if (config.hasAuth()) {
            proxy.setUser(config.user.trimmed());
            proxy.setPassword(config.password);
        }
        client->setProxy(proxy);
    } else {
        client->setProxy(QNetworkProxy::NoProxy);
    }
    return client;
}

QNetworkAccessManager* createHttpClient(QObject* parent)
{
    if (QuorvelHttpOverrides* overrides = QuorvelHttpOverrides::current())
        return overrides->createHttpClient(parent);
    return new QNetworkAccessManager(parent);
}

} // namespace quorvel
