// Returns the user subsystem to its state at process start, without calling any procedure.
#include "platform/core/user/model.h"

namespace win32::core::user {

void Reset() {
    ResetPaint();
    ResetWindows();
    ResetClasses();
    ResetQueue();
    ResetTimers();
    ResetMenus();
    ResetAccelerators();
    ResetCursors();
    ResetImageLists();
    ResetClipboard();
    ResetDrops();
    ResetKeyState();
}

}  // namespace win32::core::user
