#include <cstring>

#include "storage/bitmap_files.h"

namespace {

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
    void* buffer = HeapAlloc(GetProcessHeap(), 0, imageSize);
    if (!buffer) return 0;

    INT result = 0;
    HDC screen = GetDC(nullptr);
    // GetDIBits reads only a bitmap that no device context holds.
    HBITMAP stand_in = nullptr;
    HGDIOBJ kept = nullptr;
    if (surface) {
        stand_in = CreateCompatibleBitmap(screen, 10, 10);
        kept = SelectObject(surface, stand_in);
    }
    if (GetDIBits(screen, bitmap, 0, static_cast<UINT>(record.bmHeight), buffer,
                  reinterpret_cast<BITMAPINFO*>(&infoHeader), DIB_RGB_COLORS) != 0 &&
        WriteFile(file, buffer, imageSize, &written, nullptr) && written == imageSize)
        result = 1;
    HeapFree(GetProcessHeap(), 0, buffer);
    ReleaseDC(nullptr, screen);
    if (surface) {
        SelectObject(surface, kept);
        DeleteObject(stand_in);
    }
    return result;
}

}  // namespace

// The file is written beside its final name and renamed over it only once complete, so a failed
// save leaves the old file byte for byte. A device or other special file is written in place:
// renaming over it would replace the device itself.
INT SaveBitmapFile(HDC surface, HBITMAP bitmap, const char* path) {
    BITMAP record{};
    if (!GetObjectA(bitmap, sizeof(BITMAP), &record)) return 0;
    if (record.bmBitsPixel < 16) return 0;

    bool inPlace = GetFileAttributesA(path) == FILE_ATTRIBUTE_DEVICE;
    char temporary[kCurrentPathBytes + 32];
    HANDLE file = INVALID_HANDLE_VALUE;
    if (inPlace) {
        file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
    } else {
        for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
            wsprintfA(temporary, "%s.saving-%d", path, attempt);
            file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE, nullptr);
            if (file == INVALID_HANDLE_VALUE && GetFileAttributesA(temporary) == INVALID_FILE_ATTRIBUTES) break;
        }
    }
    if (file == INVALID_HANDLE_VALUE) return 0;

    INT result = WriteBitmapFile(file, surface, bitmap, record);
    if (!inPlace && !FlushFileBuffers(file)) result = 0;
    if (!CloseHandle(file)) result = 0;
    if (inPlace) return result;
    if (result && !MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING)) result = 0;
    if (!result) DeleteFileA(temporary);
    return result;
}
