// The user subsystem's own model, shared by its files: windows, classes and the hooks between
// the queue, painting, timers, menus and the clipboard.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/user/internal.h"
#include "platform/win32.h"

namespace win32::core::user {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HBRUSH background = nullptr;
    // The class menu: an integer resource id, or a name when menuName is not empty.
    std::uintptr_t menuId = 0;
    std::string menuName;
};

// What the back end was last given of a top-level window's framebuffer.
struct PresentedFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // rows
};

// One of a window's own scroll bars; it is shown while the window's WS_HSCROLL or WS_VSCROLL is set.
struct ScrollBar {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
};

struct Window {
    HWND self = nullptr;
    const WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    std::string text;
    HWND parent = nullptr;  // the parent of a child, the owner of a top-level window
    std::vector<HWND> children;
    HMENU menu = nullptr;  // top-level windows only
    LONG_PTR id = 0;       // child windows only
    HINSTANCE instance = nullptr;
    RECT rect{};  // outer rectangle: screen coordinates, or the parent's client coordinates for a child
    int clientWidth = 0;
    int clientHeight = 0;
    HBITMAP framebuffer = nullptr;
    PresentedFrame presented;
    bool visible = false;
    bool enabled = true;
    bool destroying = false;
    bool acceptsFiles = false;  // DragAcceptFiles
    bool docked = false;
    DockEdge dockEdge = DockEdge::Top;
    int dockThickness = 0;
    bool hasUpdate = false;
    bool erasePending = false;
    RECT update{};
    ScrollBar scrollBars[2];  // SB_HORZ, SB_VERT
    // The state of a window of a class the core provides (dialogs, controls); it goes with the window.
    std::any ownState;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
};

// ---- classes (user_classes.cpp)
const WindowClass* FindClass(LPCSTR nameOrAtom);
// The core's own classes (dialogs, controls, status bar): registered once, with the arrow cursor.
void RegisterCoreClass(LPCSTR name, WNDPROC proc);

// ---- windows (user_windows.cpp)
Window* WindowOf(HWND hwnd);
// Every window in creation order; handles, so callers re-check them after calling a procedure.
const std::vector<HWND>& AllWindows();
std::vector<HWND> TopLevelWindows();
HWND RootOf(HWND hwnd);
// A message filter's window matches itself and its descendants; a null filter matches all.
bool MatchesFilter(HWND hwnd, HWND filter);
// The client area's top-left corner in screen coordinates.
POINT ClientOrigin(const Window& w);

// ---- texts (user_defwindowproc.cpp)
// Copies as much of text as fits maxCount bytes with its NUL, never splitting a character;
// returns the bytes copied.
int CopyText(const std::string& text, char* buffer, int maxCount);

// ---- geometry (user_geometry.cpp)
// The non-client thickness of a window: left, top, right and bottom insets from its outer rectangle.
RECT NonClientInsets(const Window& w);
// Takes a new outer rectangle (size clamped), its client size and framebuffer; sends nothing.
void ApplyRect(Window& w, RECT outer);
// Applies a new outer rectangle: client size, framebuffer, redraw rules, WM_SIZE and WM_MOVE.
void PlaceWindow(HWND hwnd, RECT outer, bool repaint);
// The outer rectangle that fits the client area again after the menu bar came or went.
void RefitClient(HWND hwnd);

// ---- painting (user_paint.cpp)
void ValidateAll(Window& w);
bool TakePaint(HWND filter, MSG* msg);
void ReleaseDCsOf(HWND hwnd);
// Hands the back end what changed within area of a top-level window's framebuffer (user_present.cpp).
void PresentChanges(HWND hwnd, const RECT& area);

// ---- queue (user_queue.cpp)
void PurgeMessagesOf(HWND hwnd);
DWORD MessageTime();

// ---- timers (user_timers.cpp)
// An expired timer that matches the filter; re-armed from now when remove is set.
bool TakeExpiredTimer(HWND filter, bool remove, MSG* msg);
bool IsTimerProc(HWND hwnd, UINT_PTR id, LPARAM proc);
void KillTimersOf(HWND hwnd);

// ---- menus (user_menus.cpp)
bool IsMenu(HMENU menu);
// Destroys the menu a destroyed window showed, telling no back end.
void DestroyMenuOfWindow(HMENU menu);

// ---- modal loops (user_modal.cpp)
// Disables a window's top-level window for as long as it lives, if it was enabled.
class OwnerDisabled {
public:
    explicit OwnerDisabled(HWND owner);
    ~OwnerDisabled();
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

private:
    HWND disabled_ = nullptr;
};
// Opens modal UI of the back end once the owner is disabled and waits in the modal loop for its
// answer; 0 when there is no back end or it cannot show it.
int RunBackendModal(HWND owner, const std::function<ModalId(Backend&)>& open, FileDialogResult* file);
// True while a dialog, box or file dialog runs its loop.
bool InModalLoop();
// Whether a window that stays above the others is shown, so that a box opened now must too.
bool WindowOnTopShown();

// ---- the other subsystems of user
void ClipboardOwnerDestroyed(HWND hwnd);
// A list of paths as an HDROP, until DragFinish or FreeDrop.
HDROP MakeDrop(std::vector<std::string> paths);
void FreeDrop(HDROP drop);
void TrackKeyState(const MSG& msg);

}  // namespace win32::core::user
