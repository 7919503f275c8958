// Kernel: files, folders, heap memory and modules.
#pragma once

#include "platform/win32/types.h"

namespace win32 {

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
inline constexpr DWORD MAX_PATH = 260;
struct LARGE_INTEGER {
    std::int64_t QuadPart;
};
struct OVERLAPPED {
    UINT_PTR Internal;
    UINT_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};

// ---------------------------------------------------------------- files and memory: constants
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD LOCKFILE_FAIL_IMMEDIATELY = 0x1;
inline constexpr DWORD LOCKFILE_EXCLUSIVE_LOCK = 0x2;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
// A file made for a while, such as a save's copy before it takes its place: CreateFileA makes it
// readable and writable by its owner alone.
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
inline constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

// ---------------------------------------------------------------- files and memory: calls
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security,
                   DWORD creation, DWORD flags, HANDLE templateFile);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, DWORD* bytesWritten, LPVOID overlapped);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, DWORD* bytesRead, LPVOID overlapped);
BOOL CloseHandle(HANDLE object);
// Forces a file's written bytes to the disk (fsync).
BOOL FlushFileBuffers(HANDLE file);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD moveMethod);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
// Ends the file at the current position. Growing it reserves the disk space, as the platform's
// file systems do, so that a disk without room fails here and not in a later write; a failure
// leaves the length as it was.
BOOL SetEndOfFile(HANDLE file);
// Locks bytes of a file against other handles (advisory here: only other lockers see it). Closing
// the handle ends the lock.
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, OVERLAPPED* overlapped);
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information);
DWORD GetCurrentProcessId();
BOOL DeleteFileA(LPCSTR path);
BOOL MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags);
// Puts replacement in the place of replaced, keeping replaced's permissions, owner where allowed
// and group; no backup is made.
BOOL ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID exclude, LPVOID reserved);
// Our own extension: the path that path names once every link on the way is followed, as opening
// it would follow them. The file need not exist: a link to a name not made yet gives that name.
// The length without NUL, the size the buffer needs when it is too small, or 0.
DWORD GetFinalPathNameA(LPCSTR path, LPSTR buffer, DWORD size);
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
// With either, the call returns once the new name is on disk: the folder is flushed.
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;
inline constexpr DWORD REPLACEFILE_WRITE_THROUGH = 0x1;
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
// FILE_ATTRIBUTE_DEVICE marks anything that is neither a folder nor a regular file.
inline constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x00000040;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
DWORD GetFileAttributesA(LPCSTR path);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);
// The reason of the last failure a call reported this way (LoadImageA of a file).
inline constexpr DWORD ERROR_BAD_FORMAT = 11;       // not an image the platform reads as a bitmap
inline constexpr DWORD ERROR_INVALID_DATA = 13;     // an image file that is damaged
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;    // an image of a kind that is not read
inline constexpr DWORD ERROR_FILE_TOO_LARGE = 223;  // an image larger than a bitmap may be
DWORD GetLastError();
void SetLastError(DWORD error);
HANDLE GetProcessHeap();
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID memory);
HMODULE GetModuleHandleA(LPCSTR name);

// Only the sizes of physical memory are filled in; dwLength must be sizeof the record.
struct MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    unsigned long long ullTotalPhys;
    unsigned long long ullAvailPhys;
    unsigned long long ullTotalPageFile;
    unsigned long long ullAvailPageFile;
    unsigned long long ullTotalVirtual;
    unsigned long long ullAvailVirtual;
    unsigned long long ullAvailExtendedVirtual;
};
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

}  // namespace win32
