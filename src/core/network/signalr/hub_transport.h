#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

namespace quorvel {

// How a hub connection moves its records: WebSockets or long polling.
class HubTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString name() const = 0;
    // A transport that keeps itself alive needs neither pings from the client nor a server time-out.
    virtual bool inherentKeepAlive() const = 0;

    // Connects to the hub URL that already carries the connection's id; throws HubException on failure.
    virtual QCoro::Task<> open(QUrl url, QString accessToken) = 0;
    // Sends one or more complete records.
    virtual QCoro::Task<> send(QByteArray records) = 0;
    // Closes the transport; `lost` is not emitted for it. Never throws.
    virtual QCoro::Task<> stop() = 0;

Q_SIGNALS:
    void received(const QByteArray& data);
    // The transport ended without `stop`: an empty error for a normal close by the server.
    void lost(const QString& error);
    // The transport ended because a message was over the size limit (the server's, or ours for what
    // the server sent): connecting again would only bring the same message.
    void refused(const QString& error);
};

} // namespace quorvel
