/*
 * Finds "@name" mentions in chat text, for the ids that go with a message and for the text as
 * shown. Both paths scan from "@" to "@" and leave the decision at each one to `mentionsAt`.
 */
#include "features/messaging/chat_mentions.h"

#include <algorithm>

namespace quorvel {

bool mentionsAt(const QString& text, qsizetype at, const QString& name)
{
    if (name.isEmpty() || at < 0 || at >= text.size() || text.at(at) != u'@')
        return false;
    // For "@Ann, hi" and the name "Ann", the end is index 4, the comma, which is no letter or
    // digit and so closes the mention.
    const qsizetype end = at + 1 + name.size();
    if (end > text.size())
        return false;
    if (QStringView(text).mid(at + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0)
        return false;
    return end == text.size() || !text.at(end).isLetterOrNumber();
}

QStringList resolveMentionIds(const QString& text, const QList<ChatParticipant>& participants, bool isGroup)
{
    QStringList ids;
    if (!isGroup || !text.contains(u'@'))
        return ids;
    for (const ChatParticipant& p : participants) {
        const QString name = p.name.trimmed();
        // Skipping ids already found also saves scanning the text again for a participant listed
        // twice.
        if (!p.userId || p.userId->isEmpty() || name.isEmpty() || ids.contains(*p.userId))
            continue;
        for (qsizetype at = text.indexOf(u'@'); at >= 0; at = text.indexOf(u'@', at + 1)) {
            if (mentionsAt(text, at, name)) {
                ids.append(*p.userId);
                break;
            }
        }
    }
    return ids;
}

MentionText mentionText(const QString& text, const QStringList& names)
{
    MentionText out;
    QStringList longestFirst;
    for (const QString& n : names) {
        if (!n.trimmed().isEmpty())
            longestFirst.append(n.trimmed());
    }
    if (longestFirst.isEmpty() || !text.contains(u'@')) {
        out.shown = text;
        return out;
    }
    // With the longest first, "@Ann Lee" matches "Ann Lee" before "Ann" can claim it. The stable
    // sort keeps names of equal length in the given order.
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    out.shown.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        if (text.at(at) == u'@') {
            const auto name = std::find_if(longestFirst.cbegin(), longestFirst.cend(),
                                           [&](const QString& n) { return mentionsAt(text, at, n); });
            if (name != longestFirst.cend()) {
                // The start is taken before the mention is appended, and the length includes the
                // "@": "hi @ann" with the name "Ann" gives start 3, length 4 and "hi @Ann".
                out.mentions.append({out.shown.size(), 1 + name->size()});
                out.shown += u'@' + *name;
                at += 1 + name->size();
                continue;
            }
        }
        // Searching from `at + 1` copies an "@" that matched nothing as plain text and guarantees
        // that the loop advances.
        qsizetype next = text.indexOf(u'@', at + 1);
        if (next < 0)
            next = text.size();
        out.shown += QStringView(text).mid(at, next - at);
        at = next;
    }
    return out;
}

QStringList mentionNames(const QList<ChatParticipant>& participants, bool isGroup)
{
    QStringList names;
    if (!isGroup)
        return names;
    for (const ChatParticipant& p : participants) {
        if (!p.name.trimmed().isEmpty())
            names.append(p.name);
    }
    return names;
}

} // namespace quorvel
