/*
 * Maps file calls onto POSIX descriptors kept in the kernel handle table. CreateFileA opens and
 * vets a descriptor, then registers it; reading, writing and flushing look the handle up again and
 * check its access before touching the descriptor. Deleting and moving work on paths alone and
 * never consult the table.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/core/kernel/internal.h"

namespace win32 {

namespace {

using core::kernel::OpenFile;

// Returns -1 for an unknown disposition, since 0 is already the valid answer for OPEN_EXISTING.
int CreationFlags(DWORD creation) {
    switch (creation) {
    case CREATE_NEW: return O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return O_CREAT | O_TRUNC;
    case OPEN_EXISTING: return 0;
    case OPEN_ALWAYS: return O_CREAT;
    default: return -1;
    }
}

// A request with neither right still opens read-only, as POSIX has no mode without access.
int AccessFlags(DWORD access) {
    bool read = (access & GENERIC_READ) != 0;
    bool write = (access & GENERIC_WRITE) != 0;
    if (read && write) return O_RDWR;
    return write ? O_WRONLY : O_RDONLY;
}

OpenFile* FileOf(HANDLE handle) { return core::kernel::Files().Get(handle); }

}  // namespace

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD /*shareMode*/, SECURITY_ATTRIBUTES* /*security*/,
                   DWORD creation, DWORD flags, HANDLE /*templateFile*/) {
    int creationFlags = CreationFlags(creation);
    if (!path || !*path || creationFlags < 0) return INVALID_HANDLE_VALUE;
    // Non-blocking only while opening: a FIFO without a partner would otherwise wait forever.
    const mode_t mode = (flags & FILE_ATTRIBUTE_TEMPORARY) ? 0600 : 0666;
    int fd = ::open(path, AccessFlags(access) | creationFlags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    // The OpenFile takes the descriptor before the checks, so the failure returns below do no
    // closing themselves.
    auto file = std::make_unique<OpenFile>(fd, access);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) return INVALID_HANDLE_VALUE;
    // F_SETFL replaces the status flags as a set, so the current ones are read first and only
    // O_NONBLOCK is dropped.
    int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return INVALID_HANDLE_VALUE;
    std::uintptr_t handle = core::kernel::Files().Add(std::move(file));
    // Add gives 0 when the table has no slot left, but callers of this function test for
    // INVALID_HANDLE_VALUE.
    return handle ? core::ToHandle<HANDLE>(handle) : INVALID_HANDLE_VALUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, DWORD* bytesWritten, LPVOID /*overlapped*/) {
    if (bytesWritten) *bytesWritten = 0;
    OpenFile* file = FileOf(handle);
    if (!file || !file->CanWrite() || (!buffer && bytesToWrite)) return FALSE;
    const char* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    // A short write is resumed: if 6 of 10 bytes go out, the next pass sends 4 from offset 6. An
    // error ends the loop, and the partial count is still reported.
    while (done < bytesToWrite) {
        ssize_t n = ::write(file->fd(), bytes + done, bytesToWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<DWORD>(n);
    }
    if (bytesWritten) *bytesWritten = done;
    return done == bytesToWrite ? TRUE : FALSE;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, DWORD* bytesRead, LPVOID /*overlapped*/) {
    if (bytesRead) *bytesRead = 0;
    OpenFile* file = FileOf(handle);
    if (!file || !file->CanRead() || (!buffer && bytesToRead)) return FALSE;
    char* bytes = static_cast<char*>(buffer);
    DWORD done = 0;
    bool failed = false;
    while (done < bytesToRead) {
        ssize_t n = ::read(file->fd(), bytes + done, bytesToRead - done);
        if (n < 0 && errno == EINTR) continue;
        // End of file also stops the loop but counts as success with a smaller count; only a real
        // error makes the call fail.
        if (n < 0) failed = true;
        if (n <= 0) break;
        done += static_cast<DWORD>(n);
    }
    if (bytesRead) *bytesRead = done;
    return failed ? FALSE : TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
    OpenFile* file = FileOf(handle);
    return file && file->CanWrite() && ::fsync(file->fd()) == 0 ? TRUE : FALSE;
}

BOOL DeleteFileA(LPCSTR path) { return path && ::unlink(path) == 0 ? TRUE : FALSE; }

namespace {

bool Move(LPCSTR existing, LPCSTR replacement, DWORD flags) {
    if (flags & MOVEFILE_REPLACE_EXISTING) return ::rename(existing, replacement) == 0;
    if (::renameat2(AT_FDCWD, existing, AT_FDCWD, replacement, RENAME_NOREPLACE) == 0) return true;
    // Some file systems cannot refuse to replace atomically; look first there.
    struct stat st;
    // errno is tested before lstat can overwrite it. lstat does not follow links, so even a
    // dangling link counts as an existing target.
    if (errno != EINVAL || ::lstat(replacement, &st) == 0) return false;
    return ::rename(existing, replacement) == 0;
}

}  // namespace

BOOL MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags) {
    if (!existing || !replacement || !*existing || !*replacement || !Move(existing, replacement, flags)) return FALSE;
    if (!(flags & MOVEFILE_WRITE_THROUGH)) return TRUE;
    const std::string from = core::kernel::FolderOf(existing), to = core::kernel::FolderOf(replacement);
    // The destination folder is synced first, so the new name is on disk before the old one's
    // removal is forced out. A move within one folder syncs once. A failed sync returns FALSE
    // although the rename has already taken place.
    const bool synced = core::kernel::SyncFolder(to) == 0 && (from == to || core::kernel::SyncFolder(from) == 0);
    return synced ? TRUE : FALSE;
}

}  // namespace win32
