#pragma once

#include "features/messaging/chat_records.h"

#include <QStringList>

namespace quorvel {

// The user ids of the participants mentioned in a group message: "@" and the participant's name
// (trimmed, any letter case), ended by the end of the text or by a character that is neither a letter
// nor a digit, so "@Anna" does not mention "Ann". In the thread's order, each once; participants
// without a user id or a name are never mentioned. One-to-one threads have no mentions.
QStringList resolveMentionIds(const QString& text, const QList<ChatParticipant>& participants, bool isGroup);

} // namespace quorvel
