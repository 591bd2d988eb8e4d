#pragma once

#include "features/rooms/room_schedule.h"

#include <QChar>
#include <QString>
#include <optional>

namespace quorvel {

struct AuthState;

// What a room display's header names: the held schedule's room first, then the session's room.
struct RoomHeader {
    QString roomName;
    QString companyName;
    QString logoUrl;

    static constexpr const char* kDefaultRoomName = "Meeting room";

    // `session` may be null (no session yet).
    static RoomHeader of(const std::optional<RoomSchedule>& schedule, const AuthState* session);

    // The logo is only fetched from a web address.
    bool hasWebLogo() const { return logoUrl.startsWith(QLatin1String("http")); }
    // The letter of the badge shown without a logo: the company's first, else the product's.
    QChar initial() const;
};

} // namespace quorvel
