// Arbitrary bytes into the detection and the decoders of the other image formats, under the same
// size limit as every load: nothing crashes or reads outside the bytes, and whatever is accepted
// is a consistent display-format image within the limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/codecs/image_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace core = win32::core;
    core::Bitmap b;
    if (core::DecodeImage(data, size, &b) != core::DecodeStatus::Ok) {
        if (b.width != 0 || !b.pixels.empty()) std::abort();  // a failure leaves the bitmap alone
        return 0;
    }
    const bool sized = b.width > 0 && b.height > 0 && b.width <= core::kMaxBitmapSide && b.height <= core::kMaxBitmapSide &&
                       static_cast<std::int64_t>(b.width) * b.height <= core::kMaxBitmapPixels &&
                       b.pixels.size() == static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height);
    const bool colours = std::all_of(b.pixels.begin(), b.pixels.end(), [](std::uint32_t c) { return c <= 0xFFFFFF; });
    if (!sized || !colours || b.bitsPerPixel != 32 || !b.palette.empty()) std::abort();
    return 0;
}
