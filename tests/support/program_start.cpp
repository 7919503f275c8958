/*
 * Brings the program to its starting state and opens its main window without running a message
 * loop. The order in StartProgram matters: the core is reset with no back end attached, the new
 * one is attached next, and the module and window are made last, so they belong to the fresh core.
 */
#include "tests/support/program_start.h"

#include "app/main_window.h"
#include "program/app_state.h"
#include "resources/resource_script.h"
#include "tests/support/core_inspection.h"

using namespace win32;

namespace support {

HINSTANCE FreshProgram(bool splashShown) {
    App = AppState{};
    App.SplashShown = splashShown ? 1 : 0;
    return CreateModuleInstance(&kResourceScript);
}

HWND StartProgram(core::Backend& backend) {
    core::SetBackend(nullptr);
    core::ResetCoreState();
    core::SetBackend(&backend);
    return StartMainWindow(FreshProgram(true), SW_SHOWNORMAL);
}

void SetClientSize(HWND window, int width, int height) {
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    // The frame's thickness is the outer size less the client size, whose left and top are 0. An
    // outer width of 120 around a client of 100 makes a request for 300 move the window to 320.
    MoveWindow(window, 0, 0, width + (outer.right - outer.left) - client.right,
               height + (outer.bottom - outer.top) - client.bottom, FALSE);
}

}  // namespace support
