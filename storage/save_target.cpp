#include "storage/save_target.h"

#include <cstring>

using namespace win32;

namespace {

// Temporary files are named the mark and 16 hex digits, in the folder of the file they replace.
constexpr char kTemporaryMark[] = ".lumatrove-";
constexpr std::size_t kTemporaryDigits = 16;
constexpr std::size_t kTemporaryNameBytes = sizeof kTemporaryMark - 1 + kTemporaryDigits;
// Only live saves hold a temporary name, so a clash with one more is never a shortage of names.
constexpr int kMaxNameClashes = 100;

constexpr DWORD kTryExclusive = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;

BOOL LockWhole(HANDLE file) {
    OVERLAPPED whole{};
    return LockFileEx(file, kTryExclusive, 0, 0xFFFFFFFF, 0xFFFFFFFF, &whole);
}

// A name this program gives its temporary files: the mark, then exactly its hex digits.
bool IsTemporaryName(const char* name) {
    if (std::strncmp(name, kTemporaryMark, sizeof kTemporaryMark - 1) != 0) return false;
    const char* digits = name + sizeof kTemporaryMark - 1;
    if (std::strlen(digits) != kTemporaryDigits) return false;
    for (const char* p = digits; *p; ++p)
        if ((*p < '0' || *p > '9') && (*p < 'a' || *p > 'f')) return false;
    return true;
}

// The bytes of finalPath up to and with its last slash: its folder, as a prefix of names in it.
std::size_t FolderBytes(const char* finalPath) {
    const char* slash = std::strrchr(finalPath, '/');
    return slash ? static_cast<std::size_t>(slash - finalPath) + 1 : 0;
}

// Removes the temporary files of earlier saves into the folder that were interrupted: a live save
// holds its lock, a dead one has let it go.
void RemoveLeftovers(const char* finalPath, std::size_t folderBytes) {
    char pattern[1024];
    std::memcpy(pattern, finalPath, folderBytes);
    wsprintfA(pattern + folderBytes, "%s*", kTemporaryMark);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        char leftover[1024];
        if (found.dwFileAttributes != FILE_ATTRIBUTE_ARCHIVE || !IsTemporaryName(found.cFileName) ||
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

// A new temporary file in the folder of finalPath, locked; INVALID_HANDLE_VALUE when the folder
// takes none. One that replaces a file is private until it has that file's permissions.
HANDLE CreateTemporary(SaveTarget& t, std::size_t folderBytes) {
    static DWORD counter = 0;
    const DWORD attributes = t.existed ? FILE_ATTRIBUTE_TEMPORARY : FILE_ATTRIBUTE_ARCHIVE;
    for (int clash = 0; clash < kMaxNameClashes; ++clash) {
        std::memcpy(t.temporary, t.finalPath, folderBytes);
        wsprintfA(t.temporary + folderBytes, "%s%08x%08x", kTemporaryMark, GetCurrentProcessId(), ++counter);
        HANDLE file = CreateFileA(t.temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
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
        CloseHandle(old);
    } else if (t.existed) {
        t.file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
        return t;
    }
    const DWORD n = GetFinalPathNameA(path, t.finalPath, sizeof t.finalPath);
    const std::size_t folderBytes = n > 0 && n < sizeof t.finalPath ? FolderBytes(t.finalPath) : sizeof t.temporary;
    if (folderBytes + kTemporaryNameBytes < sizeof t.temporary) {
        RemoveLeftovers(t.finalPath, folderBytes);
        t.file = CreateTemporary(t, folderBytes);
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
            result = t.existed && ReplaceFileA(t.finalPath, t.temporary, nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr);
            // A file removed meanwhile leaves its name to the new one.
            if (!result && (!t.existed || GetFileAttributesA(t.finalPath) == INVALID_FILE_ATTRIBUTES))
                result = MoveFileExA(t.temporary, t.finalPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        }
        if (!result) DeleteFileA(t.temporary);
        // Closed only now: the lock must last until the temporary file has its final name.
        CloseHandle(t.file);
        return result ? 1 : 0;
    }
    return 0;
}
