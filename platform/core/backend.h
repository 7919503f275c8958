// What only a desktop can do. The core owns every semantic (queue order, modal loops, pixels);
// a back end shows windows, waits for input and answers modal requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/codecs/icon_decoder.h"
#include "platform/win32.h"

namespace win32::core {

struct Bitmap;

// A box or file dialog opened while a window that stays above others (a system-modal dialog) is
// shown stays above too: a box shown later is always above those shown before.
struct MessageBoxRequest {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
    bool onTop = false;
};

struct FileDialogRequest {
    HWND owner;
    bool save;
    std::vector<std::pair<std::string, std::string>> filters;  // (description, pattern) pairs
    DWORD filterIndex;                                         // 1-based
    std::string initialPath;
    std::string defaultExtension;
    DWORD flags;
    DWORD maxFile;  // bytes the chosen path may take, NUL included
    std::string title;
    bool onTop = false;  // as for a message box
};

struct FileDialogResult {
    std::string path;
    DWORD filterIndex = 1;
};

// What a desktop shows of a top-level window's client area, as Present hands it over: `height`
// rows of `width` pixels, pixel (x, y) at pixels[y * stride + x], each a COLORREF 0x00BBGGRR
// (bytes R, G, B, 0). The pixels stay as they are until the window's next Present or destruction.
// `changed` are a few rectangles in client coordinates that together cover every pixel that differs
// from the frame the back end was given before (all of it the first time and after a resize); a
// desktop need copy or repaint only those. `bounds` is their bounding rectangle.
struct FrameUpdate {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    std::vector<RECT> changed;
    RECT bounds{};
};

// Another program's clipboard content: an image file's bytes (image/png, image/bmp ...) or the
// paths of a file list; both empty when it holds neither.
struct SystemClipboard {
    std::vector<std::uint8_t> image;
    std::vector<std::string> paths;
};

using ModalId = std::uint64_t;
inline constexpr std::uint64_t kNoDeadline = UINT64_MAX;

class Backend {
public:
    virtual ~Backend() = default;

    // Milliseconds of the clock that timers run on.
    virtual std::uint64_t NowMs() = 0;
    // Waits until input may have been posted to the core or the deadline passed. Input is handed
    // to the core with PostInput before this returns.
    virtual void WaitForEvents(std::uint64_t deadlineMs) = 0;

    virtual void WindowCreated(HWND) {}
    virtual void WindowDestroyed(HWND) {}
    virtual void WindowShown(HWND, bool /*visible*/) {}
    virtual void WindowTextChanged(HWND) {}
    // Its position or size changed (MoveWindow, docking); GetWindowRect tells where it is now.
    virtual void WindowMoved(HWND) {}
    virtual void WindowEnabled(HWND, bool) {}
    virtual void MenuChanged(HWND) {}
    // A control's state that the user sees changed: a check mark, a trackbar's position or range,
    // a toolbar button's hot or pressed state or its images. Its text, enabled and shown state
    // come through WindowTextChanged, WindowEnabled and WindowShown.
    virtual void ControlChanged(HWND) {}
    virtual void CursorChanged(HCURSOR) {}
    // A window's scroll bar came, went, or changed its range, page or position (ScrollBarOf).
    virtual void ScrollBarsChanged(HWND) {}
    // Drawing into a top-level window's framebuffer ended (EndPaint, ReleaseDC) and changed some
    // of its pixels; never called when nothing changed.
    virtual void Present(HWND, const FrameUpdate&) {}
    // A repaint was requested; tests record it, desktops ignore it.
    virtual void RepaintRequested(HWND, BOOL /*erase*/) {}
    // A timer was set (interval in ms, after the 10 ms floor) or killed (interval 0).
    virtual void TimerChanged(HWND, UINT_PTR /*id*/, UINT /*interval*/) {}

    // Modal UI is opened here and polled by the core's nested loop until it has an answer.
    // 0: it cannot be shown.
    virtual ModalId OpenMessageBox(const MessageBoxRequest&) = 0;
    virtual ModalId OpenFileDialog(const FileDialogRequest&) = 0;
    // True once the user answered: *result is the button id (message box) or 1/0 (file dialog).
    virtual bool PollModal(ModalId, int* result, FileDialogResult* file) = 0;
    // The core stopped waiting for an open modal without an answer (the program is quitting).
    virtual void CloseModal(ModalId) {}

    virtual void ClipboardChanged(const Bitmap* /*image or null*/) {}
    // What the system clipboard holds when another program put it there: false while it still
    // holds what the core gave it (or the desktop has none), and the core keeps its own content.
    virtual bool ReadSystemClipboard(SystemClipboard* /*content*/) { return false; }

    // A dialog built from a template is shown, once its owner (a top-level window or null) is
    // disabled; it is closed just before it is destroyed.
    virtual void DialogOpened(HWND /*dialog*/, HWND /*owner*/, const DialogTemplate&) {}
    virtual void DialogClosed(HWND) {}
    // The screen that centred windows are placed on, in pixels.
    virtual void ScreenSize(int* width, int* height) {
        *width = 1920;
        *height = 1080;
    }

