#pragma once

#include "features/messaging/chat_records.h"

#include <QList>
#include <QStringList>

namespace quorvel {

// Whether `text` holds, right after the "@" at `at`, the participant name `name` (any letter case),
// ended by the end of the text or by a character that is neither a letter nor a digit, so "@Anna"
// does not name "Ann". The one test of a written mention, for the ids sent and for what is shown.
bool mentionsAt(const QString& text, qsizetype at, const QString& name);

// The user ids of the participants mentioned in a group message: "@" and the participant's name
// (trimmed), as `mentionsAt` tests it. In the thread's order, each once; participants without a user
// id or a name are never mentioned. One-to-one threads have no mentions.
QStringList resolveMentionIds(const QString& text, const QList<ChatParticipant>& participants, bool isGroup);

// A message text as shown with its mentions: each mention written as the participant list spells the
// name, and where it lies in `shown`.
struct MentionText {
    struct Run {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    QString shown;
    QList<Run> mentions;
};

// Walks the text: at each "@" the longest of `names` (trimmed, blank ones left out) that `mentionsAt`
// finds there becomes a mention; everything else stays as written. No names or no "@": the text as is.
MentionText mentionText(const QString& text, const QStringList& names);

// The names a group message may mention: the participants' non-blank names, in the thread's order;
// none in a one-to-one thread.
QStringList mentionNames(const QList<ChatParticipant>& participants, bool isGroup);

} // namespace quorvel
