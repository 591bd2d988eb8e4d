#pragma once

class QWidget;

namespace quorvel {

// Windows at least this wide (logical pixels) get the wide layout.
inline constexpr int kWideBreakpoint = 600;

constexpr bool isWide(int windowWidth)
{
    return windowWidth >= kWideBreakpoint;
}

// Whether the window that holds `context` is wide.
bool isWide(const QWidget* context);

} // namespace quorvel
