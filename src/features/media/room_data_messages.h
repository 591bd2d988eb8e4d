#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace quorvel {

// The media room's data messages: three topics whose payloads other clients of the same rooms read and
// write too, so their bytes (and the order of their keys) are a wire format.
namespace room_data {

inline constexpr const char* kByeTopic = "quorvel-call-bye";
inline constexpr const char* kChatTopic = "quorvel-call-chat";
inline constexpr const char* kShareTopic = "quorvel-call-share";

// The three bytes "bye".
QByteArray byePayload();
// {"t":"chat","name":…,"text":…}, in that order.
QByteArray chatPayload(const QString& name, const QString& text);
// A JSON object of text values with its keys in the given order, as UTF-8.
QByteArray orderedObject(const QList<QPair<QString, QString>>& fields);
// {"t":"mute","id":…}.
QByteArray mutePayload(const QString& identity);

// Strict UTF-8, then JSON; none unless the payload is an object.
std::optional<QJsonObject> readObject(const QByteArray& payload);

struct ChatLine {
    QString name;
    QString text;
};
// An incoming chat line: a "chat" object with a text that is not empty once trimmed. The name is the
// payload's "name" as it stands (even empty); without one, the sender's display name; without a
// sender, "Guest".
std::optional<ChatLine> readChat(const QByteArray& payload, const std::optional<QString>& senderName);

// Whether a share-topic "mute" object turns this client's microphone off: its "id" is missing, empty
// or this client's identity. Requests from guests and from screen-share participants are ignored: they
// may not mute anyone.
bool muteAppliesToMe(const QJsonObject& request, const QString& localIdentity, const QString& senderIdentity);

} // namespace room_data

// The identities the server gives guests without an account begin with "guest_".
bool isExternalIdentity(const QString& identity);

} // namespace quorvel
