// Blends a second BMP file into the Selection at equal weight.
#pragma once

#include "imaging/column_walk.h"
#include "program/app_state.h"

void BlendLayer(win32::HWND window);
// The loop's work on one column, with the layer picture in SourceSurface.
void BlendColumn(const ColumnSpan& column);
