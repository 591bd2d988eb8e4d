#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <optional>

namespace quorvel {

// The connection to the call hub and the answers to incoming calls.
//
// Until the calls feature brings the hub connection, there is no hub: connecting and disconnecting do
// nothing, and accepting or declining logs that the hub is down, as a missing hub does.
class CallService {
public:
    static constexpr const char* kDiagTag = "call";
    static constexpr std::chrono::seconds kInvokeTimeout{15};

    virtual ~CallService() = default;

    // Answers once the hub is connected; one attempt at a time.
    virtual QCoro::Task<> ensureConnected();
    // Stops and forgets the hub connection and its reconnect timer.
    virtual void disconnect();
    // Whether the call hub is connected now.
    virtual bool connected() const;
    // Places a call in the thread; the hub's answer (with its "callId"), or none. Without a hub there
    // is nothing to place it with: it logs that and gives none.
    virtual QCoro::Task<std::optional<QJsonObject>> startCall(QString threadId, bool video);
    // Never fail.
    virtual QCoro::Task<> accept(QString callId);
    virtual QCoro::Task<> decline(QString callId);
};

} // namespace quorvel
