/*
 * Turns a file's mode into attribute flags. GetFileAttributesA reads the mode with stat, so a link
 * reports its target and a dangling link fails.
 */
#include <sys/stat.h>

#include "platform/core/kernel_internal.h"

namespace win32 {

DWORD core::kernel::AttributesOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return S_ISREG(mode) ? FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_DEVICE;
}

DWORD GetFileAttributesA(LPCSTR path) {
    struct stat st;
    if (!path || stat(path, &st) != 0) return INVALID_FILE_ATTRIBUTES;
    return core::kernel::AttributesOfMode(st.st_mode);
}

}  // namespace win32
