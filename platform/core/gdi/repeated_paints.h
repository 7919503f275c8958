// The GDI's side of paints that repeat the last one (gdi_repeated_paints.cpp); the window
// manager's side is in gdi_internal.h.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/gdi/state.h"

namespace win32::core::gdi {

// The arguments of a BitBlt or StretchBlt, as a repeated paint must give them again.
struct SurfaceBlit {
    bool stretch = false;
    int x = 0, y = 0, width = 0, height = 0;
    int srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
    int mode = BLACKONWHITE;  // of a stretch
    bool operator==(const SurfaceBlit&) const = default;
};

// Copies as BitBlt or StretchBlt with SRCCOPY, the views already checked; gives the destination
// bitmap's pixels it wrote (gdi_blit.cpp).
RECT CopyBetween(const DcView& dest, const DcView& src, const SurfaceBlit& blit);

// The log the inline SetPixel of a DC on this framebuffer writes to.
detail::PixelLog* SurfaceLog(std::uintptr_t surface);

// Every drawing call into a DC first asks this, with the blit it is when it is one: true when the
// frame already holds what the blit would draw, so it is done. After drawing it reports the
// bitmap's pixels it wrote.
bool BeforeSurfaceWrite(const DeviceContext& dest, const DcView& d, const SurfaceBlit* blit, const DcView* s);
void AfterSurfaceWrite(const DeviceContext& dest, const DcView& d, const RECT& written, const SurfaceBlit* blit,
                       const DcView* s);

// The framebuffer was resized in place, or is gone.
void SurfaceResized(std::uintptr_t surface);
void ForgetSurface(std::uintptr_t surface);

}  // namespace win32::core::gdi
