/*
 * Opens a regular file, records its size and identity at that moment, and reads it by offset.
 * ReadWholeFile sizes its buffer from that record and fills it in one Read, so a successful Open
 * must come first.
 */
#include "platform/core/kernel/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace win32::core {

RegularFile::~RegularFile() {
    if (fd_ >= 0) close(fd_);
}

bool RegularFile::Open(const char* path, std::size_t maxBytes) {
    fd_ = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) return false;
    struct stat st;
    // Checked on the open descriptor, so the answer concerns the very file that will be read. The
    // destructor closes it after a refusal.
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) > maxBytes) return false;
    size_ = static_cast<std::size_t>(st.st_size);
    identity_ = {st.st_dev, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, static_cast<std::uint64_t>(st.st_size)};
    return true;
}

bool RegularFile::Read(std::size_t offset, std::size_t count, std::uint8_t* into, std::size_t* got) {
    *got = 0;
    // pread may deliver less than asked, so each pass continues after the bytes already received.
    while (*got < count) {
        const ssize_t n = pread(fd_, into + *got, count - *got, static_cast<off_t>(offset + *got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        *got += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadWholeFile(const char* path, std::size_t maxBytes, FileBytes* out) {
    RegularFile file;
    if (!file.Open(path, maxBytes)) return false;
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(file.size());
    std::size_t got = 0;
    if (!file.Read(0, file.size(), data.get(), &got)) return false;
    out->data = std::move(data);
    // The count actually read, which is below the buffer's length if the file shrank.
    out->size = got;
    return true;
}

}  // namespace win32::core
