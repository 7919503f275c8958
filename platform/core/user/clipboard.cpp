// The clipboard: open by one window at a time, holding a copy of one bitmap or a list of files.
// What another program put on the system clipboard is taken in when the clipboard is opened, and
// its image decoded only when asked for.
#include <memory>
#include <new>

#include "platform/core/codecs/bmp_decoder.h"
#include "platform/core/codecs/image_decoders.h"
#include "platform/core/gdi/bitmap.h"
#include "platform/core/gdi/internal.h"
#include "platform/core/user/model.h"

namespace win32::core::user {

namespace {

bool g_open = false;
HWND g_openedBy = nullptr;
HBITMAP g_content = nullptr;  // owned by the clipboard
HDROP g_files = nullptr;      // owned by the clipboard
std::vector<std::uint8_t> g_foreignImage;  // an image file's bytes, not decoded yet

void DropContent() {
    if (g_content) gdi::DestroyBitmap(g_content);
    g_content = nullptr;
    if (g_files) FreeDrop(g_files);
    g_files = nullptr;
    g_foreignImage.clear();
}

// The display-format bitmap of an image file's bytes; null when they hold no image.
HBITMAP DecodeForeignImage(const std::vector<std::uint8_t>& bytes) {
    try {
        auto bitmap = std::make_unique<Bitmap>();
        if (DecodeImage(bytes.data(), bytes.size(), bitmap.get()) != DecodeStatus::Ok) {
            if (!DecodeBmp(bytes.data(), bytes.size(), bitmap.get())) return nullptr;
            bitmap->bitsPerPixel = 32;
            bitmap->palette = {};
        }
        return gdi::AddBitmap(std::move(bitmap));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HBITMAP Content() {
    if (!g_content && !g_foreignImage.empty()) {
        g_content = DecodeForeignImage(g_foreignImage);
        g_foreignImage.clear();
    }
    return g_content && gdi::BitmapOf(g_content) ? g_content : nullptr;
}

void TakeSystemClipboard() {
    Backend* b = GetBackend();
    SystemClipboard system;
    if (!b || !b->ReadSystemClipboard(&system)) return;
    DropContent();
    if (!system.paths.empty()) g_files = MakeDrop(std::move(system.paths));
    else g_foreignImage = std::move(system.image);
}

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
    TakeSystemClipboard();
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
    if (!g_open) return nullptr;
    if (format == CF_HDROP) return g_files;
    return format == CF_BITMAP ? Content() : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format == CF_HDROP) return g_files ? TRUE : FALSE;
    return format == CF_BITMAP && Content() ? TRUE : FALSE;
}

BOOL CloseClipboard() {
    if (!g_open) return FALSE;
    g_open = false;
    g_openedBy = nullptr;
    return TRUE;
}

}  // namespace win32
