// Files read for the decoders: a regular file read at offsets, or read whole into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace win32::core {

// What tells one state of a file from another: the same file (device and inode), unchanged
// since (modification time and size).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t size = 0;
    bool operator==(const FileIdentity&) const = default;
};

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
    const FileIdentity& identity() const { return identity_; }  // as it was when opened
    // count bytes from offset into `into`; *got is less where the file has shrunk since. False on
    // a read error.
    bool Read(std::size_t offset, std::size_t count, std::uint8_t* into, std::size_t* got);

private:
    int fd_ = -1;
    std::size_t size_ = 0;
    FileIdentity identity_;
};

struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

// The whole content of a regular file of at most maxBytes, opened as RegularFile opens it.
bool ReadWholeFile(const char* path, std::size_t maxBytes, FileBytes* out);

}  // namespace win32::core
