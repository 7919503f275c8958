// Arbitrary bytes into the platform's bitmap loader: it never crashes, asks only for bytes inside
// the file and reads only the bytes it asked for, and whatever it accepts is a consistent image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/core/codecs/bmp_decoder.h"

using namespace win32;

namespace {

// Hands every read over in a buffer of exactly its size, as a file read a band at a time would.
class ExactReads final : public core::BmpSource {
public:
    ExactReads(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Size() const override { return size_; }
    const std::uint8_t* Read(std::size_t offset, std::size_t count) override {
        if (offset > size_ || count > size_ - offset) std::abort();
        last_ = std::make_unique<std::uint8_t[]>(count);
        std::copy_n(data_ + offset, count, last_.get());
        return last_.get();
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::unique_ptr<std::uint8_t[]> last_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace core = win32::core;
    ExactReads source(data, size);
    core::Bitmap b;
    if (!core::DecodeBmp(source, &b)) return 0;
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
