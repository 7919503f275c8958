#include <algorithm>
#include <cstring>

#include "storage/bitmap_files.h"
#include "storage/save_target.h"

using namespace win32;

namespace {

// Rows go to the file a band at a time, through one buffer that every save reuses.
constexpr DWORD kBandBytes = DWORD{1} << 20;

// A pixel row's bytes: bmWidthBytes rounded up to a multiple of 4.
DWORD RowLength(const BITMAP& record) { return (static_cast<DWORD>(record.bmWidthBytes) + 3) & ~DWORD{3}; }

// The pixel rows' bytes: bmHeight rows.
DWORD ImageBytes(const BITMAP& record) { return static_cast<DWORD>(record.bmHeight) * RowLength(record); }

// Writes the header and rows to an open file; 1 when every byte was written.
INT WriteBitmapFile(HANDLE file, HDC surface, HBITMAP bitmap, const BITMAP& record) {
    const DWORD rowLength = RowLength(record);
    const DWORD imageSize = ImageBytes(record);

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

}  // namespace

INT SaveBitmapFile(HDC surface, HBITMAP bitmap, const char* path) {
    BITMAP record{};
    if (!GetObjectA(bitmap, sizeof(BITMAP), &record)) return 0;
    if (record.bmBitsPixel < 16) return 0;

    SaveTarget target = BeginSave(path, 54 + ImageBytes(record));
    if (target.file == INVALID_HANDLE_VALUE) return 0;
    return EndSave(target, WriteBitmapFile(target.file, surface, bitmap, record));
}
