// Which kind of image file a file's first bytes announce, whatever its name says.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32::core {

enum class ImageKind { Unknown, Bmp, Png, Jpeg, Webp, Tiff, Gif, Heif, Unsupported };

// Enough of a file's head for every signature.
inline constexpr std::size_t kImageSignatureBytes = 16;

ImageKind DetectImageKind(const std::uint8_t* head, std::size_t size);

}  // namespace win32::core
