// LoadImageA and LoadBitmapA: icon resources are the cursor subsystem's; BMP files are read whole
// from a path or taken from a module's resources, decoded by the platform's bitmap loader and
// registered with the GDI.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "platform/core/bitmap.h"
#include "platform/core/bmp_decoder.h"
#include "platform/core/file_bytes.h"
#include "platform/core/gdi_internal.h"
#include "platform/core/module.h"
#include "platform/core/user_internal.h"
#include "platform/win32.h"

namespace win32 {
namespace {

// Far above the largest file the pixel limit lets through, far below what a stray path (a disk
// image, a log) would make us read into memory.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

HANDLE BitmapFromBytes(const std::uint8_t* data, std::size_t size, int cx, int cy, UINT flags) {
    auto bitmap = std::make_unique<core::Bitmap>();
    if (!core::DecodeBmp(data, size, bitmap.get())) return nullptr;
    // Bitmaps are loaded at their own size; stretching on load is not offered.
    if ((cx != 0 && cx != bitmap->width) || (cy != 0 && cy != bitmap->height)) return nullptr;
    if (flags & LR_CREATEDIBSECTION) {
        bitmap->dibSection = true;
    } else {
        // The display format: 32 bits per pixel; the decoded colours are already exact.
        bitmap->bitsPerPixel = 32;
        bitmap->palette = {};
    }
    return core::gdi::AddBitmap(std::move(bitmap));
}

}  // namespace

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    if (type == IMAGE_ICON && !(flags & LR_LOADFROMFILE)) return core::user::LoadIconResource(instance, name, cx, cy);
    if (type != IMAGE_BITMAP || !name) return nullptr;
    try {
        if (flags & LR_LOADFROMFILE) {
            core::FileBytes file;
            if (IS_INTRESOURCE(name) || !core::ReadWholeFile(name, kMaxFileBytes, &file)) return nullptr;
            return BitmapFromBytes(file.data.get(), file.size, cx, cy, flags);
        }
        const EmbeddedFile* resource = core::module::FindFile(instance, name, IMAGE_BITMAP);
        return resource ? BitmapFromBytes(resource->data, resource->size, cx, cy, flags) : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    return static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

}  // namespace win32
