#pragma once

#include <memory>

class QNetworkAccessManager;
class QObject;
class QWebSocket;

namespace quorvel {

// The process-wide factory of connection clients: every client made through it takes the proxy
// settings that are current at that moment, and keeps them.
class QuorvelHttpOverrides {
public:
    virtual ~QuorvelHttpOverrides() = default;

    static void install(std::shared_ptr<QuorvelHttpOverrides> overrides);
    static QuorvelHttpOverrides* current();

    virtual QNetworkAccessManager* createHttpClient(QObject* parent = nullptr);
    // The same for the realtime hubs' WebSockets.
    virtual QWebSocket* createWebSocket(QObject* parent = nullptr);
};

// Makes a connection client through the installed factory (a plain one when none is installed).
QNetworkAccessManager* createHttpClient(QObject* parent = nullptr);
QWebSocket* createWebSocket(QObject* parent = nullptr);

} // namespace quorvel
