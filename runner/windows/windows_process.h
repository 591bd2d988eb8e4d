#pragma once

#include <windows.h>

namespace quorvel::win {

// Attaches to the console of the process that started the program; when there is none and a debugger
// is attached, makes a console of its own and points the standard streams at it.
void AttachParentConsoleOrCreate();

// COM for the UI thread, as a single-threaded apartment, for the lifetime of the object.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool _initialized = false;
};

// Sets the window's title bar dark when the user's "AppsUseLightTheme" value is 0, light otherwise;
// changes nothing when the value cannot be read.
void ApplySystemTheme(HWND window);

// Lets the title bar and borders scale with the monitor's DPI where the system offers it.
void EnableNonClientDpiScalingIfAvailable(HWND window);

} // namespace quorvel::win
