#include "windows_process.h"

#include <dwmapi.h>
#include <objbase.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace quorvel::win {

namespace {
constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

void reopenStream(FILE* stream, const char* mode)
{
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", mode, stream) != 0) {
        // The stream could not be opened on the console: send it where standard output goes.
        _dup2(_fileno(stdout), _fileno(stream));
    }
}
} // namespace

void AttachParentConsoleOrCreate()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!IsDebuggerPresent() || !AllocConsole())
        return;
    reopenStream(stdout, "w");
    reopenStream(stderr, "w");
    std::ios::sync_with_stdio();
}

ComApartment::ComApartment()
{
    _initialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment()
{
    if (_initialized)
        CoUninitialize();
}

void ApplySystemTheme(HWND window)
{
    DWORD light = 1;
    DWORD size = sizeof(light);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kThemeValue, RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (status != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}

void EnableNonClientDpiScalingIfAvailable(HWND window)
{
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

} // namespace quorvel::win
