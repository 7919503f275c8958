// The clipboard: open by one window at a time, holding a copy of one bitmap.
#include <memory>

#include "platform/core/gdi/bitmap.h"
#include "platform/core/gdi/internal.h"
#include "platform/core/user/model.h"

namespace win32::core::user {

namespace {

bool g_open = false;
HWND g_openedBy = nullptr;
HBITMAP g_content = nullptr;  // owned by the clipboard

void DropContent() {
    if (g_content) gdi::DestroyBitmap(g_content);
    g_content = nullptr;
}

HBITMAP Content() { return g_content && gdi::BitmapOf(g_content) ? g_content : nullptr; }

}  // namespace

void ClipboardOwnerDestroyed(HWND hwnd) {
    if (g_open && g_openedBy == hwnd) g_open = false;
}

void ResetClipboard() {
    DropContent();
    g_open = false;
    g_openedBy = nullptr;
}

}  // namespace win32::core::user

namespace win32 {

using namespace core;
using namespace core::user;

BOOL OpenClipboard(HWND owner) {
    if (owner && !IsWindow(owner)) return FALSE;
    if (g_open) return g_openedBy == owner ? TRUE : FALSE;
    g_open = true;
    g_openedBy = owner;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!g_open) return FALSE;
    DropContent();
    if (Backend* b = GetBackend()) b->ClipboardChanged(nullptr);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (!g_open || format != CF_BITMAP) return nullptr;
    const Bitmap* source = gdi::BitmapOf(static_cast<HBITMAP>(data));
    if (!source) return nullptr;
    auto copy = std::make_unique<Bitmap>(*source);
    copy->selectedCount = 0;
    HBITMAP kept = gdi::AddBitmap(std::move(copy));
    if (!kept) return nullptr;
    DropContent();
    g_content = kept;
    if (Backend* b = GetBackend()) b->ClipboardChanged(gdi::BitmapOf(kept));
    return data;
}

HANDLE GetClipboardData(UINT format) {
    if (!g_open || format != CF_BITMAP) return nullptr;
    return Content();
}

BOOL IsClipboardFormatAvailable(UINT format) { return format == CF_BITMAP && Content() ? TRUE : FALSE; }

BOOL CloseClipboard() {
    if (!g_open) return FALSE;
    g_open = false;
    g_openedBy = nullptr;
    return TRUE;
}

}  // namespace win32
