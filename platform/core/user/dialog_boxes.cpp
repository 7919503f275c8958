// Modal dialog boxes built from templates: the dialog window and its controls in template order,
// WM_INITDIALOG, the nested loop with the dialog keys, and EndDialog.
#include <algorithm>

#include "platform/core/module.h"
#include "platform/core/user/controls.h"
#include "platform/core/world.h"

namespace win32::core::user {

namespace {

constexpr LPCSTR kDialogClass = "#32770";
// Base units beyond this come from a broken font answer, not a font.
constexpr int kMaxBaseUnit = 64;
// Dialogs that open dialogs without end would otherwise exhaust the stack.
constexpr int kMaxNesting = 32;

struct DialogState {
    DLGPROC proc = nullptr;
    bool ended = false;
    INT_PTR result = 0;
    int baseX = 0;
    int baseY = 0;
};

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

DialogState* DialogOf(HWND hwnd) {
    const Window* w = WindowOf(hwnd);
    if (!w || w->cls->proc != DialogWindowProc) return nullptr;
    return OwnStateOf<DialogState>(hwnd);
}

// Rounded to the nearest pixel, halves away from zero, as the platform's MulDiv.
LONG Scale(LONG value, int base, int divisor) {
    long long product = static_cast<long long>(value) * base;
    return static_cast<LONG>((product >= 0 ? product + divisor / 2 : product - divisor / 2) / divisor);
}

RECT ToPixels(const DialogState& s, RECT units) {
    return RECT{Scale(units.left, s.baseX, 4), Scale(units.top, s.baseY, 8), Scale(units.right, s.baseX, 4),
                Scale(units.bottom, s.baseY, 8)};
}

void SendCommand(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

int DefaultButtonId(HWND dialog) {
    const Window* w = WindowOf(dialog);
    if (w)
        for (HWND child : w->children)
            if (IsDefaultPushButton(child)) return static_cast<int>(WindowOf(child)->id);
    return IDOK;
}

// What a dialog does with a message its procedure left alone.
LRESULT DefaultHandling(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CLOSE:
            SendCommand(hwnd, IDCANCEL);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) != SC_CLOSE) break;
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* s = OwnStateOf<DialogState>(hwnd);
    if (s && s->proc)
        if (INT_PTR handled = s->proc(hwnd, msg, wParam, lParam)) return handled;
    return DefaultHandling(hwnd, msg, wParam, lParam);
}

void RegisterDialogClass() { RegisterCoreClass(kDialogClass, DialogWindowProc); }

// The outer rectangle of a dialog whose client area is the template's size: centred on the
// screen, or placed from the owner's client area (the screen's corner without an owner).
RECT DialogRect(const DialogTemplate& t, const DialogState& s, HWND owner, Backend& backend) {
    Window probe;  // the insets of a top-level window follow from its style alone
    probe.style = t.style;
    RECT insets = NonClientInsets(probe);
    RECT client = ToPixels(s, RECT{t.x, t.y, t.x + t.cx, t.y + t.cy});
    int width = client.right - client.left + insets.left + insets.right;
    int height = client.bottom - client.top + insets.top + insets.bottom;
    POINT at{client.left, client.top};
    if (t.style & DS_CENTER) {
        int screenWidth = 0, screenHeight = 0;
        backend.ScreenSize(&screenWidth, &screenHeight);
        at = POINT{(screenWidth - width) / 2, (screenHeight - height) / 2};
    } else if (const Window* o = WindowOf(owner)) {
        POINT origin = ClientOrigin(*o);
        at.x += origin.x;
        at.y += origin.y;
    }
    return RECT{at.x, at.y, at.x + width, at.y + height};
}

bool CreateItems(HWND dialog, const DialogTemplate& t, HINSTANCE instance) {
    if (t.count && !t.items) return false;
    for (std::size_t i = 0; i < t.count; ++i) {
        const DialogItemTemplate& item = t.items[i];
        const DialogState* s = DialogOf(dialog);
        if (!s || !item.className) return false;
        RECT r = ToPixels(*s, RECT{item.x, item.y, item.x + item.cx, item.y + item.cy});
        HWND control = CreateWindowExA(item.exStyle, item.className, item.text ? item.text : "", item.style | WS_CHILD,
                                       r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                                       reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), instance, nullptr);
        if (!control) return false;
        if (item.style & WS_DISABLED) EnableWindow(control, FALSE);
    }
    return true;
}

