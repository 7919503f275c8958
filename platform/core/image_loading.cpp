// LoadImageA and LoadBitmapA for bitmaps: BMP files read whole from a path or taken from a
// module's resources, decoded by the platform's bitmap loader and registered with the GDI.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "platform/core/bitmap.h"
#include "platform/core/bmp_decoder.h"
#include "platform/core/gdi_internal.h"
#include "platform/core/module.h"
#include "platform/win32.h"

namespace win32 {
namespace {

// Far above the largest file the pixel limit lets through, far below what a stray path (a disk
// image, a log) would make us read into memory.
constexpr off_t kMaxFileBytes = off_t{1} << 30;

struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

// The whole content of a regular file. Opening never blocks (a fifo without a writer) and
// anything but a regular file is refused.
bool ReadWholeFile(const char* path, FileBytes* out) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) return false;
    const auto wanted = static_cast<std::size_t>(st.st_size);
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t n = read(fd, data.get() + got, wanted - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;  // the file shrank while we read it
        got += static_cast<std::size_t>(n);
    }
    out->data = std::move(data);
    out->size = got;
    return true;
}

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
    if (type != IMAGE_BITMAP || !name) return nullptr;
    try {
        if (flags & LR_LOADFROMFILE) {
            FileBytes file;
            if (IS_INTRESOURCE(name) || !ReadWholeFile(name, &file)) return nullptr;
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
