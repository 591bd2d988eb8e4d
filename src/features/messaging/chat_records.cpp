/*
 * Reads the chat records from JSON whose keys may be in camel or Pascal case. Each `fromJson`
 * fetches its fields through `pick` and small typed readers, which replace missing values with
 * defaults; a list field of another type throws instead. Reactions are the exception: they stay as
 * JSON text in the message and are parsed each time `reactions` is called.
 */
#include "features/messaging/chat_records.h"

#include "core/util/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace chat_json {

// A null under the camel key counts as missing, so {"name": null, "Name": "Ann"} gives "Ann". The
// result can still be null or undefined, which callers have to handle.
QJsonValue pick(const QJsonObject& j, const char* camel, const char* pascal)
{
    const QJsonValue first = j.value(QLatin1StringView(camel));
    if (!first.isUndefined() && !first.isNull())
        return first;
    return j.value(QLatin1StringView(pascal));
}

QJsonArray list(const QJsonObject& j, const char* camel, const char* pascal)
{
    const QJsonValue v = pick(j, camel, pascal);
    if (v.isUndefined() || v.isNull())
        return {};
    // A missing list is an empty one, but any other type is an error. The message names the camel
    // key even when the value came from the Pascal one.
    if (!v.isArray())
        throw ChatTypeError(std::string("type error: \"") + camel + "\" is not a list");
    return v.toArray();
}

QDateTime date(const QJsonValue& v)
{
    // A missing date becomes an invalid QDateTime, which callers test with `isValid`.
    if (v.isUndefined() || v.isNull())
        return {};
    return json::localDate(QJsonValue(json::text(v)));
}

std::optional<qint64> optionalInteger(const QJsonValue& v)
{
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    // A JSON number with a fraction prints with a decimal point and is refused like the text "12.5".
    const QString text = json::text(v).trimmed();
    bool ok = false;
    // Text that is not a whole decimal number, or does not fit 64 bits, clears `ok` and counts as
    // no value.
    const qint64 n = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace chat_json

namespace {

using chat_json::pick;

QString textOf(const QJsonObject& j, const char* camel, const char* pascal)
{
    return json::text(pick(j, camel, pascal));
}

// Keeps a missing value apart from an empty text: "" gives an engaged optional, so a `value_or`
// default does not replace it.
std::optional<QString> optionalText(const QJsonObject& j, const char* camel, const char* pascal)
{
    const QJsonValue v = pick(j, camel, pascal);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return json::text(v);
}

bool flag(const QJsonObject& j, const char* camel, const char* pascal)
{
    // Only the JSON value true counts; the text "true" and the number 1 both read as false.
    return pick(j, camel, pascal) == QJsonValue(true);
}

int count(const QJsonObject& j, const char* camel, const char* pascal)
{
    return int(chat_json::optionalInteger(pick(j, camel, pascal)).value_or(0));
}

template <class T>
QList<T> list(const QJsonObject& j, const char* camel, const char* pascal, json::Reader<T> read)
{
    // The shape check runs first, so a value that is not a list throws before any element is read.
    return json::objects(QJsonValue(chat_json::list(j, camel, pascal)), read);
}

// The keys of a JSON object text in the order written (QJsonObject keeps them sorted). The text is
// known to be a valid object.
QStringList keysInOrder(const QByteArray& text)
{
    // Scans the bytes while tracking nesting and strings, and takes only strings in key position
    // at depth 1: {"b":[1],"a":{"x":2}} gives "b", "a" and not "x". Working on UTF-8 is sound
    // because the bytes of a multi-byte character never equal an ASCII quote or bracket.
    QStringList keys;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    bool expectKey = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        // Inside a string, brackets and commas are plain text and must not change the depth.
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                // The character after a backslash is skipped, so an escaped quote does not end the
                // string.
                escaped = true;
            } else if (c == '"') {
                inString = false;
                if (depth == 1 && expectKey) {
                    // Wrapping the quoted key in an array makes a valid document, so the JSON
                    // parser decodes its escapes.
                    const QByteArray quoted = '[' + text.mid(start, i - start + 1) + ']';
                    const QString key = QJsonDocument::fromJson(quoted).array().at(0).toString();
                    // A repeated key keeps its first position and is listed once.
                    if (!keys.contains(key))
                        keys.append(key);
                    // Until the next comma at depth 1, strings are values and not keys.
                    expectKey = false;
                }
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            start = i;
            break;
        case '{':
        case '[':
            ++depth;
            // True only for the outermost brace. A nested opening clears the flag, and closing it
            // does not set it again.
            expectKey = depth == 1;
            break;
        case '}':
        case ']':
            --depth;
            break;
        case ',':
            expectKey = depth == 1;
            break;
        default:
            break;
        }
    }
    return keys;
}

