/*
 * Turns server status words into MeetingLifecycleStatus and gives each status its label and
 * colour. MeetingInvitation::status() relies on the word lookup when a meeting carries a lifecycle
 * word. Neither switch has a default branch, so a compiler that warns about unhandled enumerators
 * can point to both when a status is added.
 */
#include "domain/meeting_lifecycle_status.h"

#include "core/l10n/l10n.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace quorvel {

MeetingLifecycleStatus meetingStatusFromString(const QString& word)
{
    using S = MeetingLifecycleStatus;
    // Keys must be in lower case, because the lookup lowers the word first: " InProgress " finds
    // "inprogress". Trimming touches the ends only, so "in review" needs its own entry beside
    // "inreview". Several words share a status; a paused meeting, for one, still counts as live.
    static const QHash<QString, S> words{
        {u"deleted"_s, S::deleted},
        {u"cancelled"_s, S::cancelled},
        {u"canceled"_s, S::cancelled},
        {u"completed"_s, S::completed},
        {u"closed"_s, S::completed},
        {u"ended"_s, S::completed},
        {u"finished"_s, S::completed},
        {u"archived"_s, S::completed},
        {u"awaitingapproval"_s, S::completed},
        {u"live"_s, S::live},
        {u"inprogress"_s, S::live},
        {u"paused"_s, S::live},
        {u"onhold"_s, S::live},
        {u"votinginprogress"_s, S::live},
        {u"published"_s, S::published},
        {u"scheduled"_s, S::published},
        {u"inreview"_s, S::inReview},
        {u"in review"_s, S::inReview},
        {u"review"_s, S::inReview},
    };
    return words.value(word.trimmed().toLower(), S::draft);
}

QString meetingStatusLabel(MeetingLifecycleStatus status)
{
    switch (status) {
    case MeetingLifecycleStatus::draft:
        return L10n::t(u"Draft"_s);
    case MeetingLifecycleStatus::inReview:
        return L10n::t(u"In Review"_s);
    case MeetingLifecycleStatus::published:
        return L10n::t(u"Published"_s);
    case MeetingLifecycleStatus::live:
        return L10n::t(u"LIVE"_s);
    case MeetingLifecycleStatus::completed:
        return L10n::t(u"Completed"_s);
    case MeetingLifecycleStatus::cancelled:
        return L10n::t(u"Cancelled"_s);
    case MeetingLifecycleStatus::deleted:
        return L10n::t(u"Deleted"_s);
    }
    // Reached only for a value that is none of the enumerators.
    return {};
}

QColor meetingStatusColor(MeetingLifecycleStatus status)
{
    switch (status) {
    case MeetingLifecycleStatus::draft:
        return QColor(0x8A, 0x6D, 0x14);
    case MeetingLifecycleStatus::inReview:
        return QColor(0x0A, 0x7F, 0xB0);
    case MeetingLifecycleStatus::published:
        return QColor(0x1F, 0x7D, 0x32);
    case MeetingLifecycleStatus::live:
        return QColor(0xB3, 0x26, 0x1E);
    case MeetingLifecycleStatus::completed:
        return QColor(0x50, 0x60, 0x7A);
    case MeetingLifecycleStatus::cancelled:
        return QColor(0x6B, 0x72, 0x80);
    case MeetingLifecycleStatus::deleted:
        return QColor(0x44, 0x47, 0x4F);
    }
    // A default QColor is invalid, which isValid() reports.
    return {};
}

} // namespace quorvel
