// LoadImageA and LoadBitmapA: icon resources are the cursor subsystem's; BMP files are streamed
// from a path or taken from a module's resources, decoded by the platform's bitmap loader and
// registered with the GDI. A file whose first bytes name another image format is read whole and
// decoded by that format's library into the same display-format bitmap.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/core/gdi/bitmap.h"
#include "platform/core/codecs/bmp_decoder.h"
#include "platform/core/codecs/image_decoders.h"
#include "platform/core/codecs/image_kinds.h"
#include "platform/core/kernel/file_bytes.h"
#include "platform/core/gdi/internal.h"
#include "platform/core/module.h"
#include "platform/core/user/internal.h"
#include "platform/core/user/repeated_loads.h"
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

constexpr std::size_t kKeptFileBytes = std::size_t{64} << 20;

constexpr DWORD kDecodeErrors[] = {0, ERROR_FILE_TOO_LARGE, ERROR_INVALID_DATA, ERROR_NOT_SUPPORTED};

// 0, or the reason the file gives no bitmap. A BMP, and a file of no kind we know, are the BMP
// loader's, whose every failure is ERROR_BAD_FORMAT.
DWORD DecodeFile(core::RegularFile& file, core::Bitmap* out) {
    std::uint8_t head[core::kImageSignatureBytes];
    std::size_t got = 0;
    if (!file.Read(0, std::min(sizeof head, file.size()), head, &got)) return ERROR_BAD_FORMAT;
    const core::ImageKind kind = core::DetectImageKind(head, got);
    if (kind == core::ImageKind::Bmp || kind == core::ImageKind::Unknown) {
        FileSource source(file);
        return core::DecodeBmp(source, out) ? 0 : ERROR_BAD_FORMAT;
    }
    if (kind == core::ImageKind::Unsupported) return ERROR_NOT_SUPPORTED;
    // A photo's bytes go through one buffer that every load reuses (the user state's), so its
    // pages are not made and zeroed again for each file; a larger file gets memory of its own.
    std::vector<std::uint8_t> own;
    std::vector<std::uint8_t>& bytes = file.size() <= kKeptFileBytes ? core::user::S().imageFileBytes : own;
    if (bytes.size() < file.size()) bytes.resize(file.size());
    if (!file.Read(0, file.size(), bytes.data(), &got) || got != file.size()) return ERROR_INVALID_DATA;
    return kDecodeErrors[static_cast<int>(core::DecodeImage(bytes.data(), got, out))];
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

HANDLE LoadImageFile(const char* path, int cx, int cy, UINT flags) {
    core::RegularFile file;
    if (!file.Open(path, kMaxFileBytes)) return nullptr;
    const core::user::LoadRequest request{file.identity(), cx, cy, flags};
    if (HBITMAP copy = core::user::CopyOfLastLoad(request)) return copy;
    auto bitmap = std::make_unique<core::Bitmap>();
    if (DWORD error = DecodeFile(file, bitmap.get())) {
        SetLastError(error);
        return nullptr;
    }
    HANDLE loaded = AddLoadedBitmap(std::move(bitmap), cx, cy, flags);
    core::user::RememberLoad(request, static_cast<HBITMAP>(loaded));
    return loaded;
}

}  // namespace

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    if (type == IMAGE_ICON && !(flags & LR_LOADFROMFILE)) return core::user::LoadIconResource(instance, name, cx, cy);
    if (type != IMAGE_BITMAP || !name) return nullptr;
    SetLastError(ERROR_BAD_FORMAT);  // the reason of every failure that names none of its own
    try {
        if (flags & LR_LOADFROMFILE) return IS_INTRESOURCE(name) ? nullptr : LoadImageFile(name, cx, cy, flags);
        auto bitmap = std::make_unique<core::Bitmap>();
        const EmbeddedFile* resource = core::module::FindFile(instance, name, IMAGE_BITMAP);
        if (!resource || !core::DecodeBmp(resource->data, resource->size, bitmap.get())) return nullptr;
        return AddLoadedBitmap(std::move(bitmap), cx, cy, flags);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    return static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

}  // namespace win32
