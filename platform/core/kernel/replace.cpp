// Replacing a file by a finished copy: the real path it goes to, the replacement taking the old
// file's place, and the flush of the folder that makes the new name last.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/kernel/internal.h"

namespace win32 {

namespace core::kernel {

namespace {
// Links followed on the way, as the kernel follows them.
constexpr int kMaxLinks = 40;
}  // namespace

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FinalPath(const std::string& path) {
    std::string real = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st;
        if (::lstat(real.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return real;
        std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
        ssize_t n = ::readlink(real.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return real;
        target.resize(static_cast<std::size_t>(n));
        if (target[0] == '/' || real.find('/') == std::string::npos)
            real = target;
        else
            real = FolderOf(real) + "/" + target;
    }
    return real;
}

int SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // Some file systems cannot flush a folder and say so; their entries are as durable as they get.
    int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

}  // namespace core::kernel

DWORD GetFinalPathNameA(LPCSTR path, LPSTR buffer, DWORD size) {
    if (!path || !*path || (!buffer && size)) return 0;
    const std::string real = core::kernel::FinalPath(path);
    // As the platform: the length without NUL when it fits, else the size the buffer needs.
    if (real.size() >= size) return static_cast<DWORD>(real.size()) + 1;
    std::memcpy(buffer, real.c_str(), real.size() + 1);
    return static_cast<DWORD>(real.size());
}

// The replacement takes the replaced file's owner where allowed, else at least its group, then
// its permissions (which a change of owner may have cut), and only then its name.
BOOL ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID, LPVOID) {
    if (!replaced || !replacement || backup) return FALSE;
    struct stat st;
    if (::stat(replaced, &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
    if (::chown(replacement, st.st_uid, st.st_gid) != 0 && ::chown(replacement, static_cast<uid_t>(-1), st.st_gid) != 0 &&
        ::geteuid() == 0)
        return FALSE;
    if (::chmod(replacement, st.st_mode & 07777) != 0) return FALSE;
    if (::rename(replacement, replaced) != 0) return FALSE;
    return !(flags & REPLACEFILE_WRITE_THROUGH) || core::kernel::SyncFolder(core::kernel::FolderOf(replaced)) == 0 ? TRUE
                                                                                                                 : FALSE;
}

}  // namespace win32