HWND CreateDialogWindow(const DialogTemplate& t, HINSTANCE instance, HWND owner, Backend& backend) {
    RegisterDialogClass();
    RegisterControlClasses();
    DialogState layout;
    backend.DialogBaseUnits(t.fontName, t.pointSize, &layout.baseX, &layout.baseY);
    layout.baseX = std::clamp(layout.baseX, 1, kMaxBaseUnit);
    layout.baseY = std::clamp(layout.baseY, 1, kMaxBaseUnit);
    RECT r = DialogRect(t, layout, owner, backend);
    HWND dialog = CreateWindowExA(t.exStyle, kDialogClass, t.caption ? t.caption : "", t.style & ~WS_VISIBLE, r.left,
                                  r.top, r.right - r.left, r.bottom - r.top, owner, nullptr, instance, nullptr);
    DialogState* s = DialogOf(dialog);
    if (!s) return nullptr;
    s->baseX = layout.baseX;
    s->baseY = layout.baseY;
    if (!CreateItems(dialog, t, instance)) {
        DestroyWindow(dialog);
        return nullptr;
    }
    return dialog;
}

// The control that WM_INITDIALOG offers the keyboard focus: the first shown, enabled tab stop.
HWND FirstTabStop(HWND dialog) {
    const Window* w = WindowOf(dialog);
    if (!w) return nullptr;
    for (HWND child : w->children)
        if (const Window* c = WindowOf(child); c && c->visible && c->enabled && (c->style & WS_TABSTOP)) return child;
    return nullptr;
}

// Enter and Esc aimed at the dialog or one of its controls become its commands before the loop
// dispatches them; false once the next message is something else.
bool TakeDialogKey(HWND dialog) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) || msg.message != WM_KEYDOWN) return false;
    if ((msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE) || !MatchesFilter(msg.hwnd, dialog)) return false;
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    SendCommand(dialog, msg.wParam == VK_RETURN ? DefaultButtonId(dialog) : IDCANCEL);
    return true;
}

bool Ended(HWND dialog) {
    const DialogState* s = DialogOf(dialog);
    return !s || s->ended;
}

struct Nesting {
    Nesting() { ++S().dialogNesting; }
    ~Nesting() { --S().dialogNesting; }
};

}  // namespace

bool WindowOnTopShown() {
    for (HWND hwnd : TopLevelWindows()) {
        const Window* w = WindowOf(hwnd);
        if (w && w->visible && !w->destroying && DialogOf(hwnd) && (w->style & DS_SYSMODAL)) return true;
    }
    return false;
}

}  // namespace win32::core::user

namespace win32 {

using namespace core;
using namespace core::user;

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
    const DialogTemplate* t = module::FindDialog(instance, templateName);
    Backend* backend = GetBackend();
    if (!t || !backend || (owner && !IsWindow(owner)) || S().dialogNesting >= kMaxNesting) return -1;
    Nesting nesting;
    HWND dialog = CreateDialogWindow(*t, instance, owner, *backend);
    if (!dialog) return -1;
    DialogOf(dialog)->proc = proc;
    SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(FirstTabStop(dialog)), param);

    bool shown = false;
    RunModalLoop(owner, [&](int*) {
        if (Ended(dialog)) return true;
        if (!shown) {
            shown = true;
            ShowWindow(dialog, SW_SHOW);
            if (Backend* b = GetBackend()) b->DialogOpened(dialog, GetParent(dialog), *t);
        }
        for (;;) {
            if (Ended(dialog)) return true;
            if (!TakeDialogKey(dialog)) return false;
        }
    });

    const DialogState* s = DialogOf(dialog);
    INT_PTR result = s && s->ended ? s->result : 0;
    if (Backend* b = GetBackend(); b && shown) b->DialogClosed(dialog);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* s = DialogOf(dialog);
    if (!s) return FALSE;
    s->ended = true;
    s->result = result;
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
    const DialogState* s = DialogOf(dialog);
    if (!s || !rect || !s->baseX) return FALSE;
    *rect = ToPixels(*s, *rect);
    return TRUE;
}

}  // namespace win32
