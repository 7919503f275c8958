// Device contexts, bitmaps and stock brushes: their handles, their selection rules and their records.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/core/gdi/internal.h"
#include "platform/core/gdi/frame_journal.h"
#include "platform/core/gdi/state.h"
#include "platform/core/world.h"

namespace win32::core::gdi {

namespace {

// Indexed by stock object number, from WHITE_BRUSH (0) to BLACK_BRUSH (4). The colours are greys,
// so COLORREF's blue-green-red byte order makes no difference to them.
constexpr COLORREF kStockBrushColours[kStockBrushCount] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};

std::uintptr_t Value(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// Zero sides pass and negative ones fail. The parameters are 64-bit so that the product of two int
// sides cannot overflow before it is compared.
bool FitsLimits(std::int64_t width, std::int64_t height) {
    return width >= 0 && height >= 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           width * height <= kMaxBitmapPixels;
}

// A black bitmap, with the palette, masks and kind of `like` where one is given; null when memory
// is short.
std::unique_ptr<Bitmap> NewBitmap(int width, int height, int bitsPerPixel, const Bitmap* like = nullptr) {
    try {
        auto bitmap = std::make_unique<Bitmap>();
        bitmap->width = width;
        bitmap->height = height;
        bitmap->bitsPerPixel = bitsPerPixel;
        if (like) {
            bitmap->dibSection = like->dibSection;
            bitmap->palette = like->palette;
            bitmap->masks = like->masks;
        } else {
            SetDefaultPalette(*bitmap);
        }
        // The palette and masks must be set before this line, because QuantiseTo reads them to
        // find what black becomes in this format.
        bitmap->pixels.assign(static_cast<std::size_t>(width) * height, QuantiseTo(*bitmap, 0));
        return bitmap;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HBITMAP AddNewBitmap(std::unique_ptr<Bitmap> bitmap) {
    return bitmap ? ToHandle<HBITMAP>(S().bitmaps.Add(std::move(bitmap))) : nullptr;
}

std::uintptr_t StockBrush(int index) {
    State& s = S();
    std::uintptr_t& handle = s.stockBrushes[index];
    // Looking the handle up, rather than assuming it is set, makes the brush on first request and
    // returns the same handle from then on. The index is not checked here: callers pass one within
    // the table.
    if (!s.brushes.Get(handle)) handle = s.brushes.Add(std::make_unique<Brush>(Brush{kStockBrushColours[index]}));
    return handle;
}

HDC AddDc(DeviceContext dc) {
    dc.brush = StockBrush(WHITE_BRUSH);
    // Counted before the DC is registered, so a failed Add has to take the count back below;
    // otherwise the bitmap would look selected for good and DeleteObject would refuse it.
    if (Bitmap* b = S().bitmaps.Get(dc.bitmap)) ++b->selectedCount;
    std::uintptr_t value = S().dcs.Add(std::make_unique<DeviceContext>(dc), dc.kind == DcKind::Surface);
    if (!value) {
        if (Bitmap* b = S().bitmaps.Get(dc.bitmap)) --b->selectedCount;
        return nullptr;
    }
    HDC hdc = ToHandle<HDC>(value);
    // Only possible once the DC is registered, since RefreshFastPath finds it again through its
    // handle.
    RefreshFastPath(hdc);
    return hdc;
}

// Moves a DC onto another bitmap, keeping the selection counts and its fast path right.
void Reselect(HDC hdc, DeviceContext& dc, std::uintptr_t bitmap) {
    if (Bitmap* old = S().bitmaps.Get(dc.bitmap)) --old->selectedCount;
    dc.bitmap = bitmap;
    if (Bitmap* now = S().bitmaps.Get(bitmap)) ++now->selectedCount;
    // Comes after dc.bitmap has changed, because the record is built from it; a stale record would
    // send inline pixel access to the old bitmap.
    RefreshFastPath(hdc);
}

// The owner entry goes together with the bitmap, so defaultBitmapOwner does not keep handles of
// removed bitmaps.
void DestroyDefaultBitmap(std::uintptr_t bitmap) {
    S().defaultBitmapOwner.erase(bitmap);
    S().bitmaps.Remove(bitmap);
}

// CreateBitmap's initial rows: top-down, each padded to a 16-bit boundary, in the device format.
void ReadDeviceRows(Bitmap& bitmap, const BYTE* bits) {
    // The caller's buffer must hold height times this many bytes: 3 pixels at 24 bits take 9
    // bytes, padded to 10, so two rows need 20.
    std::int64_t rowBytes = DeviceRowBytes(bitmap.width, bitmap.bitsPerPixel);
    for (int y = 0; y < bitmap.height; ++y) {
        const BYTE* row = bits + y * rowBytes;
        for (int x = 0; x < bitmap.width; ++x) {
            COLORREF c;
            switch (bitmap.bitsPerPixel) {
            case 32:
            case 24: {
                const BYTE* p = row + x * (bitmap.bitsPerPixel / 8);
                // Bytes lie in the order blue, green, red; at 32 bits the fourth byte is ignored.
                c = RGB(p[2], p[1], p[0]);
                break;
            }
            case 16: {
                // Little-endian 5-5-5 with the top bit ignored. Each field moves to the high bits
                // of its byte, so 0x7C00 gives red 31 << 3 = 248, not 255.
                unsigned w = row[2 * x] | row[2 * x + 1] << 8;
                c = RGB(static_cast<BYTE>((w >> 10 & 31) << 3), static_cast<BYTE>((w >> 5 & 31) << 3),
                        static_cast<BYTE>((w & 31) << 3));
                break;
            }
            default: {
                int bpp = bitmap.bitsPerPixel;
                int bit = x * bpp;
                // The leftmost pixel sits in a byte's highest bits. At 4 bits per pixel, x = 3
                // gives bit 12: byte 1, shifted by 8 - 4 - 4 = 0, which is the low nibble. An
                // index past the palette's end reads as black.
                unsigned index = row[bit / 8] >> (8 - bpp - bit % 8) & ((1u << bpp) - 1);
                c = index < bitmap.palette.size() ? bitmap.palette[index] : 0;
                break;
            }
            }
            bitmap.At(x, y) = QuantiseTo(bitmap, c);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- the model for the other GDI sources

DeviceContext* DcOf(HDC hdc) { return S().dcs.Get(hdc); }

// Rectangles that do not meet come out inverted, not zeroed: spans 0..10 and 20..30 give left 20,
// right 10. Test the result with IsEmpty before using its width or height.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Returns true even when the DC holds no live bitmap; view->bitmap is then null, so callers must
// test it as well as the result.
bool ViewOf(const DeviceContext& dc, DcView* view) {
    *view = DcView{};
    Bitmap* bitmap = S().bitmaps.Get(dc.bitmap);
    if (!bitmap) return true;
    view->bitmap = bitmap;
    view->dx = dc.kind == DcKind::Surface ? dc.origin.x : 0;
    view->dy = dc.kind == DcKind::Surface ? dc.origin.y : 0;
    // A bitmap pixel is the DC coordinate plus (dx, dy). With origin (10, 20) on a 100 by 80
    // bitmap, the bounds run from (-10, -20) to (90, 60), the same coordinates the clip is given
    // in.
    view->bounds = RECT{-view->dx, -view->dy, bitmap->width - view->dx, bitmap->height - view->dy};
    view->drawable = dc.kind == DcKind::Surface ? Intersect(view->bounds, dc.clip) : view->bounds;
    return true;
}

bool ViewOf(HDC hdc, DcView* view) {
    const DeviceContext* dc = DcOf(hdc);
    return dc && ViewOf(*dc, view);
}

// ---------------------------------------------------------------- the rest of the core

HBITMAP AddBitmap(std::unique_ptr<Bitmap> bitmap) {
    // The pixel count must match the extent, since drawing indexes the store by width and height
    // alone. A rejected bitmap is freed here, as ownership has already passed in.
    if (!bitmap || !FitsLimits(bitmap->width, bitmap->height) || !IsSupportedDepth(bitmap->bitsPerPixel) ||
        bitmap->pixels.size() != static_cast<std::size_t>(bitmap->width) * bitmap->height)
        return nullptr;
    // No DC can hold the new handle yet; a count carried over from a copied bitmap would block
    // SelectObject and DeleteObject.
    bitmap->selectedCount = 0;
    return ToHandle<HBITMAP>(S().bitmaps.Add(std::move(bitmap)));
}

Bitmap* BitmapOf(HBITMAP bitmap) { return S().bitmaps.Get(bitmap); }

void DestroyBitmap(HBITMAP bitmap) {
    State& s = S();
    std::uintptr_t value = Value(bitmap);
    if (!s.bitmaps.Get(value)) return;
    s.dcs.ForEach([&](std::uintptr_t handle, DeviceContext& dc) {
        // Cleared before the fallback below is chosen, so a DC losing its own start bitmap ends up
        // with none instead of the one being destroyed.
        if (dc.defaultBitmap == value) dc.defaultBitmap = 0;
        if (dc.bitmap != value) return;
        // A memory DC falls back to its start bitmap, so SelectObject keeps answering sensibly.
        dc.bitmap = dc.kind == DcKind::Memory ? dc.defaultBitmap : 0;
        if (Bitmap* fallback = s.bitmaps.Get(dc.bitmap)) ++fallback->selectedCount;
        // Repoints the inline pixel record while the old pixels still exist; the bitmap itself is
        // removed only after the loop.
        RefreshFastPath(ToHandle<HDC>(handle));
    });
    s.defaultBitmapOwner.erase(value);
    s.bitmaps.Remove(value);
}

HDC CreateSurfaceDC(HBITMAP surface, POINT origin, const RECT& clip) {
    DeviceContext dc;
    dc.kind = DcKind::Surface;
    // A dead handle still yields a DC, one with no bitmap to draw into.
    dc.bitmap = S().bitmaps.Get(surface) ? Value(surface) : 0;
    dc.origin = origin;
    dc.clip = clip;
    return AddDc(dc);
}

HDC CreateScreenDC() {
    DeviceContext dc;
    dc.kind = DcKind::Screen;
    return AddDc(dc);
}

void SurfaceChanged(HBITMAP surface) {
    std::uintptr_t value = Value(surface);
    Bitmap* frame = S().bitmaps.Get(value);
    if (!frame) return;
    if (FrameJournal* journal = frame->journal.get()) journal->Resized();
    // The next CurrentVersion call then gives a new number, so anything remembered by version no
    // longer matches.
    Touch(*frame);
    S().dcs.ForEach([&](std::uintptr_t handle, DeviceContext& dc) {
        if (dc.bitmap == value) RefreshFastPath(ToHandle<HDC>(handle));
    });
}

bool BrushColour(HBRUSH brush, COLORREF* colour) {
    const Brush* b = S().brushes.Get(brush);
    if (!b) return false;
    *colour = b->color;
    return true;
}

}  // namespace win32::core::gdi

namespace win32::core {

// Numbers are handed out lazily from one counter shared by all bitmaps. With lastVersion at 7, the
// first call returns 8 and repeats 8 until Touch or an inline write, after which it returns 9.
// Zero is never returned, as it marks a bitmap awaiting a number.
std::uint64_t CurrentVersion(Bitmap& bitmap) {
    if (bitmap.version == 0 || bitmap.writtenInline) {
        bitmap.version = ++gdi::S().lastVersion;
        bitmap.writtenInline = false;
    }
    return bitmap.version;
}

void Touch(Bitmap& bitmap) { bitmap.version = 0; }

}  // namespace win32::core

// ---------------------------------------------------------------- the API

namespace win32 {

using namespace core;
using namespace core::gdi;

HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !DcOf(hdc)) return nullptr;
    // A memory DC starts on a 1 by 1 monochrome bitmap of its own, which lives until DeleteDC and
    // can be selected back into this DC only.
    std::uintptr_t start = Value(AddNewBitmap(NewBitmap(1, 1, 1)));
    if (!start) return nullptr;
    DeviceContext dc;
    dc.bitmap = start;
    dc.defaultBitmap = start;
    HDC result = AddDc(dc);
    if (!result) {
        S().bitmaps.Remove(start);
        return nullptr;
    }
    S().defaultBitmapOwner[start] = Value(result);
    return result;
}

BOOL DeleteDC(HDC hdc) {
    DeviceContext* dc = DcOf(hdc);
    if (!dc) return FALSE;
    // The count drops first, while the bitmap is sure to exist: it may be the start bitmap
    // destroyed next. Any other selected bitmap survives and can then be deleted or selected
    // elsewhere.
    if (Bitmap* b = S().bitmaps.Get(dc->bitmap)) --b->selectedCount;
    if (dc->defaultBitmap) DestroyDefaultBitmap(dc->defaultBitmap);
    ClearFastPath(hdc);
    S().dcs.Remove(hdc);
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    const DeviceContext* dc = DcOf(hdc);
    if (!dc || !FitsLimits(width, height)) return nullptr;
    // A memory DC passes on the format of its selected bitmap, so a fresh one, still on its start
    // bitmap, yields a 1-bit bitmap. Other DCs give 32 bits.
    const Bitmap* like = dc->kind == DcKind::Memory ? S().bitmaps.Get(dc->bitmap) : nullptr;
    return AddNewBitmap(NewBitmap(width, height, like ? like->bitsPerPixel : 32, like));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (planes != 1 || !IsSupportedDepth(static_cast<int>(bitsPerPixel)) || !FitsLimits(width, height))
        return nullptr;
    auto bitmap = NewBitmap(width, height, static_cast<int>(bitsPerPixel));
    if (bitmap && bits) ReadDeviceRows(*bitmap, static_cast<const BYTE*>(bits));
    return AddNewBitmap(std::move(bitmap));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    State& s = S();
    DeviceContext* dc = DcOf(hdc);
    if (!dc) return nullptr;
    std::uintptr_t value = Value(object);
    // Brushes go into a DC of any kind; the bitmap rules below do not apply to them.
    if (s.brushes.Get(value)) {
        std::uintptr_t previous = dc->brush;
        dc->brush = value;
        return reinterpret_cast<HGDIOBJ>(previous);
    }
    Bitmap* bitmap = s.bitmaps.Get(value);
    // A window's framebuffer is drawn into through the window's DCs alone, which its journal hears of.
    if (!bitmap || dc->kind != DcKind::Memory || bitmap->journal.get()) return nullptr;
    std::uintptr_t previous = dc->bitmap;
    // Must precede the count check, which would otherwise refuse the bitmap because this very DC
    // holds it.
    if (value == previous) return object;
    auto owner = s.defaultBitmapOwner.find(value);
    if (owner != s.defaultBitmapOwner.end() && owner->second != Value(hdc)) return nullptr;
    // A bitmap can be in one DC at a time.
    if (bitmap->selectedCount > 0) return nullptr;
    Reselect(hdc, *dc, value);
    return reinterpret_cast<HGDIOBJ>(previous);
}

int SetStretchBltMode(HDC hdc, int mode) {
    DeviceContext* dc = DcOf(hdc);
    if (!dc || (mode != BLACKONWHITE && mode != HALFTONE)) return 0;
    int previous = dc->stretchMode;
    dc->stretchMode = mode;
    return previous;
}

int GetStretchBltMode(HDC hdc) {
    const DeviceContext* dc = DcOf(hdc);
    return dc ? dc->stretchMode : 0;
}

BOOL DeleteObject(HGDIOBJ object) {
    State& s = S();
    std::uintptr_t value = Value(object);
    if (s.brushes.Get(value)) return TRUE;  // only stock brushes exist, and they stay
    Bitmap* bitmap = s.bitmaps.Get(value);
    if (!bitmap || bitmap->selectedCount > 0) return FALSE;
    // A start bitmap that is not selected reports success but stays, because its DC may need to
    // return to it; DeleteDC removes it.
    if (s.defaultBitmapOwner.count(value)) return TRUE;
    s.bitmaps.Remove(value);
    return TRUE;
}

int GetObjectA(HANDLE object, int size, LPVOID buffer) {
    const Bitmap* bitmap = S().bitmaps.Get(object);
    if (!bitmap) return 0;
    // A null buffer asks for the size needed; a buffer that is too small gets nothing written and
    // 0 back.
    if (!buffer) return static_cast<int>(sizeof(BITMAP));
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP record{};
    record.bmType = 0;
    record.bmWidth = bitmap->width;
    record.bmHeight = bitmap->height;
    record.bmWidthBytes = static_cast<LONG>(bitmap->dibSection ? DibRowBytes(bitmap->width, bitmap->bitsPerPixel)
                                                               : DeviceRowBytes(bitmap->width, bitmap->bitsPerPixel));
    record.bmPlanes = 1;
    record.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
    record.bmBits = nullptr;
    std::memcpy(buffer, &record, sizeof record);
    return static_cast<int>(sizeof record);
}

HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index >= kStockBrushCount) return nullptr;
    return reinterpret_cast<HGDIOBJ>(StockBrush(index));
}

}  // namespace win32
