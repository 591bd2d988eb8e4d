#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// The chat records as the server sends them. Every field has a camelCase and a PascalCase key; the
// camelCase one wins unless it is missing or null. Readers never fail on a missing key; a list field
// that is present but not a list makes the whole read fail with ChatTypeError, which the repository
// reports as an error of the request.
namespace quorvel {

// A value that must be a JSON list held something else.
class ChatTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace chat_json {
// The value under the camelCase key unless it is missing or null, else the one under the PascalCase key.
QJsonValue pick(const QJsonObject& j, const char* camel, const char* pascal);
// The list under the key pair; empty when both are missing or null. Throws ChatTypeError when the value
// is present but not a list.
QJsonArray list(const QJsonObject& j, const char* camel, const char* pascal);
// The ISO-8601 text of the value as local time; null when missing or unparsable.
QDateTime date(const QJsonValue& v);
// A whole decimal number in the value's text form (sign and surrounding blanks allowed); none when
// missing, empty, fractional or not a number.
std::optional<qint64> optionalInteger(const QJsonValue& v);
} // namespace chat_json

struct ChatParticipant {
    std::optional<QString> userId;
    QString name;
    QString email;
    bool isOnline = false;
    QString initials;
    QString photoUrl;

    static ChatParticipant fromJson(const QJsonObject& j);
    bool operator==(const ChatParticipant&) const = default;
};

// Who reacted with what: each reaction with the ids of the users who gave it, in the server's order.
using ChatReactions = QList<QPair<QString, QStringList>>;

struct ChatMessage {
    QString messageId;
    QString threadId;
    std::optional<QString> senderUserId;
    QString senderName;
    QString senderEmail;
    QString senderPhotoUrl;
    QString text;
    QDateTime sentOn;
    bool isEdited = false;
    bool isRetracted = false;
    QString reactionsJson;
    QString attachmentKind;
    QString attachmentUrl;
    QString attachmentName;
    std::optional<qint64> attachmentSize;
    std::optional<qint64> attachmentDurationMs;

    // A message without "sentOn" (or with one that does not parse) is dated at the moment of reading.
    static ChatMessage fromJson(const QJsonObject& j);

    struct Changes {
        std::optional<QString> text = std::nullopt;
        std::optional<bool> isEdited = std::nullopt;
        std::optional<bool> isRetracted = std::nullopt;
        std::optional<QString> reactionsJson = std::nullopt;
    };
    // A retracted copy carries no attachment.
    ChatMessage copyWith(const Changes& changes) const;

    bool hasAttachment() const { return !attachmentUrl.isEmpty(); }
    bool isVoiceAttachment() const;
    bool isImageAttachment() const;
    // The reactions text read whole, or nothing: blank text, text that is not a JSON object, or any
    // value that is not a list gives no reactions.
    ChatReactions reactions() const;

    bool operator==(const ChatMessage&) const = default;
};

struct ChatThread {
    QString threadId;
    QString threadType = QStringLiteral("Direct");
    QString title;
    QString lastMessagePreview;
    std::optional<QDateTime> lastMessageOn;
    int unreadCount = 0;
    QList<ChatParticipant> participants;
    int memberCount = 0;

    static ChatThread fromJson(const QJsonObject& j);
    // The thread as just read by the user: nothing unread.
    ChatThread copyWith() const;

    bool isGroup() const;
    bool otherOnline() const;
    int memberCountDisplay() const;

    bool operator==(const ChatThread&) const = default;
};

struct ChatContact {
    std::optional<QString> userId;
    QString fullName;
    QString email;
    QString primaryCommitteeName;
    bool isOnline = false;
    QString initials;
    QString photoUrl;

    static ChatContact fromJson(const QJsonObject& j);
    bool operator==(const ChatContact&) const = default;
};

struct ChatSnapshot {
    QList<ChatThread> threads;

    // The contacts of the answer are not kept, but a value there that is not a list fails the read.
    static ChatSnapshot fromJson(const QJsonObject& j);
    bool operator==(const ChatSnapshot&) const = default;
};

struct ChatSearchHit {
    QString threadId;
    QString threadTitle;
    QString threadType = QStringLiteral("Direct");
    QString senderName;
    QString snippet;

    static ChatSearchHit fromJson(const QJsonObject& j);
    bool isGroup() const;
    bool operator==(const ChatSearchHit&) const = default;
};

} // namespace quorvel
