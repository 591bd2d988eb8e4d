/*
 * Turns call times and lengths into short labels, and contacts and typed addresses into the keys
 * and invitee records that the schedule form and the add-invitees sheet work with. The functions
 * keep no state between calls. The form and the sheet key a person without a user id differently,
 * so a key made for one must not be looked up in the other.
 */
#include "features/guest_schedule/ui/schedule_rules.h"

#include "core/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace quorvel::schedule_rules {

QString relativeStart(const ScheduledCall& call, const QDateTime& nowUtc)
{
    if (!call.scheduledStartUtc || call.isStarted)
        return {};
    const qint64 ms = nowUtc.msecsTo(*call.scheduledStartUtc);
    // Tested before the division, which rounds toward zero: 30 seconds late would otherwise give 0
    // minutes and read "Starting now".
    if (ms < 0)
        return L10n::t(u"Overdue"_s);
    const qint64 minutes = ms / 60000;
    if (minutes < 1)
        return L10n::t(u"Starting now"_s);
    if (minutes < 60)
        return L10n::f(u"in {0} min"_s, {minutes});
    const qint64 hours = minutes / 60;
    if (hours <= 23)
        return L10n::f(u"in {0} h"_s, {hours});
    // 47 hours gives "in 1 d", 48 gives "in 2 d".
    return L10n::f(u"in {0} d"_s, {hours / 24});
}

QString durationLabel(int minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + u'm';
    // 90 gives 1 and a rest of 30, so "1h 30m"; 60 leaves no rest, so "1h".
    const int rest = minutes % 60;
    QString label = QString::number(minutes / 60) + u'h';
    if (rest > 0)
        label += u' ' + QString::number(rest) + u'm';
    return label;
}

QString formKey(const ChatContact& person)
{
    if (person.userId && !person.userId->isEmpty())
        return u"u:"_s + *person.userId;
    return u"e:"_s + person.email.toLower();
}

QString sheetMemberKey(const ChatContact& person)
{
    const bool hasId = person.userId && !person.userId->isEmpty();
    // The prefix stays "u:" even for an e-mail, so a member never shares a key with a guest typed
    // by the same address.
    return u"u:"_s + (hasId ? *person.userId : person.email);
}

QString sheetGuestKey(const QString& email)
{
    return u"e:"_s + email.trimmed().toLower();
}

bool plausibleEmail(const QString& trimmed)
{
    return trimmed.contains(u'@') && !trimmed.startsWith(u'@') && !trimmed.endsWith(u'@');
}

QList<ScheduledInvitee> buildInvitees(const QList<ChatContact>& people, const QList<FormGuest>& guests)
{
    QList<ScheduledInvitee> invitees;
    for (const ChatContact& person : people) {
        const QString email = person.email.trimmed();
        if (email.isEmpty())
            continue;
        // An empty id is passed on as no id.
        std::optional<QString> userId;
        if (person.userId && !person.userId->isEmpty())
            userId = *person.userId;
        invitees.append({.kind = u"internal"_s,
                         .userId = userId,
                         .email = email,
                         .name = person.fullName.trimmed(),
                         .lang = std::nullopt});
    }
    for (const FormGuest& guest : guests)
        invitees.append({.kind = u"external"_s,
                         .userId = std::nullopt,
                         .email = guest.email,
                         .name = guest.email,
                         .lang = guest.lang});
    return invitees;
}

ScheduledInvitee memberInvitee(const ChatContact& person)
{
    return {.kind = u"internal"_s,
            .userId = person.userId,
            .email = person.email,
            .name = person.fullName,
            .lang = std::nullopt};
}

QString shownTitle(const QString& title)
{
    return title.isEmpty() ? L10n::t(u"Quorvel call"_s) : title;
}

} // namespace quorvel::schedule_rules
