#pragma once

#include <QRgb>

namespace quorvel::CallLook {

// The sizes and colours only the call screens use, kept beside them.

// The caller's picture, its ring, the round answer buttons, the company mark, and the call notice
// shown over a page (its picture and buttons).
inline constexpr int avatar = 112;
inline constexpr int avatarRing = 4;
inline constexpr int action = 68;
inline constexpr int mark = 28;
inline constexpr int headsUpAvatar = 40;
inline constexpr int headsUpAction = 44;

// The dark stage of the call screens in both appearances, and the card of a call notice over a page.
inline constexpr QRgb stage = 0xFF0F172A;
inline constexpr QRgb card = 0xFF1E293B;

} // namespace quorvel::CallLook
