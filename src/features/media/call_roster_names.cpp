/*
 * Derives the name and the initials that the call roster shows, as pure functions of their input.
 */
#include "features/media/call_roster_names.h"

#include "core/platform/media_rooms.h"
#include "features/media/room_data_messages.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString rosterFirstGrapheme(const QString& word)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = finder.toNextBoundary();
    // Without a boundary to move to, as in an empty word, the finder gives -1 and the word is
    // returned whole.
    return word.left(end > 0 ? end : word.size());
}

} // namespace

QString callRosterShownName(const RoomParticipant& participant)
{
    const QString name = participant.name.trimmed();
    if (!name.isEmpty())
        return name;
    // The identity of an external participant is never shown.
    return isExternalIdentity(participant.identity) ? u"Guest"_s : participant.identity;
}

QString callRosterInitials(const QString& shownName)
{
    static const QRegularExpression kSpaces(u"\\s+"_s);
    const QStringList words = shownName.trimmed().split(kSpaces, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return u"?"_s;
    if (words.size() == 1)
        return rosterFirstGrapheme(words.first()).toUpper();
    // "north sales team" gives "NT"; middle words are skipped.
    return (rosterFirstGrapheme(words.first()) + rosterFirstGrapheme(words.last())).toUpper();
}

} // namespace quorvel
