/*
 * Picks the names and logo for a room display's header, falling back field by field from the held
 * schedule to the session, then derives the badge letter from the chosen company.
 */
#include "features/rooms/room_header.h"

#include "domain/auth_state.h"

namespace quorvel {

RoomHeader RoomHeader::of(const std::optional<RoomSchedule>& schedule, const AuthState* session)
{
    const RoomInfo* held = schedule ? &schedule->room : nullptr;
    RoomHeader header;
    if (held && !held->roomName.isEmpty())
        header.roomName = held->roomName;
    else if (session && !session->roomName.isEmpty())
        header.roomName = session->roomName;
    else
        header.roomName = QString::fromLatin1(kDefaultRoomName);
    // With no company in the schedule and no session, companyName stays empty and initial() gives
    // Q.
    if (held && !held->companyName.isEmpty())
        header.companyName = held->companyName;
    else if (session)
        header.companyName = session->roomCompanyName;
    // A held schedule decides the logo even when it names none.
    if (held)
        header.logoUrl = held->companyLogoUrl;
    else if (session)
        header.logoUrl = session->roomCompanyLogoUrl;
    return header;
}

QChar RoomHeader::initial() const
{
    // Trimming first makes "  acme" give A.
    const QString company = companyName.trimmed();
    if (company.isEmpty())
        return QLatin1Char('Q');
    return company.at(0).toUpper();
}

} // namespace quorvel
