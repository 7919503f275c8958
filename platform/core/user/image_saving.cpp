// EncodeImageFile: a bitmap written by the library of another image format, into process heap
// memory for the program to put on disk as it puts a BMP.
#include <cstring>
#include <new>
#include <vector>

#include "platform/core/codecs/image_encoders.h"
#include "platform/core/gdi/internal.h"
#include "platform/win32.h"

namespace win32 {
namespace {

struct Encoder {
    UINT kind;
    bool (*encode)(const core::Bitmap&, std::vector<std::uint8_t>*);
};
constexpr Encoder kEncoders[] = {
    {IMAGE_FILE_PNG, core::EncodePng},
    {IMAGE_FILE_JPEG, core::EncodeJpeg},
    {IMAGE_FILE_WEBP, core::EncodeWebp},
    {IMAGE_FILE_TIFF, core::EncodeTiff},
};

}  // namespace

LPVOID EncodeImageFile(HBITMAP bitmap, UINT kind, DWORD* bytes) {
    const core::Bitmap* b = core::gdi::BitmapOf(bitmap);
    if (!b || !bytes) return nullptr;
    for (const Encoder& e : kEncoders) {
        if (e.kind != kind) continue;
        try {
            std::vector<std::uint8_t> file;
            if (!e.encode(*b, &file) || file.size() > 0xFFFFFFFFu) return nullptr;
            LPVOID block = HeapAlloc(GetProcessHeap(), 0, file.size());
            if (!block) return nullptr;
            std::memcpy(block, file.data(), file.size());
            *bytes = static_cast<DWORD>(file.size());
            return block;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace win32
