#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace quorvel::win {

// The host's main window on raw Win32: class registration, DPI-scaled creation, the window procedure,
// the title bar's light or dark appearance and the child window that shows the content.
class Win32Window {
public:
    struct Point {
        unsigned int x;
        unsigned int y;
    };
    struct Size {
        unsigned int width;
        unsigned int height;
    };
    // The DPI of a monitor; the UI engine answers it.
    using DpiForMonitor = std::function<UINT(HMONITOR)>;

    explicit Win32Window(DpiForMonitor dpiForMonitor);
    virtual ~Win32Window();

    bool OpenWindow(const std::wstring& title, const Point& origin, const Size& size);
    bool ShowNormal();
    void Destroy();
    void EmbedContent(HWND content);
    HWND GetHandle() const { return window_handle_; }
    void SetQuitWhenClosed(bool quit_when_closed);
    RECT ClientArea() const;

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnCreate() { return true; }
    virtual void OnWindowDestroyed() {}

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static Win32Window* GetThisFromHandle(HWND window) noexcept;
    static const wchar_t* RegisterWindowClass();
    static void UnregisterWindowClass();

    DpiForMonitor dpi_for_monitor_;
    HWND window_handle_ = nullptr;
    HWND child_content_ = nullptr;
    bool quit_when_closed_ = false;
};

} // namespace quorvel::win
