// Files read for the decoders: a regular file read at offsets, or read whole into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace win32::core {

// A regular file open for reading, closed with the object.
class RegularFile {
public:
    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // Opening never blocks (a fifo without a writer), and anything but a regular file of at most
    // maxBytes is refused.
    bool Open(const char* path, std::size_t maxBytes);
    std::size_t size() const { return size_; }  // as it was when opened
    // count bytes from offset into `into`; *got is less where the file has shrunk since. False on
    // a read error.
    bool Read(std::size_t offset, std::size_t count, std::uint8_t* into, std::size_t* got);

private:
    int fd_ = -1;
    std::size_t size_ = 0;
};

struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

// The whole content of a regular file of at most maxBytes, opened as RegularFile opens it.
bool ReadWholeFile(const char* path, std::size_t maxBytes, FileBytes* out);

}  // namespace win32::core
