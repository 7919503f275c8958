#include "tests/support/program_start.h"

#include "program/app_state.h"
#include "resources/resource_script.h"

using namespace win32;

namespace support {

HINSTANCE FreshProgram(bool splashShown) {
    App = AppState{};
    App.SplashShown = splashShown ? 1 : 0;
    return CreateModuleInstance(&kResourceScript);
}

void SetClientSize(HWND window, int width, int height) {
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    MoveWindow(window, 0, 0, width + (outer.right - outer.left) - client.right,
               height + (outer.bottom - outer.top) - client.bottom, FALSE);
}

}  // namespace support
