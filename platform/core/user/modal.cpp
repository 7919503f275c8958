// The one nested modal loop, and message boxes on top of it.
#include <exception>

#include "platform/core/user/model.h"
#include "platform/core/world.h"

namespace win32::core::user {

namespace {

// Counts nested loops; the destructor lowers the count on every way out, exceptions included.
struct ModalDepth {
    ModalDepth() { ++S().modalDepth; }
    ~ModalDepth() { --S().modalDepth; }
};

}  // namespace

bool InModalLoop() { return S().modalDepth > 0; }

OwnerDisabled::OwnerDisabled(HWND owner) {
    HWND root = RootOf(owner);
    // A root that is already disabled is not recorded, so an inner loop doesn't enable what an
    // outer one disabled.
    if (root && IsWindowEnabled(root)) {
        EnableWindow(root, FALSE);
        disabled_ = root;
    }
}

// While an error unwinds out of a loop, no procedure is called: the flag alone is restored.
OwnerDisabled::~OwnerDisabled() {
    // Looked up again because the window may have been destroyed while the loop ran.
    Window* w = WindowOf(disabled_);
    if (!w) return;
    if (std::uncaught_exceptions() > 0)
        w->enabled = true;
    else
        EnableWindow(disabled_, TRUE);
}

int RunModalLoop(HWND owner, const std::function<bool(int* result)>& done) {
    OwnerDisabled disabled(owner);
    // Declared after the owner guard and so destroyed first: the depth has dropped by the time the
    // owner is enabled again.
    ModalDepth depth;
    int result = 0;
    for (;;) {
        if (done(&result)) return result;
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Posted again so that the enclosing loop sees the quit too.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return 0;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        Backend* b = GetBackend();
        if (!b) return 0;
        // The deadline keeps an idle wait from sleeping past the next timer.
        b->WaitForEvents(NextTimerDeadline());
    }
}

int RunBackendModal(HWND owner, const std::function<ModalId(Backend&)>& open, FileDialogResult* file) {
    Backend* b = GetBackend();
    if (!b) return 0;
    ModalId id = 0;
    bool finished = false;
    int result = RunModalLoop(owner, [&](int* answer) {
        // The first call opens the UI and goes straight on to poll it; an id of 0 means it could
        // not open and ends the loop with result 0.
        if (!id && !(id = open(*b))) return finished = true;
        return finished = b->PollModal(id, answer, file);
    });
    // Reached with the UI still open when WM_QUIT ended the loop.
    if (id && !finished) b->CloseModal(id);
    return result;
}

}  // namespace win32::core::user

namespace win32 {

using namespace core;
using namespace core::user;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (owner && !IsWindow(owner)) return 0;
    MessageBoxRequest request{owner, text ? text : "", caption ? caption : "Error", type, WindowOnTopShown()};
    return RunBackendModal(owner, [&](Backend& b) { return b.OpenMessageBox(request); }, nullptr);
}

}  // namespace win32
