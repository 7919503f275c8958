/*
 * Creates the toolbar from a fixed button table and records its handle, hot images and height in
 * App. Each button sends its own command number, which the command table maps to the same handler
 * as the menu entry. The toolbar must exist before its style, height and hot images can be dealt
 * with, so creation comes first.
 */
#include "app/toolbar.h"

#include <iterator>

#include "program/commands.h"
#include "resources/resource_ids.h"

using namespace win32;

namespace {

constexpr UINT kToolbarId = 10001;
// Eight images: the six of the commands, then undo and redo.
constexpr int kDeclaredImages = 8;
constexpr int kCellSide = 16;
constexpr int kBitmapWidth = 48;
constexpr int kHotImageGrowth = 8;
// Pixels of this grey become transparent in the hot images.
constexpr COLORREF kHotImageMask = 0xC0C0C0;

// The first value is the image index and the second the command number; a separator uses neither.
// The indexes run from 0 to 7, so another image also needs a larger kDeclaredImages.
const TBBUTTON kButtons[] = {
    {0, ID_TOOLBAR_OPEN, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {1, ID_TOOLBAR_SAVE, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
    {2, ID_TOOLBAR_BRIGHTNESS, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {3, ID_TOOLBAR_COLORBALANCE, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
    {4, ID_TOOLBAR_BLUR, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {5, ID_TOOLBAR_LAYER, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    // The edit history's, enabled while there is something to undo or redo.
    {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
    {6, ID_TOOLBAR_UNDO, 0, TBSTYLE_BUTTON, {}, 0, 0},
    {7, ID_TOOLBAR_REDO, 0, TBSTYLE_BUTTON, {}, 0, 0},
};

}  // namespace

void CreateMainToolbar(HWND window) {
    App.Toolbar = CreateToolbarEx(window, WS_CHILD | WS_VISIBLE | CCS_TOP, kToolbarId, kDeclaredImages, App.Instance,
                                  IDB_TOOLBAR, kButtons, static_cast<int>(std::size(kButtons)), kCellSide, kCellSide,
                                  kBitmapWidth, kCellSide, sizeof(TBBUTTON));
    // The current style is read back first so that adding tooltips loses none of its bits.
    SetWindowLongA(App.Toolbar, GWL_STYLE, GetWindowLongA(App.Toolbar, GWL_STYLE) | static_cast<LONG>(TBSTYLE_TOOLTIPS));
    App.HotImageList = ImageList_LoadImageA(App.Instance, MAKEINTRESOURCEA(IDB_TOOLBAR_HOT), kCellSide, kHotImageGrowth,
                                            kHotImageMask, IMAGE_BITMAP, LR_DEFAULTCOLOR);
    RECT bounds{};
    GetWindowRect(App.Toolbar, &bounds);
    // GetWindowRect gives screen coordinates, so only the difference is useful: a top of 120 and a
    // bottom of 148 give an offset of 28.
    App.ToolbarOffset = bounds.bottom - bounds.top;
    SendMessageA(App.Toolbar, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(App.HotImageList));
}
