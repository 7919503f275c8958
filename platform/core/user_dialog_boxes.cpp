// Modal dialog boxes: the run of each open dialog and its end.
#include <algorithm>
#include <vector>

#include "platform/core/user_model.h"

namespace win32 {

using namespace core::user;

namespace {

struct DialogRun {
    HWND dialog;
    bool ended;
    INT_PTR result;
};
std::vector<DialogRun> g_runs;

}  // namespace

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) { return -1; }

BOOL EndDialog(HWND dialog, INT_PTR result) {
    auto run = std::find_if(g_runs.begin(), g_runs.end(), [dialog](const DialogRun& r) { return r.dialog == dialog; });
    if (run == g_runs.end() || !IsWindow(dialog)) return FALSE;
    run->ended = true;
    run->result = result;
    return TRUE;
}

}  // namespace win32
