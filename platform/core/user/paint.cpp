// Update regions and the device contexts of windows: invalidation, BeginPaint/EndPaint, GetDC.
// A top-level window draws into its framebuffer; a child's DC holds nothing, as a back end shows it.
#include <algorithm>
#include <iterator>

#include "platform/core/gdi/internal.h"
#include "platform/core/user/model.h"
#include "platform/core/world.h"

namespace win32::core::user {

namespace {

// The smallest rectangle holding both, which may take in ground neither covers: {0,0,10,10} and
// {20,5,30,8} give {0,0,30,10}. An empty rectangle would still stretch the result, so Invalidate
// joins only non-empty ones.
RECT Bounds(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT ClientRect(const Window& w) { return RECT{0, 0, w.clientWidth, w.clientHeight}; }

// Without a framebuffer bitmap the result is a screen DC and the clip goes unused.
HDC WindowDC(const Window& w, const RECT& clip) {
    if (w.framebuffer && gdi::BitmapOf(w.framebuffer)) return gdi::CreateSurfaceDC(w.framebuffer, POINT{0, 0}, clip);
    return gdi::CreateScreenDC();
}

// The handle is looked up but not checked here, so callers must pass a live window.
void Invalidate(HWND hwnd, const RECT* rect, BOOL erase) {
    Window* w = WindowOf(hwnd);
    RECT area = rect ? gdi::Intersect(*rect, ClientRect(*w)) : ClientRect(*w);
    // A hidden window gathers no update area, yet the back end is still told of the request below.
    if (w->visible && !gdi::IsEmpty(area)) {
        w->update = w->hasUpdate ? Bounds(w->update, area) : area;
        w->hasUpdate = true;
        // Once asked for, erasing stays pending until ValidateAll, even if later calls pass FALSE.
        w->erasePending = w->erasePending || erase;
    }
    if (Backend* b = GetBackend()) b->RepaintRequested(hwnd, erase);
}

// Removes an issued DC; false when it was not issued for this window in this way.
bool Release(HWND hwnd, HDC hdc, bool paint) {
    // The paint flag must match too, so ReleaseDC cannot end a BeginPaint DC, nor EndPaint one
    // from GetDC.
    std::vector<IssuedDC>& issued = S().issuedDCs;
    auto it = std::find_if(issued.begin(), issued.end(),
                           [&](const IssuedDC& d) { return d.hdc == hdc && d.hwnd == hwnd && d.paint == paint; });
    if (it == issued.end()) return false;
    issued.erase(it);
    DeleteDC(hdc);
    return true;
}

}  // namespace

void ValidateAll(Window& w) {
    w.hasUpdate = false;
    w.erasePending = false;
    w.update = RECT{0, 0, 0, 0};
}

// The update area is left in place, so the same window is found again until something validates
// it, as BeginPaint does.
bool TakePaint(HWND filter, MSG* msg) {
    for (HWND h : AllWindows()) {
        Window* w = WindowOf(h);
        if (!w->hasUpdate || !MatchesFilter(h, filter)) continue;
        *msg = MSG{h, WM_PAINT, 0, 0, MessageTime(), POINT{0, 0}};
        return true;
    }
    return false;
}

void ReleaseDCsOf(HWND hwnd) {
    std::vector<IssuedDC>& issued = S().issuedDCs;
    for (auto it = issued.begin(); it != issued.end();) {
        if (it->hwnd == hwnd) {
            DeleteDC(it->hdc);
            it = issued.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace win32::core::user

namespace win32 {

using namespace core;
using namespace core::user;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        for (HWND h : TopLevelWindows()) Invalidate(h, rect, erase);
        return TRUE;
    }
    if (!WindowOf(hwnd)) return FALSE;
    Invalidate(hwnd, rect, erase);
    return TRUE;
}

// The paint is sent straight to the procedure, ahead of whatever waits in the queue.
BOOL UpdateWindow(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    if (!w) return FALSE;
    if (w->hasUpdate) SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = WindowOf(hwnd);
    if (!w || !ps) return nullptr;
    // Both values are read before ValidateAll clears them.
    RECT paint = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    bool erase = w->hasUpdate && w->erasePending;
    // Validating before WM_ERASEBKGND is sent keeps anything invalidated during the erase for the
    // next paint.
    ValidateAll(*w);
    HDC hdc = WindowDC(*w, paint);
    if (!hdc) return nullptr;
    gdi::BeginSurfacePaint(hdc);
    S().issuedDCs.push_back(IssuedDC{hdc, hwnd, true, paint});
    *ps = PAINTSTRUCT{};
    ps->hdc = hdc;
    ps->rcPaint = paint;
    // A procedure that returns 0 did not erase, so fErase tells the painter to do it.
    if (erase) ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0 ? TRUE : FALSE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    // This needs the DC alive, and Release deletes it.
    gdi::EndSurfacePaint(ps->hdc);
    if (Release(hwnd, ps->hdc, true)) PresentChanges(hwnd, ps->rcPaint);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    HDC hdc = nullptr;
    RECT clip{0, 0, 0, 0};
    if (!hwnd) {
        hdc = gdi::CreateScreenDC();
    } else {
        Window* w = WindowOf(hwnd);
        if (!w) return nullptr;
        clip = ClientRect(*w);
        hdc = WindowDC(*w, clip);
    }
    if (hdc) S().issuedDCs.push_back(IssuedDC{hdc, hwnd, false, clip});
    return hdc;
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    if (!Release(hwnd, hdc, false)) return 0;
    // Nothing records where a GetDC caller drew, so the whole client area is compared.
    if (Window* w = WindowOf(hwnd)) PresentChanges(hwnd, ClientRect(*w));
    return 1;
}

}  // namespace win32
