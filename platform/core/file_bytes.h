// Whole files read into memory for the decoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace win32::core {

struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

// The whole content of a regular file of at most maxBytes. Opening never blocks (a fifo without
// a writer) and anything but a regular file is refused.
bool ReadWholeFile(const char* path, std::size_t maxBytes, FileBytes* out);

}  // namespace win32::core
