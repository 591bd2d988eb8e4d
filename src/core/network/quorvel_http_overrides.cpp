/*
 * Builds HTTP clients and WebSockets that carry the proxy settings current at their making. The
 * free functions ask the installed factory, whose methods are virtual, and fall back to plain Qt
 * objects. A later change of settings reaches only objects made after it.
 */
#include "core/network/quorvel_http_overrides.h"

#include "core/network/quorvel_proxy.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QWebSocket>

namespace quorvel {

namespace {
std::shared_ptr<QuorvelHttpOverrides>& installed()
{
    static std::shared_ptr<QuorvelHttpOverrides> overrides;
    return overrides;
}

QNetworkProxy currentProxy()
{
    return QuorvelProxy::networkProxy(QuorvelProxy::current());
}
} // namespace

void QuorvelHttpOverrides::install(std::shared_ptr<QuorvelHttpOverrides> overrides)
{
    // This gives up the share in the previous factory, so a raw pointer from current() must not be
    // kept across an install.
    installed() = std::move(overrides);
}

QuorvelHttpOverrides* QuorvelHttpOverrides::current()
{
    return installed().get();
}

QNetworkAccessManager* QuorvelHttpOverrides::createHttpClient(QObject* parent)
{
    // With a null parent nothing else deletes the client: the caller owns it.
    auto* client = new QNetworkAccessManager(parent);
    client->setProxy(currentProxy());
    return client;
}

QWebSocket* QuorvelHttpOverrides::createWebSocket(QObject* parent)
{
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, parent);
    socket->setProxy(currentProxy());
    return socket;
}

QNetworkAccessManager* createHttpClient(QObject* parent)
{
    if (QuorvelHttpOverrides* overrides = QuorvelHttpOverrides::current())
        return overrides->createHttpClient(parent);
    return new QNetworkAccessManager(parent);
}

QWebSocket* createWebSocket(QObject* parent)
{
    if (QuorvelHttpOverrides* overrides = QuorvelHttpOverrides::current())
        return overrides->createWebSocket(parent);
    return new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, parent);
}

} // namespace quorvel
