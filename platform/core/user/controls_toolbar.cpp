// The toolbar: a row of buttons along the top of its parent, each showing a cell of an image
// strip, or the hot image list's cell while the pointer is over it. A button pressed and released
// over itself sends its command to the parent; separators only take room.
#include <algorithm>

#include "platform/core/user/controls.h"

namespace win32::core::user {

namespace {

// The platform shows a strip's light grey as the button face, whatever colour the face has.
constexpr COLORREF kButtonFace = 0xC0C0C0;
constexpr int kMaxButtons = 1000;

// The rectangle is in the toolbar's client coordinates and is laid out once, in CreateToolbarEx.
struct Button {
    int image;
    WORD command;
    BYTE state;
    BYTE style;
    RECT rect;
};

struct ToolbarState {
    std::vector<Button> buttons;
    // The number of cells the creator declared; a button with an image index at or past it is
    // shown without an image.
    int declaredImages = 0;
    HIMAGELIST images = nullptr;  // the toolbar's own, made from the strip
    // Belongs to the program that set it, so WM_DESTROY leaves it alone.
    HIMAGELIST hotImages = nullptr;
    // Both this and pressed are indexes into buttons, with -1 for none.
    int hot = -1;
    int pressed = -1;
};

bool IsSeparator(const Button& b) { return b.style & TBSTYLE_SEP; }
bool Clickable(const Button& b) { return !IsSeparator(b) && (b.state & TBSTATE_ENABLED); }

// The casts to SHORT keep points left of or above the client area negative: a word of 0xFFFF
// becomes -1, not 65535.
POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                 static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
}

// The clickable button under a point of the toolbar, or -1.
int ButtonAt(HWND hwnd, const ToolbarState& s, LPARAM lParam) {
    // While the toolbar cannot take clicks no button is found, so hovering, pressing and releasing
    // all see -1.
    if (!TakesClicks(hwnd)) return -1;
    const POINT p = PointOf(lParam);
    for (std::size_t i = 0; i < s.buttons.size(); ++i) {
        const Button& b = s.buttons[i];
        // Right and bottom edges are exclusive, so the edge shared by two neighbours belongs to
        // the right one alone.
        if (Clickable(b) && p.x >= b.rect.left && p.x < b.rect.right && p.y >= b.rect.top && p.y < b.rect.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Announces only a real change, since mouse moves within one button would otherwise make the back
// end redraw for nothing.
void SetHot(HWND hwnd, ToolbarState& s, int hot) {
    if (s.hot == hot) return;
    s.hot = hot;
    AnnounceChange(hwnd);
}

}  // namespace

LRESULT ToolbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ToolbarState* s = OwnStateOf<ToolbarState>(hwnd);
    if (!s) return 0;
    switch (msg) {
        case TB_BUTTONCOUNT:
            return static_cast<LRESULT>(s->buttons.size());
        case TB_ENABLEBUTTON:
        case TB_ISBUTTONENABLED: {
            // Separators are passed over even if their command number matches; among buttons with
            // the same command the first one answers.
            auto b = std::find_if(s->buttons.begin(), s->buttons.end(),
                                  [&](const Button& x) { return !IsSeparator(x) && x.command == LOWORD(wParam); });
            if (b == s->buttons.end()) return 0;
            if (msg == TB_ISBUTTONENABLED) return (b->state & TBSTATE_ENABLED) ? TRUE : FALSE;
            const BYTE state = LOWORD(static_cast<std::uintptr_t>(lParam)) ? b->state | TBSTATE_ENABLED
                                                                            : b->state & ~TBSTATE_ENABLED;
            if (state != b->state) {
                b->state = state;
                // Disabling the hot or pressed button forgets both, so releasing the mouse
                // afterwards sends no command.
                if (!Clickable(*b) && (s->hot == b - s->buttons.begin() || s->pressed == b - s->buttons.begin()))
                    s->hot = s->pressed = -1;
                AnnounceChange(hwnd);
            }
            return TRUE;
        }
        case TB_SETHOTIMAGELIST: {
            HIMAGELIST previous = s->hotImages;
            s->hotImages = reinterpret_cast<HIMAGELIST>(lParam);
            AnnounceChange(hwnd);
            // The previous list goes back to the caller and is not destroyed here.
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_MOUSEMOVE:
            SetHot(hwnd, *s, ButtonAt(hwnd, *s, lParam));
            return 0;
        case WM_MOUSELEAVE:
            SetHot(hwnd, *s, -1);
            return 0;
        case WM_LBUTTONDOWN:
            s->pressed = ButtonAt(hwnd, *s, lParam);
            // A press also makes the button hot, because a button is shown as pressed only while
            // it is both; a press may come without a move before it.
            s->hot = s->pressed;
            AnnounceChange(hwnd);
            return 0;
        case WM_LBUTTONUP: {
            const int released = ButtonAt(hwnd, *s, lParam);
            const int pressed = s->pressed;
            // The press is cleared and announced before the command is sent, as the parent's
            // handler runs inside SendMessageA and may change or destroy the toolbar.
            s->pressed = -1;
            s->hot = released;
            AnnounceChange(hwnd);
            const Window* w = WindowOf(hwnd);
            // Pressing button 2 and releasing over button 3, or over no button, sends nothing.
            if (pressed >= 0 && pressed == released && w && WindowOf(w->parent))
                SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(s->buttons[static_cast<std::size_t>(pressed)].command, BN_CLICKED),
                             reinterpret_cast<LPARAM>(hwnd));
            return 0;
        }
        case WM_DESTROY:
            ImageList_Destroy(s->images);
            // Cleared so that the destroyed list cannot be used through this state.
            s->images = nullptr;
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Fills a snapshot of the buttons for drawing, replacing what the vector held. The test of the
// procedure matters because OwnStateOf would otherwise make a ToolbarState in a window of another
// kind that has no state yet.
bool ToolbarButtonsOf(HWND toolbar, std::vector<ToolbarButtonView>* buttons) {
    const Window* w = WindowOf(toolbar);
    if (!w || !buttons || w->proc != ToolbarProc) return false;
    const ToolbarState* s = OwnStateOf<ToolbarState>(toolbar);
    buttons->clear();
    for (std::size_t i = 0; i < s->buttons.size(); ++i) {
        const Button& b = s->buttons[i];
        const int index = static_cast<int>(i);
        const bool shown = !IsSeparator(b) && b.image >= 0 && b.image < s->declaredImages;
        // Pressed is reported only while the button is also hot: dragging off it shows it
        // released, and dragging back shows it pressed again.
        buttons->push_back(ToolbarButtonView{b.rect, IsSeparator(b), Clickable(b) && TakesClicks(toolbar),
                                             s->hot == index, s->pressed == index && s->hot == index, b.command,
                                             shown ? ImageListCell(s->images, b.image) : IconImage{},
                                             shown ? ImageListCell(s->hotImages, b.image) : IconImage{},
                                             !IsSeparator(b) && !(b.state & TBSTATE_ENABLED)});
    }
    return true;
}

// Turns a button index into mouse messages, so that input from outside passes through the same hit
// test and press tracking as real mouse input. The messages are posted, not handled before this
// returns.
void PostToolbarInput(HWND toolbar, int index, ToolbarInput input) {
    const Window* w = WindowOf(toolbar);
    if (!w || w->proc != ToolbarProc) return;
    const ToolbarState* s = OwnStateOf<ToolbarState>(toolbar);
    // An index out of range stands for a point outside the client area, which lets a release away
    // from the buttons cancel a press.
    POINT at{-1, -1};
    if (index >= 0 && static_cast<std::size_t>(index) < s->buttons.size()) {
        const RECT& r = s->buttons[static_cast<std::size_t>(index)].rect;
        // The middle of the button: edges at 2 and 24 give 13.
        at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    const LPARAM point = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
    switch (input) {
        case ToolbarInput::Enter: PostInput(toolbar, WM_MOUSEMOVE, 0, point); break;
        case ToolbarInput::Press: PostInput(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, point); break;
        case ToolbarInput::Release: PostInput(toolbar, WM_LBUTTONUP, 0, point); break;
        case ToolbarInput::Leave: PostInput(toolbar, WM_MOUSELEAVE, 0, 0); break;
    }
}

}  // namespace win32::core::user

namespace win32 {

using namespace core::user;

HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int bitmapCount, HINSTANCE bitmapInstance, UINT_PTR bitmapId,
                     const TBBUTTON* buttons, int buttonCount, int buttonWidth, int buttonHeight, int, int,
                     UINT buttonStructSize) {
    if (!IsWindow(parent) || buttonStructSize != sizeof(TBBUTTON) || buttonCount < 0 || buttonCount > kMaxButtons ||
        (buttonCount > 0 && !buttons) || buttonWidth <= 0 || buttonHeight <= 0)
        return nullptr;
    RegisterCoreClass(TOOLBARCLASSNAMEA, ToolbarProc);
    // Created without a size, which DockToParent settles once the height is known; the instance is
    // taken from the parent.
    HWND bar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", style | WS_CHILD, 0, 0, 0, 0, parent,
                               reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)),
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)), nullptr);
    ToolbarState* s = OwnStateOf<ToolbarState>(bar);
    // Also catches a failed CreateWindowExA, since a bad handle has no state.
    if (!s) return nullptr;
    const WindowMetrics& m = Metrics();
    s->declaredImages = std::max(bitmapCount, 0);
    s->images = LoadImageList(bitmapInstance, reinterpret_cast<LPCSTR>(bitmapId), buttonWidth, kButtonFace);
    int x = m.toolbarBorder;
    const int top = m.toolbarBorder, bottom = top + buttonHeight + m.toolbarPadding;
    for (int i = 0; i < buttonCount; ++i) {
        const TBBUTTON& t = buttons[i];
        // With a border of 2, a padding of 6 and a width of 16, the first button spans 2 to 24 and
        // the next starts at 24; a separator advances x by its own width instead.
        const int width = (t.fsStyle & TBSTYLE_SEP) ? m.toolbarSeparator : buttonWidth + m.toolbarPadding;
        s->buttons.push_back(Button{t.iBitmap, static_cast<WORD>(t.idCommand), t.fsState, t.fsStyle, RECT{x, top, x + width, bottom}});
        x += width;
    }
    // Adding the border once more leaves the same space below the buttons as above them.
    DockToParent(bar, DockEdge::Top, bottom + m.toolbarBorder);
    return bar;
}

}  // namespace win32
