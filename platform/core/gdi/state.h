// The software GDI's own model, shared by its sources and by nothing else in the core.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/gdi/bitmap.h"
#include "platform/core/gdi/internal.h"
#include "platform/core/handles.h"
#include "platform/win32.h"

namespace win32::core::gdi {

enum class DcKind : std::uint8_t {
    Memory,   // holds a selected bitmap; starts with its own 1 x 1 monochrome one
    Screen,   // the display: its format, no pixels
    Surface,  // draws into a window's framebuffer at an offset, clipped
};

struct DeviceContext {
    DcKind kind = DcKind::Memory;
    std::uintptr_t bitmap = 0;         // the bitmap it draws into; 0: nowhere
    std::uintptr_t defaultBitmap = 0;  // a memory DC's monochrome start bitmap
    std::uintptr_t brush = 0;
    POINT origin{};  // where the DC's (0, 0) lies in a surface
    RECT clip{};     // a surface DC's drawable area, in its own coordinates
    int stretchMode = BLACKONWHITE;
};

// A DC's pixels in its own coordinates: DC point (x, y) is bitmap pixel (x + dx, y + dy).
struct DcView {
    Bitmap* bitmap = nullptr;
    int dx = 0;
    int dy = 0;
    RECT bounds{};    // the whole bitmap: what a blit may read
    RECT drawable{};  // bounds within the clip: what may be read by GetPixel and written
};

// A drawing call as a repeated paint must give it again: a blit, a stretch or a fill.
struct Operation {
    enum class Kind : std::uint8_t { Blit, Stretch, Fill };
    Kind kind = Kind::Blit;
    int x = 0, y = 0, width = 0, height = 0;  // the destination rectangle, DC coordinates
    int srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
    COLORREF colour = 0;  // a fill's, as the destination stores it
    int mode = BLACKONWHITE;  // a stretch's: how the pixels that fall together when shrinking combine
    bool operator==(const Operation&) const = default;
};

DeviceContext* DcOf(HDC hdc);
// False for anything that is not a DC; a DC that holds nothing gives an empty view.
bool ViewOf(HDC hdc, DcView* view);
bool ViewOf(const DeviceContext& dc, DcView* view);

// The inline GetPixel/SetPixel records, kept current by every change to a DC.
void RefreshFastPath(HDC hdc);
void ClearFastPath(HDC hdc);

// The storage of those records, one per DC slot, that win32::detail::g_dcFastPaths points at
// while it lives; when it goes, the global points at the record of no DC again.
class FastPathTable {
public:
    FastPathTable();
    ~FastPathTable();
    FastPathTable(const FastPathTable&) = delete;
    FastPathTable& operator=(const FastPathTable&) = delete;

    // The record of a slot, the table grown to hold it.
    detail::DcFastPath& At(std::uintptr_t slot);
    // Empties a slot's record, if the table holds it.
    void Clear(std::uintptr_t slot);

private:
    void Publish();
    std::vector<detail::DcFastPath> records_;
};

// The 24-bit colour values a format can hold. Bulk converters use a Quantiser; it remembers
// recent palette look-ups, which are the slow case.
class Quantiser {
public:
    explicit Quantiser(const Bitmap& format);
    COLORREF operator()(COLORREF c);

private:
    static constexpr unsigned kCacheSize = 1024;
    const Bitmap& format_;
    std::uint32_t cacheKey_[kCacheSize];
    COLORREF cacheValue_[kCacheSize];
};
// True when every colour of src is already a colour of dst, so pixels copy unchanged.
bool HoldsSameColours(const Bitmap& src, const Bitmap& dst);
// The 5-bit channel of an 8-bit one, as a 16-bit pixel keeps it.
constexpr unsigned FiveBitsOf(unsigned channel) { return (channel & 0xFF) >> 3; }
// The colours a bitmap of this depth starts with when no palette is given.
void SetDefaultPalette(Bitmap& bitmap);

// Bytes per row of a device-dependent bitmap (word-aligned) and of a DIB (4-byte aligned).
constexpr std::int64_t DeviceRowBytes(std::int64_t width, int bitsPerPixel) {
    return (width * bitsPerPixel + 15) / 16 * 2;
}
constexpr std::int64_t DibRowBytes(std::int64_t width, int bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}
bool IsSupportedDepth(int bitsPerPixel);

// The colour of a brush; false for anything that is not one.
bool BrushColour(HBRUSH brush, COLORREF* colour);

// Drops the blocks BitBlt and StretchBlt keep for their next calls.
void ForgetKeptBlocks();

struct Brush {
    COLORREF color;
};
// The stock brushes the platform numbers 0 to 4, from white to black.
inline constexpr int kStockBrushCount = 5;

// Parts of the state that only their own sources know, made there on first use (MadeOnFirstUse).
struct KeptBlocks;  // gdi/blit.cpp
struct PartDeleter {
    void operator()(KeptBlocks* part) const;
};

// The GDI's part of the core's world.
struct State {
    HandleTable<DeviceContext, HandleKind::DeviceContext> dcs;
    HandleTable<Bitmap, HandleKind::Bitmap> bitmaps;
    HandleTable<Brush, HandleKind::Brush> brushes;
    std::uintptr_t stockBrushes[kStockBrushCount] = {};
    // A memory DC's start bitmap belongs to it: it goes nowhere else and dies with the DC.
    std::unordered_map<std::uintptr_t, std::uintptr_t> defaultBitmapOwner;
    std::uint64_t lastVersion = 0;  // the newest content version handed out (CurrentVersion)
    // Declared after the bitmaps, so it goes before their pixels do.
    FastPathTable fastPaths;
    std::unique_ptr<KeptBlocks, PartDeleter> keptBlocks;
};

}  // namespace win32::core::gdi
