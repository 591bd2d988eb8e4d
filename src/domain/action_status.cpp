/*
 * Holds the rules for action statuses: which ones can be chosen, how they are labelled and which
 * count as finished. Choices are wire keys such as "InProgress"; actionStatusLabel turns them into
 * display text such as "In Progress".
 */
#include "domain/action_status.h"

#include "core/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace quorvel {

bool hasGuid(const QString& id)
{
    return !id.isEmpty() && id != kZeroGuid;
}

QStringList conversationStatusChoices()
{
    return {u"Open"_s, u"InProgress"_s, u"Completed"_s, u"Cancelled"_s};
}

QStringList meetingActionStatusChoices()
{
    return {u"Open"_s, u"InProgress"_s, u"Completed"_s};
}

QString actionStatusLabel(const QString& status)
{
    const QString s = status.toLower();
    if (s.isEmpty() || s == "open"_L1)
        return L10n::t(u"Outstanding"_s);
    if (s == "inprogress"_L1)
        return L10n::t(u"In Progress"_s);
    if (s == "completed"_L1)
        return L10n::t(u"Completed"_s);
    if (s == "cancelled"_L1)
        return L10n::t(u"Cancelled"_s);
    if (s == "overdue"_L1)
        return L10n::t(u"Overdue"_s);
    if (s == "escalated"_L1)
        return L10n::t(u"Escalated"_s);
    // An unknown status is returned with its original letter case, not the lowered copy.
    return status;
}

QString normalizeMeetingActionStatus(const QString& status)
{
    const QString s = status.trimmed().toLower();
    if (s == "inprogress"_L1 || s == "started"_L1)
        return u"InProgress"_s;
    if (s == "completed"_L1 || s == "complete"_L1 || s == "done"_L1)
        return L10n::t(u"Completed"_s);
    // All other input becomes "Open": an empty status, but also "Cancelled", "Overdue" and "In
    // Progress" with a space.
    return u"Open"_s;
}

bool isDoneActionStatus(const QString& status)
{
    const QString s = status.toLower();
    // Compared without trimming, so a status padded with spaces does not count as done.
    return s == "completed"_L1 || s == "cancelled"_L1;
}

} // namespace quorvel
