#include "win32_window.h"

#include "windows_process.h"

namespace quorvel::win {

namespace {
constexpr wchar_t kWindowClassName[] = L"QUORVEL_HOST_WINDOW";
constexpr int kReferenceDpi = 96;
constexpr int kAppIconResource = 101;

int g_active_window_count = 0;
bool g_class_registered = false;

int Scale(int source, double scale_factor)
{
    return static_cast<int>(source * scale_factor);
}
} // namespace

Win32Window::Win32Window(DpiForMonitor dpiForMonitor) : dpi_for_monitor_(std::move(dpiForMonitor))
{
    ++g_active_window_count;
}

Win32Window::~Win32Window()
{
    --g_active_window_count;
    Destroy();
}

const wchar_t* Win32Window::RegisterWindowClass()
{
    if (!g_class_registered) {
        WNDCLASSW window_class{};
        window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        window_class.lpszClassName = kWindowClassName;
        window_class.style = CS_HREDRAW | CS_VREDRAW;
        window_class.cbClsExtra = 0;
        window_class.cbWndExtra = 0;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(kAppIconResource));
        window_class.hbrBackground = nullptr;
        window_class.lpszMenuName = nullptr;
        window_class.lpfnWndProc = Win32Window::WndProc;
        RegisterClassW(&window_class);
        g_class_registered = true;
    }
    return kWindowClassName;
}

void Win32Window::UnregisterWindowClass()
{
    UnregisterClassW(kWindowClassName, nullptr);
    g_class_registered = false;
}

bool Win32Window::OpenWindow(const std::wstring& title, const Point& origin, const Size& size)
{
    Destroy();
    const wchar_t* window_class = RegisterWindowClass();

    const POINT target_point = {static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
    const UINT dpi = dpi_for_monitor_ ? dpi_for_monitor_(monitor) : kReferenceDpi;
    const double scale_factor = dpi / static_cast<double>(kReferenceDpi);

    HWND window =
        CreateWindowW(window_class, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale_factor),
                      Scale(origin.y, scale_factor), Scale(size.width, scale_factor),
                      Scale(size.height, scale_factor), nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    return OnCreate();
}

bool Win32Window::ShowNormal()
{
    return ShowWindow(window_handle_, SW_SHOWNORMAL) != 0;
}

LRESULT CALLBACK Win32Window::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        auto* create_struct = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create_struct->lpCreateParams));
        auto* that = static_cast<Win32Window*>(create_struct->lpCreateParams);
        EnableNonClientDpiScalingIfAvailable(window);
        that->window_handle_ = window;
    } else if (Win32Window* that = GetThisFromHandle(window)) {
        return that->HandleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        window_handle_ = nullptr;
        Destroy();
        if (quit_when_closed_)
            PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        auto* new_rect = reinterpret_cast<RECT*>(lparam);
        const LONG width = new_rect->right - new_rect->left;
        const LONG height = new_rect->bottom - new_rect->top;
        SetWindowPos(hwnd, nullptr, new_rect->left, new_rect->top, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        const RECT rect = ClientArea();
        if (child_content_) {
            MoveWindow(child_content_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       TRUE);
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (child_content_)
            SetFocus(child_content_);
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(hwnd);
        return 0;
    }
    return DefWindowProcW(window_handle_, message, wparam, lparam);
}

void Win32Window::Destroy()
{
    OnWindowDestroyed();
    if (window_handle_) {
        DestroyWindow(window_handle_);
        window_handle_ = nullptr;
    }
    if (g_active_window_count == 0)
        UnregisterWindowClass();
}

Win32Window* Win32Window::GetThisFromHandle(HWND window) noexcept
{
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::EmbedContent(HWND content)
{
    child_content_ = content;
    SetParent(content, window_handle_);
    const RECT frame = ClientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(child_content_);
}

RECT Win32Window::ClientArea() const
{
    RECT frame{};
    GetClientRect(window_handle_, &frame);
    return frame;
}

void Win32Window::SetQuitWhenClosed(bool quit_when_closed)
{
    quit_when_closed_ = quit_when_closed;
}

} // namespace quorvel::win
