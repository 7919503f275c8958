// The orientation tag of an EXIF block, which phones write instead of turning the pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32::core {

// The orientation (1 to 8) an APP1 segment's "Exif" block gives, or 1 when it gives none.
int ExifOrientation(const std::uint8_t* segment, std::size_t size);

}  // namespace win32::core
