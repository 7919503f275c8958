/*
 * Loads a regular file into memory: type and size are checked on the open descriptor, then it is
 * read until that size is reached or the file ends. out changes only on success.
 */
#include "platform/core/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace win32::core {

bool ReadWholeFile(const char* path, std::size_t maxBytes, FileBytes* out) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    // Closes the descriptor on each return below, and also if the allocation throws.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) > maxBytes) return false;
    const auto wanted = static_cast<std::size_t>(st.st_size);
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t n = read(fd, data.get() + got, wanted - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;  // the file shrank while we read it
        got += static_cast<std::size_t>(n);
    }
    out->data = std::move(data);
    // Can be less than was allocated, if the file shrank.
    out->size = got;
    return true;
}

}  // namespace win32::core
