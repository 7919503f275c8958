#include "view/selection.h"

#include <utility>

#include "view/scrolling.h"
#include "view/status_line.h"
#include "view/zoom.h"

using namespace win32;

POINT ClientToImage(LPARAM position) {
    // Signed: a drag that leaves the window past its left or top edge selects up to that edge.
    INT x = GET_X_LPARAM(position) + App.ScrollX;
    INT y = GET_Y_LPARAM(position) - App.ToolbarOffset + App.ScrollY;
    const ZoomLevel& z = CurrentZoomLevel();
    return {x * z.divisor / z.multiplier, y * z.divisor / z.multiplier};
}

// Upper bounds first, so an empty image leaves the values at 0 rather than -1.
void ClampSelection(INT validate) {
    for (INT* v : {&App.StartX, &App.EndX})
        if (*v >= App.ImageWidth) *v = App.ImageWidth - 1;
    for (INT* v : {&App.StartY, &App.EndY})
        if (*v >= App.ImageHeight) *v = App.ImageHeight - 1;
    for (INT* v : {&App.StartX, &App.StartY, &App.EndX, &App.EndY})
        if (*v <= 0) *v = 0;
    if (validate == 1) OrderSelection();
}

void OrderSelection() {
    if (App.StartX >= App.EndX) std::swap(App.StartX, App.EndX);
    if (App.StartY >= App.EndY) std::swap(App.StartY, App.EndY);
    if (App.StartX == App.EndX || App.StartY == App.EndY) {
        App.StartX = 0;
        App.StartY = 0;
        App.EndX = App.ImageWidth;
        App.EndY = App.ImageHeight;
    }
}

void SelectionButtonDown(HWND window, LPARAM position) {
    App.Dragging = 1;
    App.DragPointer = position;
    POINT p = ClientToImage(position);
    App.StartX = p.x;
    App.StartY = p.y;
    InvalidateRect(window, nullptr, FALSE);
}

namespace {

// A move and the release differ only in ordering the Selection and erasing before the repaint.
void MoveSelectionEnd(HWND window, LPARAM position, INT validate) {
    POINT p = ClientToImage(position);
    App.EndX = p.x;
    App.EndY = p.y;
    ClampSelection(validate);
    InvalidateRect(window, nullptr, validate == 1 ? TRUE : FALSE);
    UpdateStatusText();
}

}  // namespace

// A move without the left button ends a drag whose release went elsewhere.
void SelectionMouseMove(HWND window, WPARAM keys, LPARAM position) {
    if (!(keys & MK_LBUTTON)) App.Dragging = 0;
    if (keys != MK_LBUTTON) return;
    App.DragPointer = position;
    MoveSelectionEnd(window, position, 0);
}

void SelectionButtonUp(HWND window, LPARAM position) {
    App.Dragging = 0;
    MoveSelectionEnd(window, position, 1);
}

namespace {

constexpr INT kEdgeStep = 8;  // window pixels a tick scrolls at the very edge, more beyond it

// How far to scroll for a pointer at v on an axis whose canvas runs from low to high.
INT BeyondEdge(INT v, LONG low, LONG high) {
    if (v <= low) return v - low - kEdgeStep;
    if (v >= high - 1) return v - (high - 1) + kEdgeStep;
    return 0;
}

}  // namespace

void SelectionDragTick(HWND window) {
    if (!App.Dragging) return;
    RECT canvas = CanvasRect(window);
    INT dx = BeyondEdge(GET_X_LPARAM(App.DragPointer), canvas.left, canvas.right);
    INT dy = BeyondEdge(GET_Y_LPARAM(App.DragPointer), canvas.top, canvas.bottom);
    if ((dx || dy) && ScrollTo(window, App.ScrollX + dx, App.ScrollY + dy))
        MoveSelectionEnd(window, App.DragPointer, 0);
}
