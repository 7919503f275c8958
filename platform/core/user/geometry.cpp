// Where windows are: non-client metrics, outer and client rectangles, framebuffers that follow the
// client size, docking along the parent's edges, and the messages a move or resize sends.
#include <algorithm>

#include "platform/core/gdi/bitmap.h"
#include "platform/core/gdi/internal.h"
#include "platform/core/user/model.h"

namespace win32::core::user {

namespace {

// Sizes in pixels. NonClientInsets builds its result from them, so changing one shifts the client
// area of the windows that have that part.
constexpr WindowMetrics kMetrics{
    .frame = 8,
    .caption = 23,
    .menuBar = 20,
    .statusBar = 20,
    .scrollBar = 17,
    .toolbarBorder = 2,
    .toolbarPadding = 6,
    .toolbarSeparator = 8,
    .defaultWidth = 1024,
    .defaultHeight = 768,
};

// Keeps a framebuffer far below the bitmap limit whatever a program or a desktop asks for.
constexpr int kMaxWindowSide = 8192;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Resizes the framebuffer of a top-level window to its client size, keeping the pixels that overlap.
// It is laid out in rows, as a desktop shows it.
void SyncFramebuffer(Window& w) {
    // Child windows get no framebuffer here.
    if (w.IsChild()) return;
    Bitmap* surface = w.framebuffer ? gdi::BitmapOf(w.framebuffer) : nullptr;
    if (!surface) {
        w.framebuffer = gdi::AddFramebuffer(w.clientWidth, w.clientHeight);
        return;
    }
    // An unchanged size keeps the surface as it is and announces no change.
    if (surface->width == w.clientWidth && surface->height == w.clientHeight) return;
    // Zero-filled, so the area a larger window gains starts as zero pixels. The cast makes the
    // product a size_t rather than an int.
    PixelBuffer pixels(static_cast<std::size_t>(w.clientWidth) * w.clientHeight, 0);
    int keepWidth = std::min(surface->width, w.clientWidth);
    int keepHeight = std::min(surface->height, w.clientHeight);
    // Copied row by row because the old and new rows differ in length. Going from 100x50 to 80x60
    // keeps 80 pixels in each of 50 rows and leaves the last 10 rows zero.
    for (int y = 0; keepWidth > 0 && y < keepHeight; ++y)
        std::copy_n(surface->pixels.data() + static_cast<std::size_t>(y) * surface->width, keepWidth,
                    pixels.data() + static_cast<std::size_t>(y) * w.clientWidth);
    surface->width = w.clientWidth;
    surface->height = w.clientHeight;
    surface->pixels.swap(pixels);
    // Called only once width, height and pixels agree with each other again.
    gdi::SurfaceChanged(w.framebuffer);
}

// In the parent's client coordinates, across its full width. With a 640x480 parent and thickness
// 20, a top dock gives {0, 0, 640, 20} and the other case {0, 460, 640, 480}.
RECT DockedRect(const Window& w) {
    const Window* parent = WindowOf(w.parent);
    int width = parent ? parent->clientWidth : 0;
    int height = parent ? parent->clientHeight : 0;
    if (w.dockEdge == DockEdge::Top) return RECT{0, 0, width, w.dockThickness};
    return RECT{0, height - w.dockThickness, width, height};
}

// What the class asks to be redrawn after the client size changed: everything when a redraw
// style covers the changed direction, otherwise the uncovered strips.
void InvalidateAfterResize(HWND hwnd, int oldWidth, int oldHeight) {
    Window* w = WindowOf(hwnd);
    if (!w) return;
    bool widthChanged = w->clientWidth != oldWidth;
    bool heightChanged = w->clientHeight != oldHeight;
    UINT style = w->cls->style;
    if ((widthChanged && (style & CS_HREDRAW)) || (heightChanged && (style & CS_VREDRAW))) {
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    // Growing from 100 to 120 wide invalidates columns 100 to 119. Shrinking uncovers nothing, so
    // it adds no strip.
    if (w->clientWidth > oldWidth) {
        RECT strip{oldWidth, 0, w->clientWidth, w->clientHeight};
        InvalidateRect(hwnd, &strip, TRUE);
    }
    if (w->clientHeight > oldHeight) {
        RECT strip{0, oldHeight, w->clientWidth, w->clientHeight};
        InvalidateRect(hwnd, &strip, TRUE);
    }
}

}  // namespace

const WindowMetrics& Metrics() { return kMetrics; }

RECT NonClientInsets(const Window& w) {
    if (w.IsChild()) return RECT{0, 0, 0, 0};
    int frame = (w.style & (WS_THICKFRAME | WS_BORDER)) ? kMetrics.frame : 0;
    int top = frame;
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared;
    // otherwise a plain border would count as a caption. Caption plus vertical scroll bar gives
    // left 8, top 31, right 25, bottom 8.
    if ((w.style & WS_CAPTION) == WS_CAPTION) top += kMetrics.caption;
    if (w.menu && IsMenu(w.menu)) top += kMetrics.menuBar;
    int right = frame + ((w.style & WS_VSCROLL) ? kMetrics.scrollBar : 0);
    int bottom = frame + ((w.style & WS_HSCROLL) ? kMetrics.scrollBar : 0);
    return RECT{frame, top, right, bottom};
}

// Sets the outer rectangle and what follows from it, without sending messages. The order matters:
// the insets give the client size, and the framebuffer is then fitted to that size.
void ApplyRect(Window& w, RECT outer) {
    outer.right = outer.left + std::clamp(Width(outer), 0, kMaxWindowSide);
    outer.bottom = outer.top + std::clamp(Height(outer), 0, kMaxWindowSide);
    w.rect = outer;
    RECT insets = NonClientInsets(w);
    // A window smaller than its own frame gets an empty client area; a negative size would become
    // a huge count when the framebuffer is allocated.
    w.clientWidth = std::max(0, Width(outer) - insets.left - insets.right);
    w.clientHeight = std::max(0, Height(outer) - insets.top - insets.bottom);
    SyncFramebuffer(w);
}

// Applies the new rectangle first and sends messages last, so handlers of WM_SIZE and WM_MOVE
// already see the final geometry.
void PlaceWindow(HWND hwnd, RECT outer, bool repaint) {
    Window* w = WindowOf(hwnd);
    if (!w) return;
    // A docked window ignores the requested rectangle; its place is worked out afresh from the
    // parent's current client size.
    if (w->docked) outer = DockedRect(*w);
    RECT old = w->rect;
    int oldWidth = w->clientWidth;
    int oldHeight = w->clientHeight;
    ApplyRect(*w, outer);
    bool moved = w->rect.left != old.left || w->rect.top != old.top;
    bool sized = Width(w->rect) != Width(old) || Height(w->rect) != Height(old);
    bool clientSized = w->clientWidth != oldWidth || w->clientHeight != oldHeight;
    if (moved || sized)
        if (Backend* b = GetBackend()) b->WindowMoved(hwnd);
    if (!clientSized && !moved) return;
    if (clientSized && repaint) InvalidateAfterResize(hwnd, oldWidth, oldHeight);
    // The window is looked up again before each message, because a handler run in between may
    // destroy it and leave the old pointer dangling.
    if (clientSized && (w = WindowOf(hwnd)))
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(w->clientWidth), static_cast<WORD>(w->clientHeight)));
    if (moved && (w = WindowOf(hwnd))) {
        RECT insets = NonClientInsets(*w);
        SendMessageA(hwnd, WM_MOVE, 0,
                     MAKELPARAM(static_cast<WORD>(w->rect.left + insets.left), static_cast<WORD>(w->rect.top + insets.top)));
    }
}

