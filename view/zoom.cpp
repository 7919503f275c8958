#include "view/zoom.h"

#include <cstdint>

using namespace win32;

// ZoomMode 0, 1 and 2 are 100, 200 and 50 %; the steps beyond them have modes of their own.
const ZoomLevel kZoomLevels[7] = {
    {3, 1, 8, 12}, {4, 1, 4, 25}, {2, 1, 2, 50}, {0, 1, 1, 100}, {1, 2, 1, 200}, {5, 4, 1, 400}, {6, 8, 1, 800},
};

const ZoomLevel& ZoomLevelOf(INT mode) {
    for (const ZoomLevel& z : kZoomLevels)
        if (z.mode == mode) return z;
    return kZoomLevels[3];
}

void ChangeZoom(INT mode, POINT anchor) {
    const ZoomLevel& from = CurrentZoomLevel();
    const ZoomLevel& to = ZoomLevelOf(mode);
    // In window pixels from the image's top-left corner, then scaled by the change of zoom.
    auto rescale = [&](INT scroll, INT at) {
        std::int64_t u = std::int64_t{scroll} + at;
        std::int64_t v = u * to.multiplier * from.divisor / (std::int64_t{to.divisor} * from.multiplier);
        return static_cast<INT>(v - at);
    };
    App.ScrollX = rescale(App.ScrollX, anchor.x);
    App.ScrollY = rescale(App.ScrollY, anchor.y - App.ToolbarOffset);
    App.ZoomMode = mode;
}
