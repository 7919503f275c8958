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
#include "platform/core/world.h"

namespace win32::core::user {

namespace {

// Works on one shared clipboard record that holds a bitmap, a list of files or the undecoded bytes
// of an outside image. Opening takes in the system's content in place of what was held; the bytes
// become a bitmap when CF_BITMAP is first requested or asked about. Reading, setting and emptying
// need the clipboard open, while asking for a format does not. Setting and emptying also tell the
// back end, if there is one.
Clipboard& Board() { return S().clipboard; }

// The clipboard owns both handles, so one that GetClipboardData gave out earlier must not be used
// after this.
void DropContent() {
    Clipboard& board = Board();
    if (board.content) gdi::DestroyBitmap(board.content);
    board.content = nullptr;
    if (board.files) FreeDrop(board.files);
    board.files = nullptr;
    board.foreignImage.clear();
}

// The display-format bitmap of an image file's bytes; null when they hold no image.
HBITMAP DecodeForeignImage(const std::vector<std::uint8_t>& bytes) {
    try {
        auto bitmap = std::make_unique<Bitmap>();
        if (DecodeImage(bytes.data(), bytes.size(), bitmap.get()) != DecodeStatus::Ok) {
            // The BMP decoder is tried only when DecodeImage did not succeed. Its result is then
            // marked as 32 bits without a palette, whatever depth the file had.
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
    Clipboard& board = Board();
    if (!board.content && !board.foreignImage.empty()) {
        board.content = DecodeForeignImage(board.foreignImage);
        // The bytes go even when decoding failed, so a bad image is tried only once.
        board.foreignImage.clear();
    }
    return board.content && gdi::BitmapOf(board.content) ? board.content : nullptr;
}

void TakeSystemClipboard() {
    Backend* b = GetBackend();
    SystemClipboard system;
    // When the back end has nothing to hand over, the content already held stays.
    if (!b || !b->ReadSystemClipboard(&system)) return;
    DropContent();
    // Files win over an image when the system offers both.
    if (!system.paths.empty()) Board().files = MakeDrop(std::move(system.paths));
    else Board().foreignImage = std::move(system.image);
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
    // A second open by the same owner succeeds without reading the system clipboard again, so the
    // content does not change under it.
    if (board.open) return board.openedBy == owner ? TRUE : FALSE;
    board.open = true;
    board.openedBy = owner;
    TakeSystemClipboard();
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
    // The copy is made and registered before the old content is dropped, so a failure to register
    // it leaves the clipboard as it was, and data may even be the bitmap the clipboard holds now.
    auto copy = std::make_unique<Bitmap>(*source);
    copy->selectedCount = 0;
    HBITMAP kept = gdi::AddBitmap(std::move(copy));
    if (!kept) return nullptr;
    DropContent();
    Board().content = kept;
    if (Backend* b = GetBackend()) b->ClipboardChanged(gdi::BitmapOf(kept));
    // The caller gets its own handle back; the clipboard keeps only the copy.
    return data;
}

HANDLE GetClipboardData(UINT format) {
    if (!Board().open) return nullptr;
    if (format == CF_HDROP) return Board().files;
    return format == CF_BITMAP ? Content() : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format == CF_HDROP) return Board().files ? TRUE : FALSE;
    // Decodes a waiting image, so the answer is TRUE only when GetClipboardData could deliver it.
    return format == CF_BITMAP && Content() ? TRUE : FALSE;
}

BOOL CloseClipboard() {
    Clipboard& board = Board();
    if (!board.open) return FALSE;
    board.open = false;
    board.openedBy = nullptr;
    return TRUE;
}

}  // namespace win32