// Keeps the outer rectangle and recomputes the client area, for when the insets have changed, as
// with an added menu bar. WM_SIZE follows only if the client size really differs.
void RefitClient(HWND hwnd) {
    if (Window* w = WindowOf(hwnd)) PlaceWindow(hwnd, w->rect, true);
}

void ResizeClient(HWND hwnd, int width, int height) {
    Window* w = WindowOf(hwnd);
    if (!w || w->IsChild()) return;
    RECT insets = NonClientInsets(*w);
    // The desktop's area holds the scroll bars too.
    if (w->style & WS_VSCROLL) insets.right -= kMetrics.scrollBar;
    if (w->style & WS_HSCROLL) insets.bottom -= kMetrics.scrollBar;
    // With a caption and a vertical scroll bar, 640x480 gives an outer size of 656x519.
    // PlaceWindow takes the full insets off again, leaving a client area of 623x480 beside the
    // 17-pixel bar.
    RECT outer{w->rect.left, w->rect.top, w->rect.left + std::max(width, 0) + insets.left + insets.right,
               w->rect.top + std::max(height, 0) + insets.top + insets.bottom};
    PlaceWindow(hwnd, outer, true);
}

void DockToParent(HWND child, DockEdge edge, int thickness) {
    Window* w = WindowOf(child);
    if (!w || !w->IsChild()) return;
    w->docked = true;
    w->dockEdge = edge;
    w->dockThickness = std::max(thickness, 0);
    // The rectangle passed is only a placeholder, since docked is already set and PlaceWindow
    // replaces it.
    PlaceWindow(child, w->rect, false);
}

}  // namespace win32::core::user

namespace win32 {

using namespace core::user;

// Negative sizes count as 0. Passing FALSE for repaint skips only the invalidation; WM_SIZE and
// WM_MOVE are still sent.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    if (!WindowOf(hwnd)) return FALSE;
    PlaceWindow(hwnd, RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)}, repaint != FALSE);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = WindowOf(hwnd);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, w->clientWidth, w->clientHeight};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    Window* w = WindowOf(hwnd);
    if (!w || !point) return FALSE;
    POINT origin = ClientOrigin(*w);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int GetSystemMetrics(int index) {
    if (index == SM_CXVSCROLL || index == SM_CYHSCROLL) return kMetrics.scrollBar;
    return 0;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = WindowOf(hwnd);
    if (!w || !rect) return FALSE;
    *rect = w->rect;
    if (w->IsChild())
        if (const Window* parent = WindowOf(w->parent)) {
            // A child's rectangle is stored relative to its parent's client area, so the parent's
            // client origin is added: left 10 under an origin of 108 becomes 118.
            POINT origin = ClientOrigin(*parent);
            *rect = RECT{rect->left + origin.x, rect->top + origin.y, rect->right + origin.x, rect->bottom + origin.y};
        }
    return TRUE;
}

}  // namespace win32
