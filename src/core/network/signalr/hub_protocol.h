#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace quorvel {

// The JSON hub protocol's records: UTF-8 JSON objects, each ended by the record separator 0x1E.
class HubProtocol {
public:
    enum class MessageType {
        Invocation = 1,
        StreamItem = 2,
        Completion = 3,
        StreamInvocation = 4,
        CancelInvocation = 5,
        Ping = 6,
        Close = 7,
        Ack = 8,
        Sequence = 9,
    };

    static constexpr char kRecordSeparator = '\x1e';

    // One record: the object as compact JSON followed by the separator.
    static QByteArray frame(const QJsonObject& message);
    // Reading records back: HubRecordBuffer.

    // {"protocol":"json","version":1}
    static QJsonObject handshakeRequest();
    static QJsonObject ping();
    static QJsonObject close();
    // An invocation; without an id the server does not answer it.
    static QJsonObject invocation(const QString& target, const QJsonArray& arguments,
                                  const QString& invocationId = {});
    static QJsonObject completionWithResult(const QString& invocationId, const QJsonValue& result);
    static QJsonObject completionWithError(const QString& invocationId, const QString& error);
};

} // namespace quorvel