    // Base units of a dialog font in pixels, for dialog-unit conversion.
    virtual void DialogBaseUnits(const char* /*font*/, int /*points*/, int* cx, int* cy) {
        *cx = 6;
        *cy = 13;
    }
};

// The back end in use; null when none was started (GDI, files and the registry still work).
void SetBackend(Backend* backend);
Backend* GetBackend();

// Called by a back end for user input (mouse, keys, menu choices, close requests); the message
// joins the queue with posted messages.
void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Returns every part of the core to its state at process start (between tests).
void ResetCoreState();

}  // namespace win32::core

// What a back end may ask of the core beyond the public calls of win32.h. None of these sends a
// message to a window procedure.
namespace win32::core::user {

// Files dropped on a window: it gets WM_DROPFILES when it accepts files, is enabled and no dialog
// or box is open; false (nothing sent) otherwise.
bool DropFiles(HWND hwnd, std::vector<std::string> paths);

// Deadline of the earliest timer on the back end's clock, or kNoDeadline.
std::uint64_t NextTimerDeadline();

// A back end resized a top-level window: the client area and the window's scroll bars together
// become w x h, the outer rectangle follows, the framebuffer is resized and the window gets WM_SIZE.
void ResizeClient(HWND hwnd, int width, int height);

// A window's own scroll bar as a desktop shows it: where it lies in client coordinates (beside the
// client area, outside it), and its range, page and position.
struct ScrollBarView {
    bool shown = false;
    RECT rect{};
    int min = 0, max = 0;
    UINT page = 0;
    int pos = 0;
};
bool ScrollBarOf(HWND hwnd, int bar, ScrollBarView* view);
// The user worked a scroll bar: WM_HSCROLL or WM_VSCROLL with the code joins the queue; for
// SB_THUMBTRACK and SB_THUMBPOSITION, position is where the thumb is held.
void PostScrollInput(HWND hwnd, int bar, WORD code, int position);
// The wheel turned by delta (WHEEL_DELTA a notch) with the pointer at a client position.
void PostWheelInput(HWND hwnd, WPARAM keys, int delta, int clientX, int clientY);

// A window's text and class name as stored; empty for a bad handle.
std::string WindowText(HWND hwnd);
std::string WindowClassName(HWND hwnd);
// A window's child windows in creation order.
std::vector<HWND> ChildWindows(HWND hwnd);
// Where a window's client area lies: a child's in its parent's client coordinates, a top-level
// window's in screen coordinates.
bool ClientPlacement(HWND hwnd, RECT* rect);
// The channel of a trackbar, in its client coordinates: the span its thumb travels, inset from the
// ends so that a label beside the control does not touch it. False for anything else.
bool TrackbarChannelOf(HWND trackbar, RECT* channel);

// A whole bitmap (a clipboard image) as rows of 0xFFRRGGBB pixels; false for null.
bool CopyBitmapPixels(const Bitmap* bitmap, int* width, int* height, std::vector<std::uint32_t>* rows);

// What a cursor shows: a system cursor (its IDC_ number, no frames), or the frames of a cursor
// file or icon, ready to show, and the steps that show them in turn (ms 0: a still cursor).
struct CursorShape {
    WORD systemId = 0;
    std::vector<IconImage> frames;
    struct Step {
        int frame;
        int ms;
    };
    std::vector<Step> steps;
};
bool CursorShapeOf(HCURSOR cursor, CursorShape* shape);
// An icon's picture; false for a system cursor or anything that is not an icon or cursor.
bool IconImageOf(HICON icon, IconImage* image);
HCURSOR CurrentCursor();
// The icon of a window's class for a title bar (small) or a task switcher; the large one stands
// in for a missing small one. IconImageOf gives its picture.
HICON WindowIcon(HWND hwnd, bool small);

// A toolbar's buttons as a desktop shows them, in order. A click is handed back as mouse input
// to the toolbar (WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP in its client coordinates, and
// WM_MOUSELEAVE); the core decides what it sends.
struct ToolbarButtonView {
    RECT rect;  // in the toolbar's client area
    bool separator;
    bool enabled;
    bool hot;      // under the pointer
    bool pressed;  // held down with the pointer on it
    WORD command;
    IconImage image;     // its cell of the toolbar's strip; width 0 when the strip has none
    IconImage hotImage;  // its cell of the hot image list; width 0 when there is none
    bool greyed;         // the button itself is disabled: its picture is shown faded
};
bool ToolbarButtonsOf(HWND toolbar, std::vector<ToolbarButtonView>* buttons);
// The same input from a desktop whose own buttons take the pointer: it entered, pressed, released
// or left the button at a position (index -1: no button), queued as the mouse input at its centre.
enum class ToolbarInput { Enter, Press, Release, Leave };
void PostToolbarInput(HWND toolbar, int index, ToolbarInput input);

}  // namespace win32::core::user
