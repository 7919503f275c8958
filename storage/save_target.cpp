#include "storage/save_target.h"

#include <cstring>

using namespace win32;

namespace {

constexpr char kTemporaryMark[] = ".saving-";
// Room for the mark and two 32-bit numbers.
constexpr std::size_t kTemporarySuffixBytes = sizeof kTemporaryMark + 2 * 10 + 1;
// Only live saves hold a temporary name, so a clash with one more is never a shortage of names.
constexpr int kMaxNameClashes = 100;

constexpr DWORD kTryExclusive = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;

BOOL LockWhole(HANDLE file) {
    OVERLAPPED whole{};
    return LockFileEx(file, kTryExclusive, 0, 0xFFFFFFFF, 0xFFFFFFFF, &whole);
}

// A name this program gives its temporary files of base: base, the mark, then digits and dashes.
bool IsTemporaryOf(const char* name, const char* base) {
    std::size_t length = std::strlen(base);
    if (std::strncmp(name, base, length) != 0 || std::strncmp(name + length, kTemporaryMark, sizeof kTemporaryMark - 1) != 0)
        return false;
    const char* suffix = name + length + sizeof kTemporaryMark - 1;
    if (*suffix == '\0') return false;
    for (const char* p = suffix; *p; ++p)
        if ((*p < '0' || *p > '9') && *p != '-') return false;
    return true;
}

// Removes the temporary files of earlier saves of finalPath that were interrupted: a live save
// holds its lock, a dead one has let it go.
void RemoveLeftovers(const char* finalPath) {
    char pattern[1024];
    wsprintfA(pattern, "%s%s*", finalPath, kTemporaryMark);
    const char* slash = std::strrchr(finalPath, '/');
    const std::size_t folderBytes = slash ? static_cast<std::size_t>(slash - finalPath) + 1 : 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        char leftover[1024];
        if (found.dwFileAttributes != FILE_ATTRIBUTE_ARCHIVE || !IsTemporaryOf(found.cFileName, finalPath + folderBytes) ||
            folderBytes + std::strlen(found.cFileName) >= sizeof leftover)
            continue;
        std::memcpy(leftover, finalPath, folderBytes);
        std::strcpy(leftover + folderBytes, found.cFileName);
        HANDLE file = CreateFileA(leftover, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_ARCHIVE, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        if (LockWhole(file)) DeleteFileA(leftover);
        CloseHandle(file);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// A new temporary file beside finalPath, locked; INVALID_HANDLE_VALUE when the folder takes none.
HANDLE CreateTemporary(SaveTarget& t) {
    static DWORD counter = 0;
    for (int clash = 0; clash < kMaxNameClashes; ++clash) {
        wsprintfA(t.temporary, "%s%s%u-%u", t.finalPath, kTemporaryMark, GetCurrentProcessId(), ++counter);
        HANDLE file = CreateFileA(t.temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetFileAttributesA(t.temporary) == INVALID_FILE_ATTRIBUTES) return INVALID_HANDLE_VALUE;
            continue;
        }
        // Until the lock is held another save may take the new file for a leftover and remove it.
        BY_HANDLE_FILE_INFORMATION information;
        if (LockWhole(file) && GetFileInformationByHandle(file, &information) && information.nNumberOfLinks > 0)
            return file;
        CloseHandle(file);
    }
    return INVALID_HANDLE_VALUE;
}

// Grows the file to bytes, if it is shorter, before its content is overwritten from the start.
bool ReserveInPlace(HANDLE file, DWORD bytes) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) return false;
    if (size.QuadPart < bytes && (!SetFilePointerEx(file, LARGE_INTEGER{bytes}, nullptr, FILE_BEGIN) || !SetEndOfFile(file)))
        return false;
    return SetFilePointerEx(file, LARGE_INTEGER{0}, nullptr, FILE_BEGIN) != FALSE;
}

}  // namespace

SaveTarget BeginSave(const char* path, DWORD bytes) {
    SaveTarget t;
    t.path = path;
    DWORD attributes = GetFileAttributesA(path);
    t.existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (attributes == FILE_ATTRIBUTE_ARCHIVE) {
        // The old file must be writable, as it must for the platform's save; opening it truncates nothing.
        HANDLE old = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_ARCHIVE, nullptr);
        if (old == INVALID_HANDLE_VALUE) return t;
        DWORD n = GetFinalPathNameByHandleA(old, t.finalPath, sizeof t.finalPath, 0);
        CloseHandle(old);
        if (n == 0 || n >= sizeof t.finalPath) t.finalPath[0] = '\0';
    } else if (t.existed) {
        t.file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
        return t;
    } else if (std::strlen(path) < sizeof t.finalPath) {
        std::strcpy(t.finalPath, path);
    }
    if (t.finalPath[0] != '\0' && std::strlen(t.finalPath) + kTemporarySuffixBytes < sizeof t.temporary) {
        RemoveLeftovers(t.finalPath);
        t.file = CreateTemporary(t);
        if (t.file != INVALID_HANDLE_VALUE) {
            t.way = SaveTarget::Way::Replacing;
            return t;
        }
    }
    t.file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (t.file == INVALID_HANDLE_VALUE) return t;
    t.way = SaveTarget::Way::InPlace;
    if (!ReserveInPlace(t.file, bytes)) {
        CloseHandle(t.file);
        t.file = INVALID_HANDLE_VALUE;
        if (!t.existed) DeleteFileA(path);
    }
    return t;
}

INT EndSave(SaveTarget& t, INT written) {
    INT result = written ? 1 : 0;
    switch (t.way) {
    case SaveTarget::Way::AsIs:
        if (!CloseHandle(t.file)) result = 0;
        return result;
    case SaveTarget::Way::InPlace:
        // Cut to the new length only once every byte is on disk.
        if (result && (!FlushFileBuffers(t.file) || !SetEndOfFile(t.file))) result = 0;
        if (!CloseHandle(t.file)) result = 0;
        if (!result && !t.existed) DeleteFileA(t.path);
        return result;
    case SaveTarget::Way::Replacing:
        if (result && !FlushFileBuffers(t.file)) result = 0;
        if (result) {
            result = t.existed ? ReplaceFileA(t.finalPath, t.temporary, nullptr, 0, nullptr, nullptr)
                               : MoveFileExA(t.temporary, t.finalPath, MOVEFILE_REPLACE_EXISTING);
        }
        if (!result) DeleteFileA(t.temporary);
        // Closed only now: the lock must last until the temporary file has its final name.
        CloseHandle(t.file);
        return result ? 1 : 0;
    }
    return 0;
}
