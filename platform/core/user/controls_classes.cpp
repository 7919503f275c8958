// The predefined control classes, registered the first time a dialog needs them.
#include "platform/core/user/controls.h"

namespace win32::core::user {

namespace {

// Registers the predefined control classes from one table and gives controls their shared helpers:
// the test for clicks, the notice to the back end and the WM_COMMAND to the parent.
struct PredefinedClass {
    LPCSTR name;
    WNDPROC proc;
};
const PredefinedClass kControlClasses[] = {
    {WC_BUTTONA, ButtonProc},
    {WC_STATICA, DefWindowProcA},
    {TRACKBAR_CLASSA, TrackbarProc},
    {UPDOWN_CLASSA, UpDownProc},
};

}  // namespace

void RegisterControlClasses() {
    for (const PredefinedClass& c : kControlClasses) RegisterCoreClass(c.name, c.proc);
}

bool TakesClicks(HWND hwnd) {
    const Window* w = WindowOf(hwnd);
    if (!w || !w->visible || !w->enabled) return false;
    const Window* parent = WindowOf(w->parent);
    // Only the direct parent is asked; a control without a live parent depends on its own state
    // alone.
    return !parent || parent->enabled;
}

void AnnounceChange(HWND control) {
    if (Backend* b = GetBackend()) b->ControlChanged(control);
}

void NotifyParent(HWND control, WORD code) {
    const Window* w = WindowOf(control);
    if (!w || !WindowOf(w->parent)) return;
    // The parent finds the control's id in the low word and the notification code in the high
    // word.
    SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(control));
}

}  // namespace win32::core::user
