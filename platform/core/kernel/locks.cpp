// Byte-range locks on open files, held by the handle (an open file description lock) until it is
// closed, so that a process that dies lets go of them at once.
#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/core/kernel/internal.h"

namespace win32 {

BOOL LockFileEx(HANDLE handle, DWORD flags, DWORD, DWORD bytesLow, DWORD bytesHigh, OVERLAPPED* overlapped) {
    core::kernel::OpenFile* file = core::kernel::Files().Get(handle);
    if (!file || !overlapped) return FALSE;
    const bool exclusive = (flags & LOCKFILE_EXCLUSIVE_LOCK) != 0;
    if (exclusive ? !file->CanWrite() : !file->CanRead()) return FALSE;
    const std::uint64_t start = std::uint64_t{overlapped->OffsetHigh} << 32 | overlapped->Offset;
    const std::uint64_t length = std::uint64_t{bytesHigh} << 32 | bytesLow;
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    if (length == 0 || start > kLargest) return FALSE;
    struct flock range {};
    range.l_type = exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(start);
    range.l_len = length > kLargest - start ? 0 : static_cast<off_t>(length);  // 0: to every byte beyond
    const int command = (flags & LOCKFILE_FAIL_IMMEDIATELY) ? F_OFD_SETLK : F_OFD_SETLKW;
    for (;;) {
        if (::fcntl(file->fd(), command, &range) == 0) return TRUE;
        if (errno != EINTR) return FALSE;
    }
}

}  // namespace win32
