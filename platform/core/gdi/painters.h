// The pixel work of the drawing calls, with no bookkeeping: the entry in drawing.cpp decides what
// runs and tells the bitmaps and the frame journal what was written.
#pragma once

#include "platform/core/gdi/state.h"

namespace win32::core::gdi {

// A BitBlt or StretchBlt with SRCCOPY, the views already checked (blit.cpp); a FillRect
// (fill.cpp). Each gives the destination bitmap's pixels it wrote.
RECT CopyBetween(const DcView& dest, const DcView& src, const Operation& op);
RECT FillArea(const DcView& dest, const Operation& op);

}  // namespace win32::core::gdi
