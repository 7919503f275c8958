// What the rest of the core needs from the software GDI.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/gdi/bitmap.h"
#include "platform/win32.h"

namespace win32::core::gdi {

// Registers a finished bitmap (a decoder's result, a clipboard copy) as a handle; null when the
// bitmap is over the size limit.
HBITMAP AddBitmap(std::unique_ptr<Bitmap> bitmap);
// The pixel store behind a handle; null for anything that is not a live bitmap.
Bitmap* BitmapOf(HBITMAP bitmap);
// Deletes a bitmap even while DCs hold it; those DCs then hold nothing and draw nowhere.
void DestroyBitmap(HBITMAP bitmap);

// A window's framebuffer: black, laid out in rows as a desktop shows them, with the journal of what
// is drawn into it; null when memory is short or the size over the limit.
HBITMAP AddFramebuffer(int width, int height);
// A DC that draws into a bitmap (a window's framebuffer) at an offset, clipped to a rectangle in
// the DC's own coordinates. Released with DeleteDC.
HDC CreateSurfaceDC(HBITMAP surface, POINT origin, const RECT& clip);
// DCs on a bitmap re-read its extent and pixels after it was resized in place.
void SurfaceChanged(HBITMAP surface);
// A paint of a window's DC from BeginPaint to EndPaint: one that repeats the last paint of the
// framebuffer does not draw again what is already there (frame_journal.cpp).
void BeginSurfacePaint(HDC hdc);
void EndSurfacePaint(HDC hdc);
// The parts of a framebuffer that may differ from what it held at the last call, as bands of rows
// cut into spans, top to bottom; false when any pixel may.
bool TakeSurfaceDamage(HBITMAP surface, std::vector<RECT>* spans);
// The display's DC, as GetDC(NULL) gives it: the display format (32 bits per pixel), no pixels
// of its own. Released with DeleteDC.
HDC CreateScreenDC();

// The colour a pixel of this format ends up holding when c is written (the fields of its masks for 16 bits,
// nearest palette entry for palettes); used by SetPixel, decoders and blits alike.
COLORREF QuantiseTo(const Bitmap& format, COLORREF c);

// The overlap of two rectangles; empty (IsEmpty) when they do not meet.
RECT Intersect(const RECT& a, const RECT& b);
constexpr bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
constexpr bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace win32::core::gdi
