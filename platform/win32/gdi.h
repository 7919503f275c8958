// GDI: device contexts, bitmaps, blits and the pixel calls.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

namespace win32 {

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// ---------------------------------------------------------------- GDI: constants
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}
inline constexpr DWORD SRCCOPY = 0x00CC0020;
// How StretchBlt combines the source pixels that fall together when shrinking: BLACKONWHITE, the
// default, ANDs them; HALFTONE averages each channel, rounded to nearest. Enlarging repeats pixels
// in both.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int HALFTONE = 4;
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr DWORD BI_JPEG = 4;
inline constexpr DWORD BI_PNG = 5;

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_LOADFROMFILE = 0x0010;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_CREATEDIBSECTION = 0x2000;

// Our own extension: the kinds of file a bitmap is written as besides BMP, which the program writes
// itself. PNG, TIFF and WebP are lossless; JPEG has quality 92.
inline constexpr UINT IMAGE_FILE_PNG = 1;
inline constexpr UINT IMAGE_FILE_JPEG = 2;
inline constexpr UINT IMAGE_FILE_WEBP = 3;
inline constexpr UINT IMAGE_FILE_TIFF = 4;

// ---------------------------------------------------------------- GDI: calls
// Our own extension: the bitmap's colours as a whole file of that kind, in a block of
// HeapAlloc(GetProcessHeap()) memory of *bytes bytes that the caller frees; null on any failure.
LPVOID EncodeImageFile(HBITMAP bitmap, UINT kind, DWORD* bytes);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int GetObjectA(HANDLE object, int size, LPVOID buffer);
HGDIOBJ GetStockObject(int index);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
// The previous mode, or 0 for a bad DC or a mode other than the two above.
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);

// Our own extension: a column of the 32-bpp bitmap selected into a memory DC, whose pixels lie
// one after another (row y of the column is bits[y - first]). Fails for any other surface, for a
// column outside the bitmap and when no row of firstRow..lastRow lies inside it; the caller then
// works through GetPixel and SetPixel. The bitmap counts as changed when the column is handed out,
// so writes through the pointer belong before the bitmap is next drawn from.
struct COLUMN_SPAN {
    DWORD* bits;  // the pixel of row first
    int first;    // the rows of the range that lie inside the bitmap, both inclusive
    int last;
};
BOOL GetBitmapColumn(HDC hdc, int x, int firstRow, int lastRow, COLUMN_SPAN* span);
// Our own extension: count pixels copied to a column that GetBitmapColumn handed out, stored past
// the caches where the processor can: a loop that writes a bitmap other than the one it reads then
// does not first read in the lines it overwrites whole.
void StreamBitmapColumn(DWORD* to, const DWORD* from, int count);

// GetPixel and SetPixel are the hot path of every image operation, so on a memory DC they are
// inline and look up nothing but the DC's record. A window's DC takes a call, which keeps the
// window's frame and what is known of it in step. Its handle says so itself, and that is tested
// first: a loop over a memory DC then tests a value it never changes, so the compiler takes the
// call out of it and keeps the record in registers.
namespace detail {
// One record per memory DC, indexed by the handle's slot; slot 0, free slots and other DCs are empty.
// No field has the type of a pixel, so pixel stores never alias the records.
struct DcFastPath {
    std::uintptr_t handle;     // the DC's full handle value; 0 when the slot is free
    std::uint32_t* origin;     // pixel (0, 0) of the DC's coordinate space
    std::intptr_t xStride;     // distance between horizontal neighbours, in pixels
    std::intptr_t yStride;     // and between vertical ones
    std::uintptr_t width, height;  // the bitmap's: what may be read and written, from (0, 0)
    std::intptr_t directWrite; // nonzero when a written colour is stored as it is (24/32 bpp)
    bool* written;             // the bitmap's mark of an inline write; never null
};
// The one global of the platform's state, on purpose: a loop of pixel calls reads it without a
// call. It points into the table of the core's world, and a reset that builds the world anew
// builds the table anew with it.
extern DcFastPath* g_dcFastPaths;       // never null
extern std::uintptr_t g_dcFastPathCount;  // at least 1
inline constexpr unsigned kHandleIndexShift = 8;
inline constexpr std::uintptr_t kHandleIndexMask = 0xFFFFFF;
// The bit the handle of a window's DC carries, and no other handle of a DC.
inline constexpr std::uintptr_t kWindowDcMark = 0x80;
// The colour a pixel of the DC's format holds when color is written; it reads only.
[[gnu::pure]] COLORREF QuantiseForDc(HDC hdc, COLORREF color);
COLORREF WindowGetPixel(HDC hdc, int x, int y);
COLORREF WindowSetPixel(HDC hdc, int x, int y, COLORREF color);

inline bool IsWindowDc(HDC hdc) { return (reinterpret_cast<std::uintptr_t>(hdc) & kWindowDcMark) != 0; }
inline const DcFastPath& FastPathOf(HDC hdc) {
    auto value = reinterpret_cast<std::uintptr_t>(hdc);
    std::uintptr_t index = (value >> kHandleIndexShift) & kHandleIndexMask;
    return g_dcFastPaths[index < g_dcFastPathCount ? index : 0];
}
// The record's fields read before any test, so a loop may read them once.
struct PixelAt {
    std::uint32_t* origin;
    std::intptr_t index;
    bool inside;
    bool directWrite;
    bool* written;
};
inline PixelAt Locate(HDC hdc, int x, int y) {
    const DcFastPath& f = FastPathOf(hdc);
    std::uintptr_t handle = f.handle;
    std::uint32_t* origin = f.origin;
    std::intptr_t xStride = f.xStride, yStride = f.yStride;
    std::uintptr_t width = f.width, height = f.height;
    bool direct = f.directWrite != 0;
    bool* written = f.written;
    bool matches = handle == reinterpret_cast<std::uintptr_t>(hdc);
    // Unsigned, a negative coordinate is as far out as one beyond the bitmap. The tests are
    // combined without branches, so the ones a loop does not change are done once.
    bool inside = (static_cast<int>(matches) & static_cast<int>(static_cast<std::uintptr_t>(x) < width) &
                   static_cast<int>(static_cast<std::uintptr_t>(y) < height)) != 0;
    return PixelAt{origin, x * xStride + y * yStride, inside, direct, written};
}
}  // namespace detail

inline COLORREF GetPixel(HDC hdc, int x, int y) {
    if (detail::IsWindowDc(hdc)) return detail::WindowGetPixel(hdc, x, y);
    detail::PixelAt p = detail::Locate(hdc, x, y);
    // Every stored pixel is a 24-bit colour already; the mask tells the compiler, which then turns
    // the callers' signed channel arithmetic into plain shifts.
    return p.inside ? p.origin[p.index] & 0x00FFFFFF : CLR_INVALID;
}
inline COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    if (detail::IsWindowDc(hdc)) return detail::WindowSetPixel(hdc, x, y, color);
    detail::PixelAt p = detail::Locate(hdc, x, y);
    if (!p.inside) return CLR_INVALID;
    color = p.directWrite ? color & 0x00FFFFFF : detail::QuantiseForDc(hdc, color);
    p.origin[p.index] = color;
    // A bool store aliases neither the records nor the pixels, so loops keep both in registers.
    *p.written = true;
    return color;
}
inline BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
    return SetPixel(hdc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

}  // namespace win32
