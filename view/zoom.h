// The zoom levels: how image lengths become window lengths at each ZoomMode.
#pragma once

#include "program/app_state.h"

struct ZoomLevel {
    win32::INT mode;        // the ZoomMode value
    win32::INT multiplier;  // a window length is an image length * multiplier / divisor
    win32::INT divisor;
    win32::INT percent;     // as the status line shows it
};

// From the smallest level to the largest.
extern const ZoomLevel kZoomLevels[7];
// The level of a ZoomMode; an unknown one is 100 %.
const ZoomLevel& ZoomLevelOf(win32::INT mode);
inline const ZoomLevel& CurrentZoomLevel() { return ZoomLevelOf(App.ZoomMode); }
// An image length at a level, in window pixels (toward zero).
inline win32::INT Zoomed(win32::INT length, const ZoomLevel& z) { return length * z.multiplier / z.divisor; }
// Sets ZoomMode and scrolls so that the image point under a client position stays under it.
void ChangeZoom(win32::INT mode, win32::POINT anchor);
