// LoadImageA and LoadBitmapA: icon resources are the cursor subsystem's; BMP files are streamed
// from a path or taken from a module's resources, decoded by the platform's bitmap loader and
// registered with the GDI.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "platform/core/gdi/bitmap.h"
#include "platform/core/codecs/bmp_decoder.h"
#include "platform/core/kernel/file_bytes.h"
#include "platform/core/gdi/internal.h"
#include "platform/core/module.h"
#include "platform/core/user/internal.h"
#include "platform/core/world.h"
#include "platform/win32.h"

namespace win32 {
namespace {

// Far above the largest file the pixel limit lets through, far below what a stray path (a disk
// image, a log) would make us read into memory.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

// A file read a band at a time through one buffer that every load reuses (the core runs on one
// thread; the buffer is the user state's); only a longer read, a compressed stream, gets memory of
// its own.
class FileSource final : public core::BmpSource {
public:
    explicit FileSource(core::RegularFile& file) : file_(file) {}
    std::size_t Size() const override { return file_.size(); }
    const std::uint8_t* Read(std::size_t offset, std::size_t count) override {
        std::unique_ptr<core::user::ReadBand>& band = core::user::S().readBand;
        if (!band) band = std::make_unique_for_overwrite<core::user::ReadBand>();
        std::uint8_t* into = band->bytes;
        if (count > sizeof band->bytes) {
            whole_ = std::make_unique_for_overwrite<std::uint8_t[]>(count);
            into = whole_.get();
        }
        std::size_t got = 0;
        return file_.Read(offset, count, into, &got) && got == count ? into : nullptr;
    }

private:
    core::RegularFile& file_;
    std::unique_ptr<std::uint8_t[]> whole_;
};

bool DecodeBmpFile(const char* path, core::Bitmap* out) {
    core::RegularFile file;
    if (!file.Open(path, kMaxFileBytes)) return false;
    FileSource source(file);
    return core::DecodeBmp(source, out);
}

// The decoded bitmap as the flags ask for it.
HANDLE AddLoadedBitmap(std::unique_ptr<core::Bitmap> bitmap, int cx, int cy, UINT flags) {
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
        auto bitmap = std::make_unique<core::Bitmap>();
        if (flags & LR_LOADFROMFILE) {
            if (IS_INTRESOURCE(name) || !DecodeBmpFile(name, bitmap.get())) return nullptr;
        } else {
            const EmbeddedFile* resource = core::module::FindFile(instance, name, IMAGE_BITMAP);
            if (!resource || !core::DecodeBmp(resource->data, resource->size, bitmap.get())) return nullptr;
        }
        return AddLoadedBitmap(std::move(bitmap), cx, cy, flags);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    return static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

}  // namespace win32
