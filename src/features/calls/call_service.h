#pragma once

#include "core/network/signalr/hub_keeper.h"
#include "features/calls/call_event.h"
#include "features/calls/incoming_call.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <optional>

namespace quorvel {

class Clock;
class HubConnection;

// The signed-in user's one connection to the call hub ("/hubs/call"). It keeps itself connected (see
// HubKeeper), turns the hub's notices into `incoming` calls and call `events`, and offers the five
// invocations a call needs. No operation fails towards its caller: failures end in the reconnection
// waits or in a diagnostics line under "call".
//
// Made without an address (the stand-in of screens that have no organisation), there is no hub:
// connecting does nothing and every invocation logs that the hub is down.
class CallService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDiagTag = "call";
    static constexpr const char* kHubPath = "/hubs/call";
    static constexpr std::chrono::seconds kInvokeTimeout{15};

    using TokenReader = HubKeeper::TokenReader;

    explicit CallService(QUrl baseUrl = {}, TokenReader tokenReader = {}, Clock* clock = nullptr,
                         QObject* parent = nullptr);
    ~CallService() override;

    // Trailing slashes and a final "/api" removed from the API's address, then "/hubs/call".
    static QUrl hubUrl(const QUrl& baseUrl);

    // Completes once the hub is connected or the current attempt has ended; one attempt at a time.
    virtual QCoro::Task<> ensureConnected();
    // Stops the hub and its reconnection; stays down until the next ensureConnected.
    virtual void disconnect();
    // Whether the call hub is connected now.
    virtual bool connected() const;
    // Places a call in the thread: a copy of the hub's answer when its "ok" is true, else none.
    virtual QCoro::Task<std::optional<QJsonObject>> startCall(QString threadId, bool video);
    virtual QCoro::Task<> accept(QString callId);
    virtual QCoro::Task<> decline(QString callId);
    virtual QCoro::Task<> leave(QString callId);
    // Rings more people into the call; whether the hub took the request.
    virtual QCoro::Task<bool> addParticipants(QString callId, QStringList emails);
    // Stops everything for good: nothing reconnects and nothing more is delivered.
    void dispose();

    bool isDisposed() const { return _disposed; }
    // Null while there is no connection.
    HubConnection* connection() const;

Q_SIGNALS:
    // The connection state changed.
    void changed();
    // Each listener gets every call from the moment it listens.
    void incoming(const quorvel::IncomingCall& call);
    void events(const quorvel::CallEvent& event);
    // After dispose: nothing more comes.
    void closed();

private:
    QCoro::Task<bool> _invoke(QString method, QJsonArray arguments);
    void _onIncoming(const QJsonArray& arguments);
    void _onEvent(const QString& kind, const QJsonArray& arguments);

    HubKeeper* _keeper = nullptr;
    bool _disposed = false;
};

} // namespace quorvel
