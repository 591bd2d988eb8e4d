#pragma once

#include <memory>

class QNetworkAccessManager;
class QObject;

namespace quorvel {

// The process-wide factory of connection clients: every client made through it takes the proxy
// settings that are current at that moment, and keeps them.
class QuorvelHttpOverrides {
public:
    virtual ~QuorvelHttpOverrides() = default;

    static void install(std::shared_ptr<QuorvelHttpOverrides> overrides);
    static QuorvelHttpOverrides* current();

    virtual QNetworkAccessManager* createHttpClient(QObject* parent = nullptr);
};

// Makes a connection client through the installed factory (a plain one when none is installed).
QNetworkAccessManager* createHttpClient(QObject* parent = nullptr);

} // namespace quorvel
