#pragma once

#include <QString>

namespace quorvel {

struct RoomParticipant;

// How the call roster names a participant: the display name trimmed; without one, "Guest" for a guest
// without an account, else the identity. Untranslated: the caller looks "Guest" up.
QString callRosterShownName(const RoomParticipant& participant);

// The roster's initials of a shown name: "?" for none, the first letter of a single word, else the
// first letters of the first and the last word, upper case. A letter is a whole user-perceived
// character (with its combining marks; an emoji with its modifiers).
QString callRosterInitials(const QString& shownName);

} // namespace quorvel
