#pragma once

namespace quorvel {

// One of the application's icon glyphs. Headers that only pass a glyph along include this; the list of
// glyphs and their drawing are in app_icon.h, so that a new glyph rebuilds only what draws or names one.
enum class AppGlyph : int;

// The glyph that draws nothing.
inline constexpr AppGlyph kNoGlyph{};

} // namespace quorvel
