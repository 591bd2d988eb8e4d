/*
 * Builds and parses the byte payloads exchanged in a media room. Outgoing JSON goes through
 * orderedObject, which fixes the key order; incoming bytes go through readObject, so malformed
 * input ends as an empty optional. No state is kept between calls.
 */
#include "features/media/room_data_messages.h"

#include "core/util/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace room_data {

namespace {

// A JSON text literal, quotes and escapes included.
QByteArray jsonText(const QString& text)
{
    // QJsonDocument takes only an array or object as its root, so the text goes into a one-element
    // array whose brackets are then cut off: ["a"] becomes "a".
    const QByteArray list = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return list.mid(1, list.size() - 2);
}

} // namespace

QByteArray byePayload()
{
    return QByteArrayLiteral("bye");
}

QByteArray orderedObject(const QList<QPair<QString, QString>>& fields)
{
    // Assembled by hand because QJsonObject sorts its keys and would put "name" before "t".
    QByteArray out = "{";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += jsonText(fields[i].first) + ':' + jsonText(fields[i].second);
    }
    return out + '}';
}

QByteArray chatPayload(const QString& name, const QString& text)
{
    return orderedObject({{u"t"_s, u"chat"_s}, {u"name"_s, name}, {u"text"_s, text}});
}

QByteArray mutePayload(const QString& identity)
{
    return orderedObject({{u"t"_s, u"mute"_s}, {u"id"_s, identity}});
}

std::optional<QJsonObject> readObject(const QByteArray& payload)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(payload);
    // Without this check, invalid bytes would pass on as replacement characters.
    if (decoder.hasError())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<ChatLine> readChat(const QByteArray& payload, const std::optional<QString>& senderName)
{
    const std::optional<QJsonObject> object = readObject(payload);
    if (!object || object->value(u"t"_s) != QJsonValue(u"chat"_s))
        return std::nullopt;
    const QString text = json::text(*object, {"text"}).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QJsonValue name = object->value(u"name"_s);
    // A null name counts as missing; an empty senderName is still kept, since only an absent one
    // becomes "Guest".
    if (!name.isUndefined() && !name.isNull())
        return ChatLine{json::text(name), text};
    return ChatLine{senderName.value_or(u"Guest"_s), text};
}

bool muteAppliesToMe(const QJsonObject& request, const QString& localIdentity, const QString& senderIdentity)
{
    // Tested before the id, so even a request naming this client is dropped.
    if (isExternalIdentity(senderIdentity) || senderIdentity.endsWith("#screen"_L1))
        return false;
    const QString id = json::text(request, {"id"});
    return id.isEmpty() || id == localIdentity;
}

} // namespace room_data

bool isExternalIdentity(const QString& identity)
{
    return identity.startsWith("guest_"_L1);
}

} // namespace quorvel
