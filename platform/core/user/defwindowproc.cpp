// The default handling of window messages, and the window text that it keeps.
#include <algorithm>
#include <cstring>

#include "platform/core/user/model.h"

namespace win32::core::user {

namespace {

// Bounds both directions: WM_SETTEXT reads at most this many bytes of the caller's string, and
// WM_GETTEXT caps the caller's count at it.
constexpr std::size_t kMaxText = 1 << 20;

}  // namespace

// Returns the bytes copied without the terminator. With no buffer or no room it returns 0 and
// writes nothing.
int CopyText(const std::string& text, char* buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    // One byte is kept for the terminator. If the cut falls inside a UTF-8 character, the loop
    // backs up to that character's first byte: a one-byte letter followed by a three-byte
    // character with maxCount 4 starts at n = 3 and ends at n = 1.
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(maxCount) - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace win32::core::user

namespace win32 {

using namespace core;
using namespace core::user;

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = WindowOf(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            // Null text is stored as an empty string. The text is copied, so the caller's buffer
            // may go away afterwards.
            w->text.assign(text ? text : "", text ? strnlen(text, kMaxText) : 0);
            if (Backend* b = GetBackend()) b->WindowTextChanged(hwnd);
            return TRUE;
        }
        case WM_GETTEXT:
            // The count is capped before the cast, because a huge WPARAM could turn negative as an
            // int.
            return CopyText(w->text, reinterpret_cast<char*>(lParam), static_cast<int>(std::min<WPARAM>(wParam, kMaxText)));
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_ERASEBKGND: {
            if (!w->cls->background) return 0;
            RECT client{0, 0, w->clientWidth, w->clientHeight};
            FillRect(reinterpret_cast<HDC>(wParam), &client, w->cls->background);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETCURSOR:
            // The low word of lParam is the hit-test code. Outside the client area, or without a
            // class cursor, the pointer is left as it is.
            if (LOWORD(static_cast<std::uintptr_t>(lParam)) != HTCLIENT || !w->cls->cursor) return FALSE;
            SetCursor(w->cls->cursor);
            return TRUE;
        default:
            return 0;
    }
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd)) return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0 || !IsWindow(hwnd)) return 0;
    // Terminated before the message goes out, so the caller reads an empty string even if the
    // window's procedure leaves WM_GETTEXT unanswered.
    buffer[0] = '\0';
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

}  // namespace win32
