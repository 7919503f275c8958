// The clipboard: open by one window at a time, holding a copy of one bitmap.
#include <memory>

#include "platform/core/gdi/bitmap.h"
#include "platform/core/gdi/internal.h"
#include "platform/core/user/model.h"
#include "platform/core/world.h"

namespace win32::core::user {

namespace {

Clipboard& Board() { return S().clipboard; }

void DropContent() {
    if (Board().content) gdi::DestroyBitmap(Board().content);
    Board().content = nullptr;
}

HBITMAP Content() {
    HBITMAP content = Board().content;
    return content && gdi::BitmapOf(content) ? content : nullptr;
}

}  // namespace

void ClipboardOwnerDestroyed(HWND hwnd) {
    if (Board().open && Board().openedBy == hwnd) Board().open = false;
}

}  // namespace win32::core::user

namespace win32 {

using namespace core;
using namespace core::user;

BOOL OpenClipboard(HWND owner) {
    if (owner && !IsWindow(owner)) return FALSE;
    Clipboard& board = Board();
    if (board.open) return board.openedBy == owner ? TRUE : FALSE;
    board.open = true;
    board.openedBy = owner;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!Board().open) return FALSE;
    DropContent();
    if (Backend* b = GetBackend()) b->ClipboardChanged(nullptr);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (!Board().open || format != CF_BITMAP) return nullptr;
    const Bitmap* source = gdi::BitmapOf(static_cast<HBITMAP>(data));
    if (!source) return nullptr;
    auto copy = std::make_unique<Bitmap>(*source);
    copy->selectedCount = 0;
    HBITMAP kept = gdi::AddBitmap(std::move(copy));
    if (!kept) return nullptr;
    DropContent();
    Board().content = kept;
    if (Backend* b = GetBackend()) b->ClipboardChanged(gdi::BitmapOf(kept));
    return data;
}

HANDLE GetClipboardData(UINT format) {
    if (!Board().open || format != CF_BITMAP) return nullptr;
    return Content();
}

BOOL IsClipboardFormatAvailable(UINT format) { return format == CF_BITMAP && Content() ? TRUE : FALSE; }

BOOL CloseClipboard() {
    Clipboard& board = Board();
    if (!board.open) return FALSE;
    board.open = false;
    board.openedBy = nullptr;
    return TRUE;
}

}  // namespace win32
