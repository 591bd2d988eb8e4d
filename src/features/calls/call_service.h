#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>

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
    // Never fail.
    virtual QCoro::Task<> accept(QString callId);
    virtual QCoro::Task<> decline(QString callId);
};

} // namespace quorvel
