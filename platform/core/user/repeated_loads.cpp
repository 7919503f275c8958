#include "platform/core/user/repeated_loads.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/core/gdi/bitmap.h"
#include "platform/core/gdi/internal.h"

namespace win32::core::user {
namespace {

struct LastLoad {
    LoadRequest request;
    HBITMAP bitmap = nullptr;  // a stale handle finds no bitmap
    std::uint64_t version = 0;
};

LastLoad g_last;

}  // namespace

HBITMAP CopyOfLastLoad(const LoadRequest& request) {
    if (!g_last.bitmap || !(g_last.request == request)) return nullptr;
    Bitmap* loaded = gdi::BitmapOf(g_last.bitmap);
    if (!loaded || CurrentVersion(*loaded) != g_last.version) return nullptr;
    auto copy = std::make_unique<Bitmap>();
    copy->width = loaded->width;
    copy->height = loaded->height;
    copy->bitsPerPixel = loaded->bitsPerPixel;
    copy->dibSection = loaded->dibSection;
    copy->masks = loaded->masks;
    copy->layout = loaded->layout;
    copy->palette = loaded->palette;
    copy->pixels.AllocateForOverwrite(loaded->pixels.size());
    std::copy(loaded->pixels.begin(), loaded->pixels.end(), copy->pixels.begin());
    return gdi::AddBitmap(std::move(copy));
}

void RememberLoad(const LoadRequest& request, HBITMAP loaded) {
    Bitmap* bitmap = gdi::BitmapOf(loaded);
    g_last = bitmap ? LastLoad{request, loaded, CurrentVersion(*bitmap)} : LastLoad{};
}

void ResetRepeatedLoads() { g_last = {}; }

}  // namespace win32::core::user
