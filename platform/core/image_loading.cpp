// LoadImageA and LoadBitmapA for bitmaps: BMP files streamed from a path or taken from a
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

// A regular file read a band at a time through one buffer that every load reuses (the core runs
// on one thread); only a longer read, a compressed stream, gets memory of its own.
class FileSource final : public core::BmpSource {
public:
    FileSource(int fd, std::size_t size) : fd_(fd), size_(size) {}
    std::size_t Size() const override { return size_; }
    const std::uint8_t* Read(std::size_t offset, std::size_t count) override {
        alignas(64) static std::uint8_t band[core::kBmpBandBytes];
        std::uint8_t* into = band;
        if (count > sizeof band) {
            whole_ = std::make_unique_for_overwrite<std::uint8_t[]>(count);
            into = whole_.get();
        }
        for (std::size_t got = 0; got < count;) {
            const ssize_t n = pread(fd_, into + got, count - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return nullptr;  // a read error, or the file shrank since it was measured
            got += static_cast<std::size_t>(n);
        }
        return into;
    }

private:
    int fd_;
    std::size_t size_;
    std::unique_ptr<std::uint8_t[]> whole_;
};

// Opening never blocks (a fifo without a writer) and anything but a regular file is refused.
bool DecodeBmpFile(const char* path, core::Bitmap* out) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) return false;
    FileSource source(fd, static_cast<std::size_t>(st.st_size));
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