QString elementText(const QJsonValue& v)
{
    // A null becomes the text "null", so the list keeps one entry for each element.
    return v.isNull() ? u"null"_s : json::text(v);
}

} // namespace

// --- participant, contact, search hit ---------------------------------------------------------------------

ChatParticipant ChatParticipant::fromJson(const QJsonObject& j)
{
    // Designated initialisers must follow the order in which the struct declares its fields, here
    // and in the other records.
    return {
        .userId = optionalText(j, "userId", "UserId"),
        .name = textOf(j, "name", "Name"),
        .email = textOf(j, "email", "Email"),
        .isOnline = flag(j, "isOnline", "IsOnline"),
        .initials = textOf(j, "initials", "Initials"),
        .photoUrl = textOf(j, "photoUrl", "PhotoUrl"),
    };
}

ChatContact ChatContact::fromJson(const QJsonObject& j)
{
    return {
        .userId = optionalText(j, "userId", "UserId"),
        .fullName = textOf(j, "fullName", "FullName"),
        .email = textOf(j, "email", "Email"),
        .primaryCommitteeName = textOf(j, "primaryCommitteeName", "PrimaryCommitteeName"),
        .isOnline = flag(j, "isOnline", "IsOnline"),
        .initials = textOf(j, "initials", "Initials"),
        .photoUrl = textOf(j, "photoUrl", "PhotoUrl"),
    };
}

ChatSearchHit ChatSearchHit::fromJson(const QJsonObject& j)
{
    // A missing thread type reads as "Direct", so such a hit is not a group.
    return {
        .threadId = textOf(j, "threadId", "ThreadId"),
        .threadTitle = textOf(j, "threadTitle", "ThreadTitle"),
        .threadType = optionalText(j, "threadType", "ThreadType").value_or(u"Direct"_s),
        .senderName = textOf(j, "senderName", "SenderName"),
        .snippet = textOf(j, "snippet", "Snippet"),
    };
}

bool ChatSearchHit::isGroup() const
{
    return threadType.toLower() == "group"_L1;
}

// --- message ---------------------------------------------------------------------------------------------

ChatMessage ChatMessage::fromJson(const QJsonObject& j)
{
    // A missing or unreadable time is replaced by the current one below, so `sentOn` is valid, but
    // reading the same record again then gives a later time.
    const QDateTime sent = chat_json::date(pick(j, "sentOn", "SentOn"));
    return {
        .messageId = textOf(j, "messageId", "MessageId"),
        .threadId = textOf(j, "threadId", "ThreadId"),
        .senderUserId = optionalText(j, "senderUserId", "SenderUserId"),
        .senderName = textOf(j, "senderName", "SenderName"),
        .senderEmail = textOf(j, "senderEmail", "SenderEmail"),
        .senderPhotoUrl = textOf(j, "senderPhotoUrl", "SenderPhotoUrl"),
        .text = textOf(j, "messageText", "MessageText"),
        .sentOn = sent.isValid() ? sent : QDateTime::currentDateTime(),
        .isEdited = flag(j, "isEdited", "IsEdited"),
        .isRetracted = flag(j, "isRetracted", "IsRetracted"),
        .reactionsJson = textOf(j, "reactionsJson", "ReactionsJson"),
        .attachmentKind = textOf(j, "attachmentKind", "AttachmentKind"),
        .attachmentUrl = textOf(j, "attachmentUrl", "AttachmentUrl"),
        .attachmentName = textOf(j, "attachmentName", "AttachmentName"),
        .attachmentSize = chat_json::optionalInteger(pick(j, "attachmentSize", "AttachmentSize")),
        .attachmentDurationMs =
            chat_json::optionalInteger(pick(j, "attachmentDurationMs", "AttachmentDurationMs")),
    };
}

