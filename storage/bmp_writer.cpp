#include <algorithm>
#include <cstring>

#include "storage/bitmap_files.h"

using namespace win32;

namespace {

// Rows go to the file a band at a time, through one buffer that every save reuses.
constexpr DWORD kBandBytes = DWORD{1} << 20;

// Writes the header and rows to an open file; 1 when every byte was written.
INT WriteBitmapFile(HANDLE file, HDC surface, HBITMAP bitmap, const BITMAP& record) {
    DWORD rowLength = (static_cast<DWORD>(record.bmWidthBytes) + 3) & ~DWORD{3};
    DWORD imageSize = static_cast<DWORD>(record.bmHeight) * rowLength;

    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42;
    fileHeader.bfSize = imageSize + 54;
    fileHeader.bfOffBits = 54;
    BITMAPINFOHEADER infoHeader{};
    infoHeader.biSize = 40;
    infoHeader.biWidth = record.bmWidth;
    infoHeader.biHeight = record.bmHeight;
    infoHeader.biPlanes = 1;
    infoHeader.biBitCount = record.bmBitsPixel;
    infoHeader.biCompression = BI_RGB;
    infoHeader.biSizeImage = imageSize;

    DWORD written = 0;
    if (!WriteFile(file, &fileHeader, 14, &written, nullptr) || written != 14) return 0;
    if (!WriteFile(file, &infoHeader, 40, &written, nullptr) || written != 40) return 0;

    alignas(64) static BYTE band[kBandBytes];
    const UINT height = static_cast<UINT>(record.bmHeight);
    const UINT bandLines = rowLength ? std::max<UINT>(1, kBandBytes / rowLength) : height;
    HDC screen = GetDC(nullptr);
    // GetDIBits reads only a bitmap that no device context holds.
    HBITMAP stand_in = nullptr;
    HGDIOBJ kept = nullptr;
    if (surface) {
        stand_in = CreateCompatibleBitmap(screen, 10, 10);
        kept = SelectObject(surface, stand_in);
    }
    UINT done = 0;  // scan lines, bottom row first as the file stores them
    while (done < height) {
        const UINT lines = std::min(bandLines, height - done);
        const DWORD bytes = lines * rowLength;
        if (GetDIBits(screen, bitmap, done, lines, band, reinterpret_cast<BITMAPINFO*>(&infoHeader), DIB_RGB_COLORS) !=
                static_cast<int>(lines) ||
            !WriteFile(file, band, bytes, &written, nullptr) || written != bytes)
            break;
        done += lines;
    }
    ReleaseDC(nullptr, screen);
    if (surface) {
        SelectObject(surface, kept);
        DeleteObject(stand_in);
    }
    return height > 0 && done == height ? 1 : 0;
}


// Opens the file that receives the bytes. An existing regular file is replaced only at the end:
// the bytes go to a temporary file beside its real path, which takes its place once complete, so
// a failed save leaves the old file byte for byte. Where no such file can be made (a read-only
// folder, a name at the length limit) or renaming would be wrong (a device), the file is written
// in place as the platform's CreateFileA would.
struct SaveTarget {
    HANDLE file = INVALID_HANDLE_VALUE;
    bool replaces = false;  // the temporary file is to be put in place of finalPath
    bool existed = false;
    char finalPath[1024] = "";
    char temporary[1024] = "";
};

SaveTarget OpenSaveTarget(const char* path) {
    SaveTarget t;
    DWORD attributes = GetFileAttributesA(path);
    t.existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (attributes == FILE_ATTRIBUTE_ARCHIVE) {
        // The old file must be writable, as it must for the platform's save; opening it truncates nothing.
        HANDLE old = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_ARCHIVE, nullptr);
        if (old == INVALID_HANDLE_VALUE) return t;
        DWORD n = GetFinalPathNameByHandleA(old, t.finalPath, sizeof t.finalPath, 0);
        CloseHandle(old);
        if (n == 0 || n >= sizeof t.finalPath) t.finalPath[0] = '\0';
    } else if (!t.existed && std::strlen(path) < sizeof t.finalPath) {
        std::strcpy(t.finalPath, path);
    }
    if (t.finalPath[0] != '\0' && std::strlen(t.finalPath) + 16 < sizeof t.temporary) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            wsprintfA(t.temporary, "%s.saving-%d", t.finalPath, attempt);
            t.file = CreateFileA(t.temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE, nullptr);
            if (t.file != INVALID_HANDLE_VALUE) {
                t.replaces = true;
                return t;
            }
            if (GetFileAttributesA(t.temporary) == INVALID_FILE_ATTRIBUTES) break;  // not a name clash
        }
    }
    t.file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
    return t;
}

}  // namespace

INT SaveBitmapFile(HDC surface, HBITMAP bitmap, const char* path) {
    BITMAP record{};
    if (!GetObjectA(bitmap, sizeof(BITMAP), &record)) return 0;
    if (record.bmBitsPixel < 16) return 0;

    SaveTarget target = OpenSaveTarget(path);
    if (target.file == INVALID_HANDLE_VALUE) return 0;
    INT result = WriteBitmapFile(target.file, surface, bitmap, record);
    if (target.replaces && !FlushFileBuffers(target.file)) result = 0;
    if (!CloseHandle(target.file)) result = 0;
    if (!target.replaces) return result;
    if (result) {
        result = target.existed ? ReplaceFileA(target.finalPath, target.temporary, nullptr, 0, nullptr, nullptr)
                                : MoveFileExA(target.temporary, target.finalPath, MOVEFILE_REPLACE_EXISTING);
    }
    if (!result) DeleteFileA(target.temporary);
    return result ? 1 : 0;
}
