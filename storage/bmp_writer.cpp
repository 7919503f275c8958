#include <cstring>

#include "storage/bitmap_files.h"
#include "storage/save_target.h"

using namespace win32;

namespace {

// The pixel rows' bytes: bmHeight rows of bmWidthBytes rounded up to a multiple of 4.
DWORD ImageBytes(const BITMAP& record) {
    DWORD rowLength = (static_cast<DWORD>(record.bmWidthBytes) + 3) & ~DWORD{3};
    return static_cast<DWORD>(record.bmHeight) * rowLength;
}

// Writes the header and rows to an open file; 1 when every byte was written.
INT WriteBitmapFile(HANDLE file, HDC surface, HBITMAP bitmap, const BITMAP& record) {
    DWORD imageSize = ImageBytes(record);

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

INT SaveBitmapFile(HDC surface, HBITMAP bitmap, const char* path) {
    BITMAP record{};
    if (!GetObjectA(bitmap, sizeof(BITMAP), &record)) return 0;
    if (record.bmBitsPixel < 16) return 0;

    SaveTarget target = BeginSave(path, 54 + ImageBytes(record));
    if (target.file == INVALID_HANDLE_VALUE) return 0;
    return EndSave(target, WriteBitmapFile(target.file, surface, bitmap, record));
}
