#pragma once

#include "features/guest/scheduled_call.h"
#include "features/guest/scheduled_invitee.h"
#include "features/messaging/chat_records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <chrono>

namespace quorvel::schedule_rules {

// The lengths a call can be given on the schedule form, in minutes.
inline constexpr std::array<int, 5> kDurations{15, 30, 45, 60, 90};
// A call must start at least this far ahead of the moment it is saved.
inline constexpr std::chrono::seconds kMinimumLead{60};
// How far ahead the date picker reaches.
inline constexpr int kPickableDaysAhead = 365;
// The pause in typing after which a people search starts.
inline constexpr std::chrono::milliseconds kSearchPause{300};
// People asked for by the form's search and by the add-invitees sheet's.
inline constexpr int kFormSearchLimit = 30;
inline constexpr int kSheetSearchLimit = 25;

// When a call starts, from `nowUtc`: empty without a start or once started, else "Overdue",
// "Starting now", "in {0} min", "in {0} h" (up to 23) or "in {0} d", each rounded down. Looked up.
QString relativeStart(const ScheduledCall& call, const QDateTime& nowUtc);

// "15m", "1h", "1h 30m": built, not translated.
QString durationLabel(int minutes);

// A person's key on the schedule form: "u:" and the user id, else "e:" and the e-mail in lower case.
QString formKey(const ChatContact& person);
// A member's key in the add-invitees sheet: "u:" and the user id, else "u:" and the unchanged e-mail.
QString sheetMemberKey(const ChatContact& person);
// A guest's key in the add-invitees sheet: "e:" and the trimmed e-mail in lower case.
QString sheetGuestKey(const QString& email);

// Whether a trimmed text may be a guest's address: it holds an at sign and neither begins nor ends
// with one.
bool plausibleEmail(const QString& trimmed);

// A guest added on the form: the address as typed (trimmed) and the invitation's language.
struct FormGuest {
    QString email;
    QString lang;
};

// The invitees the form sends: the chosen people with a non-blank e-mail in their order, then the
// guests in theirs.
QList<ScheduledInvitee> buildInvitees(const QList<ChatContact>& people, const QList<FormGuest>& guests);

// A member picked in the add-invitees sheet, as the contact holds it.
ScheduledInvitee memberInvitee(const ChatContact& person);

// The call's title, or the looked-up "Quorvel call" when it has none.
QString shownTitle(const QString& title);

} // namespace quorvel::schedule_rules
