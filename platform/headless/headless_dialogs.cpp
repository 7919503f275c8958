// Dialogs under the headless back end: each one that opens takes the next scripted action, which
// runs as the first step of its loop.
#include <string>

#include "platform/headless/headless_backend.h"

namespace win32::headless {

void HeadlessBackend::OnDialog(int templateId, std::function<void(HWND dialog)> action) {
    dialogScripts_.push_back(ScriptedDialog{templateId, std::move(action)});
}

void HeadlessBackend::DialogOpened(HWND dialog, HWND owner, const DialogTemplate& t) {
    // Recorded before the checks below, so a dialog that was not scripted is still listed when
    // they throw.
    dialogs_.push_back(DialogRecord{t.id, dialog, owner, owner && !IsWindowEnabled(owner)});
    std::string what = "dialog " + std::to_string(t.id);
    if (dialogScripts_.empty()) throw StuckError(what + " opened with no scripted action");
    if (dialogScripts_.front().templateId != t.id)
        throw StuckError(what + " opened, but the next scripted dialog is " +
                         std::to_string(dialogScripts_.front().templateId));
    std::function<void(HWND)> action = std::move(dialogScripts_.front().action);
    dialogScripts_.pop_front();
    // Put ahead of the steps already queued, so the action runs at the dialog's first wait and the
    // older steps follow it.
    steps_.push_front([dialog, action = std::move(action)] {
        // The dialog may be gone by the time the step runs, and an empty action just leaves it
        // open for later steps.
        if (IsWindow(dialog) && action) action(dialog);
    });
}

void HeadlessBackend::Click(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    RECT r;
    if (!control || !GetClientRect(control, &r))
        throw StuckError("a step clicks control " + std::to_string(id) + ", which the dialog does not have");
    // A client rectangle starts at 0, 0, so halving right and bottom gives the centre: 75 by 23 is
    // clicked at 37, 11.
    MouseDown(control, r.right / 2, r.bottom / 2);
    MouseUp(control, r.right / 2, r.bottom / 2);
}

}  // namespace win32::headless
