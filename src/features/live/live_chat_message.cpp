/*
 * Builds a chat message from the server's JSON and derives from it what a screen needs: a sender,
 * whether there is a voice note, and that note's file name.
 */
#include "features/live/live_chat_message.h"

#include "core/l10n/l10n.h"
#include "core/util/json_read.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace quorvel {

LiveChatMessage LiveChatMessage::fromJson(const QJsonObject& j, const QString& myEmail)
{
    const QString createdBy = json::text(j, {"createdBy"});
    QString author = json::text(j, {"createdByName"});
    if (author.isEmpty())
        author = createdBy;
    QDateTime sentAt = json::localDate(j, {"sentOn", "createdDate"});
    // Keeps sentAt a valid date, so later code can compare and format it without a test.
    if (!sentAt.isValid())
        sentAt = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::systemTimeZone());
    // Only createdBy is lowered for isMine, hence the need for a lower-case `myEmail`. A message
    // without createdBy is never the user's, even when `myEmail` is empty too.
    return {
        .id = json::text(j, {"id"}),
        .authorName = author,
        .text = json::text(j, {"messageText"}),
        .kind = json::text(j, {"messageKind"}).toLower(),
        .voiceUrl = json::text(j, {"voiceUrl"}),
        .voiceDurationSeconds = int(json::integer(j, {"voiceDurationSeconds"}, json::NumberText::Ignored)),
        .sentAt = sentAt,
        .isMine = !createdBy.isEmpty() && createdBy.toLower() == myEmail,
    };
}

QString LiveChatMessage::senderName() const
{
    return authorName.trimmed().isEmpty() ? L10n::t(u"Someone"_s) : authorName;
}

bool LiveChatMessage::isVoice() const
{
    return !voiceUrl.isEmpty() || kind == u"voice"_s || kind == u"mixed"_s;
}

QString LiveChatMessage::voiceFileName() const
{
    if (voiceUrl.isEmpty())
        return {};
    // The query goes first, since a slash inside it would spoil the second cut: "a/note.m4a?p=x/y"
    // gives "a/note.m4a", then "note.m4a".
    return voiceUrl.section(u'?', 0, 0).section(u'/', -1);
}

} // namespace quorvel
