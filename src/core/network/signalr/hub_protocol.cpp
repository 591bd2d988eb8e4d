/*
 * Builds the JSON objects a client sends over a hub connection and turns them into bytes. The
 * message builders start from typed, which sets the "type" number, and add their own fields; the
 * handshake has no type. What they return is not ready to send until frame has ended it with the
 * separator.
 */
#include "core/network/signalr/hub_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quorvel {

namespace {
QJsonObject typed(HubProtocol::MessageType type)
{
    return QJsonObject{{QStringLiteral("type"), int(type)}};
}
} // namespace

QByteArray HubProtocol::frame(const QJsonObject& message)
{
    // JSON escapes control characters inside strings, so the separator byte can occur only where
    // it is appended below, whatever text the message carries.
    QByteArray record = QJsonDocument(message).toJson(QJsonDocument::Compact);
    record.append(kRecordSeparator);
    return record;
}

QJsonObject HubProtocol::handshakeRequest()
{
    return QJsonObject{{QStringLiteral("protocol"), QStringLiteral("json")}, {QStringLiteral("version"), 1}};
}

QJsonObject HubProtocol::ping()
{
    return typed(MessageType::Ping);
}

QJsonObject HubProtocol::close()
{
    return typed(MessageType::Close);
}

QJsonObject HubProtocol::invocation(const QString& target, const QJsonArray& arguments,
                                    const QString& invocationId)
{
    QJsonObject message = typed(MessageType::Invocation);
    message.insert(QStringLiteral("target"), target);
    message.insert(QStringLiteral("arguments"), arguments);
    // An empty id leaves the key out altogether instead of sending it empty.
    if (!invocationId.isEmpty())
        message.insert(QStringLiteral("invocationId"), invocationId);
    return message;
}

QJsonObject HubProtocol::completionWithResult(const QString& invocationId, const QJsonValue& result)
{
    QJsonObject message = typed(MessageType::Completion);
    message.insert(QStringLiteral("invocationId"), invocationId);
    // A null result is still written as "result":null, but an Undefined value leaves the key out.
    message.insert(QStringLiteral("result"), result);
    return message;
}

QJsonObject HubProtocol::completionWithError(const QString& invocationId, const QString& error)
{
    QJsonObject message = typed(MessageType::Completion);
    message.insert(QStringLiteral("invocationId"), invocationId);
    // A completion carries either an error or a result, not both, hence the two builders.
    message.insert(QStringLiteral("error"), error);
    return message;
}

} // namespace quorvel
