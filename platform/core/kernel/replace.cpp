// Replacing a file by a finished copy, and the real path behind an open file.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/core/kernel/internal.h"

namespace win32 {

DWORD GetFinalPathNameByHandleA(HANDLE file, LPSTR buffer, DWORD size, DWORD) {
    core::kernel::OpenFile* open = core::kernel::Files().Get(file);
    if (!open || !buffer) return 0;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", open->fd());
    char resolved[PATH_MAX];
    ssize_t n = ::readlink(link, resolved, sizeof resolved - 1);
    if (n <= 0) return 0;
    // As the platform: the length without NUL when it fits, else the size the buffer needs.
    if (static_cast<DWORD>(n) >= size) return static_cast<DWORD>(n) + 1;
    std::memcpy(buffer, resolved, static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// The replacement takes the replaced file's permissions and, where allowed, its owner, then its name.
BOOL ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD, LPVOID, LPVOID) {
    if (!replaced || !replacement || backup) return FALSE;
    struct stat st;
    if (::stat(replaced, &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
    if (::chmod(replacement, st.st_mode & 07777) != 0) return FALSE;
    if (::chown(replacement, st.st_uid, st.st_gid) != 0 && ::geteuid() == 0) return FALSE;
    return ::rename(replacement, replaced) == 0 ? TRUE : FALSE;
}

}  // namespace win32
