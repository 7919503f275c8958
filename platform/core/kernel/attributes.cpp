/*
 * Answers attribute queries by path or by open handle from the host's stat data. Both routes turn
 * the file mode into attributes through AttributesOfMode, so they agree on what a directory, a
 * regular file or anything else is.
 */
#include <sys/stat.h>

#include <cstdint>

#include "platform/core/kernel/internal.h"

namespace win32 {

DWORD core::kernel::AttributesOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return S_ISREG(mode) ? FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_DEVICE;
}

BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
    core::kernel::OpenFile* open = core::kernel::Files().Get(file);
    struct stat st;
    if (!open || !information || ::fstat(open->fd(), &st) != 0) return FALSE;
    *information = BY_HANDLE_FILE_INFORMATION{};
    information->dwFileAttributes = core::kernel::AttributesOfMode(st.st_mode);
    information->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
    // Widened to 64 bits before shifting, then split: 5 GiB gives 1 here and 1073741824 in the low
    // half.
    information->nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size) >> 32);
    information->nFileSizeLow = static_cast<DWORD>(st.st_size);
    information->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
    information->nFileIndexHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_ino) >> 32);
    information->nFileIndexLow = static_cast<DWORD>(st.st_ino);
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
    struct stat st;
    // stat follows symbolic links, so a link reports its target's attributes and a dangling one
    // fails.
    if (!path || stat(path, &st) != 0) return INVALID_FILE_ATTRIBUTES;
    return core::kernel::AttributesOfMode(st.st_mode);
}

}  // namespace win32
