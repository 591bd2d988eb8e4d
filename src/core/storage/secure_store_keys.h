#pragma once

#include <QLatin1String>

// The keys of the OS secure store. Every value that identifies the user or this device lives under one
// of these, never in the preferences.
namespace quorvel::secure_keys {

inline constexpr QLatin1String kAccessToken{"access_token"};
inline constexpr QLatin1String kUserId{"user_id"};
inline constexpr QLatin1String kUserName{"user_name"};
inline constexpr QLatin1String kFullName{"full_name"};
inline constexpr QLatin1String kEmail{"email"};
inline constexpr QLatin1String kGuestMeetingId{"guest_meeting_id"};
inline constexpr QLatin1String kRoomProfileId{"room_profile_id"};
inline constexpr QLatin1String kRoomName{"room_name"};
inline constexpr QLatin1String kRoomCompanyName{"room_company_name"};
inline constexpr QLatin1String kRoomCompanyLogo{"room_company_logo"};
inline constexpr QLatin1String kBiometricUser{"bio_login_user"};
inline constexpr QLatin1String kBiometricPassword{"bio_login_pass"};
inline constexpr QLatin1String kDeviceFingerprint{"device_fingerprint"};
// Read and written directly by their owners (the offline store and the proxy settings).
inline constexpr QLatin1String kOfflineStoreKey{"yngrswa_ykcbyxh_wtd_t7"};
inline constexpr QLatin1String kProxyPassword{"proxy_pass"};

} // namespace quorvel::secure_keys
