// Arbitrary bytes into the platform's bitmap loader: it never crashes or reads outside the input,
// and whatever it accepts is a consistent image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/bmp_decoder.h"

using namespace win32;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace core = win32::core;
    core::Bitmap b;
    if (!core::DecodeBmp(data, size, &b)) return 0;
    const bool sized = b.width > 0 && b.height > 0 && b.width <= core::kMaxBitmapSide &&
                       b.height <= core::kMaxBitmapSide &&
                       b.pixels.size() == static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height);
    const bool paletted = b.bitsPerPixel <= 8;
    const bool palette = paletted ? !b.palette.empty() && b.palette.size() <= (std::size_t{1} << b.bitsPerPixel)
                                  : b.palette.empty();
    const bool colours = std::all_of(b.pixels.begin(), b.pixels.end(), [](std::uint32_t c) { return c <= 0xFFFFFF; });
    if (!sized || !palette || !colours || b.dibSection) std::abort();
    return 0;
}
