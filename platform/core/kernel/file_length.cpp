// The position and length of open files; a file grows with its disk space reserved.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/kernel/internal.h"

namespace win32 {

namespace {

core::kernel::OpenFile* FileOf(HANDLE handle) { return core::kernel::Files().Get(handle); }

}  // namespace

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD moveMethod) {
    core::kernel::OpenFile* file = FileOf(handle);
    if (!file || moveMethod > FILE_END) return FALSE;
    const int whence = moveMethod == FILE_BEGIN ? SEEK_SET : moveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    off_t at = ::lseek(file->fd(), static_cast<off_t>(distance.QuadPart), whence);
    if (at < 0) return FALSE;
    if (newPosition) newPosition->QuadPart = at;
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
    core::kernel::OpenFile* file = FileOf(handle);
    struct stat st;
    if (!file || !size || ::fstat(file->fd(), &st) != 0) return FALSE;
    size->QuadPart = st.st_size;
    return TRUE;
}

BOOL SetEndOfFile(HANDLE handle) {
    core::kernel::OpenFile* file = FileOf(handle);
    if (!file || !file->CanWrite()) return FALSE;
    const int fd = file->fd();
    struct stat st;
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
    if (end <= st.st_size) return ::ftruncate(fd, end) == 0 ? TRUE : FALSE;
    // Only bytes past the old end are allocated, so the file's content is never touched; a disk
    // without room may have given part of them, which goes back.
    const bool reserved = ::posix_fallocate(fd, st.st_size, end - st.st_size) == 0;
    if (!reserved && ::ftruncate(fd, st.st_size) != 0) return FALSE;
    return reserved ? TRUE : FALSE;
}

}  // namespace win32
