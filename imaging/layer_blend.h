// Blends a second BMP file into the Selection at equal weight.
#pragma once

#include "app/app_state.h"
#include "imaging/column_walk.h"

void BlendLayer(win32::HWND window);
// The loop's work on one column, with the layer picture in SourceSurface.
void BlendColumn(const ColumnSpan& column);
