// The platform's bitmap loader: Windows and OS/2 BMP files into the core's pixel store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/gdi/bitmap.h"

namespace win32::core {

// The most bytes of uncompressed rows the decoder asks a source for at once.
inline constexpr std::size_t kBmpBandBytes = std::size_t{1} << 20;

// Where the decoder reads a file's bytes from: memory, or a file read a band of rows at a time.
class BmpSource {
public:
    virtual std::size_t Size() const = 0;
    // The count bytes at offset, which lie inside the file; valid until the next call. Null when
    // they cannot be read.
    virtual const std::uint8_t* Read(std::size_t offset, std::size_t count) = 0;

protected:
    ~BmpSource() = default;
};

// Decodes a whole BMP file (file header included). On success *out holds the image at the file's
// own depth, top row first, with dibSection false; on any failure (memory short included) it
// returns false and leaves *out as it was. Never asks for bytes outside the file, and allocates
// the pixel store only once the file is known to hold every row.
bool DecodeBmp(BmpSource& source, Bitmap* out);
bool DecodeBmp(const std::uint8_t* data, std::size_t size, Bitmap* out);

}  // namespace win32::core
