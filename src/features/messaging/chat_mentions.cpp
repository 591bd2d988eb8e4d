#include "features/messaging/chat_mentions.h"

namespace quorvel {

namespace {

// Whether `needle` occurs in `text` with no letter or digit right after it.
bool containsWhole(const QString& text, const QString& needle)
{
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
        const qsizetype end = at + needle.size();
        if (end >= text.size() || !text.at(end).isLetterOrNumber())
            return true;
    }
    return false;
}

} // namespace

QStringList resolveMentionIds(const QString& text, const QList<ChatParticipant>& participants, bool isGroup)
{
    QStringList ids;
    if (!isGroup || !text.contains(u'@'))
        return ids;
    const QString lower = text.toLower();
    for (const ChatParticipant& p : participants) {
        const QString name = p.name.trimmed().toLower();
        if (!p.userId || p.userId->isEmpty() || name.isEmpty())
            continue;
        if (containsWhole(lower, QLatin1Char('@') + name) && !ids.contains(*p.userId))
            ids.append(*p.userId);
    }
    return ids;
}

} // namespace quorvel
