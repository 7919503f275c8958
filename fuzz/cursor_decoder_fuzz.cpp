// Arbitrary bytes into the platform's icon and cursor loader: it never crashes or reads outside
// the input, and whatever it accepts is a consistent picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/codecs/icon_decoder.h"

namespace {

bool Consistent(const win32::core::IconImage& i) {
    return i.width > 0 && i.height > 0 && i.width <= 256 && i.height <= 256 && i.hotX >= 0 && i.hotX < i.width &&
           i.hotY >= 0 && i.hotY < i.height && i.argb.size() == static_cast<std::size_t>(i.width) * i.height;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace core = win32::core;
    std::vector<core::IconImage> images;
    if (core::DecodeIconFile(data, size, &images))
        for (const core::IconImage& i : images)
            if (!Consistent(i)) std::abort();
    core::CursorAnimation cursor;
    if (core::DecodeCursorFile(data, size, &cursor)) {
        if (cursor.frames.empty() || cursor.steps.empty()) std::abort();
        for (const core::IconImage& i : cursor.frames)
            if (!Consistent(i)) std::abort();
        for (const core::CursorAnimation::Step& s : cursor.steps)
            if (s.frame < 0 || static_cast<std::size_t>(s.frame) >= cursor.frames.size() || s.jiffies < 0) std::abort();
    }
    return 0;
}
