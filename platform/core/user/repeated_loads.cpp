/*
 * Answers a repeated load by copying the bitmap the last one gave. The shared state holds a single
 * entry of request, handle and content version: RememberLoad overwrites it, and CopyOfLastLoad
 * uses it only while all three still hold.
 */
#include "platform/core/user/repeated_loads.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/core/gdi/bitmap.h"
#include "platform/core/gdi/internal.h"
#include "platform/core/world.h"

namespace win32::core::user {

HBITMAP CopyOfLastLoad(const LoadRequest& request) {
    const LastLoad& last = S().lastLoad;
    if (!last.bitmap || !(last.request == request)) return nullptr;
    Bitmap* loaded = gdi::BitmapOf(last.bitmap);
    if (!loaded || CurrentVersion(*loaded) != last.version) return nullptr;
    auto copy = std::make_unique<Bitmap>();
    copy->width = loaded->width;
    copy->height = loaded->height;
    copy->bitsPerPixel = loaded->bitsPerPixel;
    copy->dibSection = loaded->dibSection;
    copy->masks = loaded->masks;
    copy->layout = loaded->layout;
    copy->palette = loaded->palette;
    // The storage starts unfilled, so the copy below must cover every pixel.
    copy->pixels.AllocateForOverwrite(loaded->pixels.size());
    std::copy(loaded->pixels.begin(), loaded->pixels.end(), copy->pixels.begin());
    return gdi::AddBitmap(std::move(copy));
}

// A handle without a bitmap clears the entry, so nothing older is matched.
void RememberLoad(const LoadRequest& request, HBITMAP loaded) {
    Bitmap* bitmap = gdi::BitmapOf(loaded);
    S().lastLoad = bitmap ? LastLoad{request, loaded, CurrentVersion(*bitmap)} : LastLoad{};
}

}  // namespace win32::core::user