ChatMessage ChatMessage::copyWith(const Changes& changes) const
{
    ChatMessage copy = *this;
    // A change that is not set keeps the current value, while one set to an empty text does clear
    // the field.
    copy.text = changes.text.value_or(text);
    copy.isEdited = changes.isEdited.value_or(isEdited);
    copy.isRetracted = changes.isRetracted.value_or(isRetracted);
    copy.reactionsJson = changes.reactionsJson.value_or(reactionsJson);
    // Tests the copy's flag, so the attachment goes both when this change retracts the message and
    // when it already was retracted. The text is left alone.
    if (copy.isRetracted) {
        copy.attachmentKind.clear();
        copy.attachmentUrl.clear();
        copy.attachmentName.clear();
        copy.attachmentSize.reset();
        copy.attachmentDurationMs.reset();
    }
    return copy;
}

bool ChatMessage::isVoiceAttachment() const
{
    return attachmentKind.toLower() == "voice"_L1;
}

bool ChatMessage::isImageAttachment() const
{
    return attachmentKind.toLower() == "image"_L1;
}

ChatReactions ChatMessage::reactions() const
{
    if (reactionsJson.trimmed().isEmpty())
        return {};
    const QByteArray bytes = reactionsJson.toUtf8();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Broken JSON, or anything other than an object, counts as no reactions.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();
    ChatReactions result;
    // The values come from the parsed object but the order from the raw text, because the object
    // would return its keys sorted.
    for (const QString& key : keysInOrder(bytes)) {
        const QJsonValue users = object.value(key);
        // One value that is not a list discards all the reactions, including those already
        // collected.
        if (!users.isArray())
            return {};
        QStringList ids;
        for (const QJsonValue& id : users.toArray())
            ids.append(elementText(id));
        result.append({key, ids});
    }
    return result;
}

// --- thread and snapshot ------------------------------------------------------------------------------

ChatThread ChatThread::fromJson(const QJsonObject& j)
{
    // Unlike a message's time, an unreadable date here stays empty and is not replaced by the
    // current time.
    const QDateTime last = chat_json::date(pick(j, "lastMessageOn", "LastMessageOn"));
    return {
        .threadId = textOf(j, "threadId", "ThreadId"),
        .threadType = optionalText(j, "threadType", "ThreadType").value_or(u"Direct"_s),
        .title = textOf(j, "title", "Title"),
        .lastMessagePreview = textOf(j, "lastMessagePreview", "LastMessagePreview"),
        .lastMessageOn = last.isValid() ? std::optional<QDateTime>(last) : std::nullopt,
        .unreadCount = count(j, "unreadCount", "UnreadCount"),
        .participants = list(j, "participants", "Participants", &ChatParticipant::fromJson),
        .memberCount = count(j, "memberCount", "MemberCount"),
    };
}

ChatThread ChatThread::copyWith() const
{
    ChatThread copy = *this;
    // The unread count is the one field that changes; the rest of the thread is copied as it is.
    copy.unreadCount = 0;
    return copy;
}

bool ChatThread::isGroup() const
{
    return threadType.toLower() == "group"_L1;
}

bool ChatThread::otherOnline() const
{
    // One online participant is enough, so in a group this does not mean that everyone is online;
    // an empty list gives false.
    for (const ChatParticipant& p : participants) {
        if (p.isOnline)
            return true;
    }
    return false;
}

int ChatThread::memberCountDisplay() const
{
    // Without a positive count from the server, the listed participants plus one are used: three
    // participants give 4.
    return memberCount > 0 ? memberCount : int(participants.size()) + 1;
}

ChatSnapshot ChatSnapshot::fromJson(const QJsonObject& j)
{
    // A missing thread list gives an empty snapshot, while a value of another type throws out of
    // this method to the caller.
    ChatSnapshot snapshot{.threads = list(j, "threads", "Threads", &ChatThread::fromJson)};
    // Read only for its shape: a snapshot whose contacts are not a list is as unreadable as its threads.
    list(j, "contacts", "Contacts", &ChatContact::fromJson);
    return snapshot;
}

} // namespace quorvel
