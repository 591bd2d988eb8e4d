/*
 * Gives the router's locations as QLatin1String constants; a caller that needs a QString converts
 * them, as routerProvider does with home.
 */
#pragma once

#include <QLatin1String>

namespace quorvel::route_paths {

inline constexpr QLatin1String splash{"/splash"};
inline constexpr QLatin1String login{"/login"};
inline constexpr QLatin1String guestMeeting{"/guest-meeting"};
inline constexpr QLatin1String roomPairing{"/room-pairing"};
inline constexpr QLatin1String room{"/room"};
inline constexpr QLatin1String welcome{"/welcome"};
inline constexpr QLatin1String home{"/"};

} // namespace quorvel::route_paths
