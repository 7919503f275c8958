/*
 * Looks up the orientation tag in the first directory of an Exif segment's TIFF data, reading
 * numbers in the byte order the data declares. A missing, malformed or out-of-range value gives 1,
 * which means upright.
 */
#include "platform/core/codecs/exif_orientation.h"

#include <cstring>

namespace win32::core {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntryBytes = 12;

}  // namespace

int ExifOrientation(const std::uint8_t* segment, std::size_t size) {
    // Six bytes of signature plus the eight-byte TIFF header; this also keeps n - 2 below from
    // wrapping.
    if (size < 6 + 8 || std::memcmp(segment, "Exif\0\0", 6) != 0) return 1;
    const std::uint8_t* tiff = segment + 6;
    const std::size_t n = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    auto u16 = [&](std::size_t at) -> std::uint32_t { return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1]; };
    auto u32 = [&](std::size_t at) -> std::uint32_t { return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2); };
    const std::size_t ifd = u32(4);
    if (ifd > n - 2) return 1;
    const std::size_t entries = u16(ifd);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = ifd + 2 + i * kEntryBytes;
        // A directory cut short ends the search instead of reading past the segment.
        if (at + kEntryBytes > n) break;
        if (u16(at) != kOrientationTag) continue;
        // A short value fills the first two bytes of the entry's four-byte value field in either
        // byte order.
        const std::uint32_t value = u16(at + 8);
        return u16(at + 2) == kShortType && value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

}  // namespace win32::core
