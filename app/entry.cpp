/*
 * Brings up the main window and pumps messages until the quit message arrives. WinMain calls
 * StartMainWindow, paints the window, opens the file named on the command line and enters
 * RunMessageLoop, whose result it returns. The class has to be registered before the window is
 * created, because creation finds MainWindowProc through the class name.
 */
#include "app/main_window.h"
#include "history/edit_history.h"
#include "resources/resource_ids.h"
#include "storage/bitmap_files.h"

using namespace win32;

namespace {

ATOM RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN));
    windowClass.hIconSm =
        static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_SMALL), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszMenuName = MAKEINTRESOURCEA(IDR_MAINMENU);
    windowClass.lpszClassName = kWindowClassName;
    return RegisterClassExA(&windowClass);
}

HWND CreateMainWindow(HINSTANCE instance) {
    return CreateWindowExA(0, kWindowClassName, "Lumatrove", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}

}  // namespace

HWND StartMainWindow(HINSTANCE instance, int showCommand) {
    // Set before the window exists: WM_CREATE arrives during CreateWindowExA, and the toolbar
    // built there loads its bitmaps from App.Instance.
    App.Instance = instance;
    if (!RegisterMainWindowClass(instance)) return nullptr;
    HWND window = CreateMainWindow(instance);
    if (window) ShowWindow(window, showCommand);
    return window;
}

int RunMessageLoop(HINSTANCE instance) {
    HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
    MSG message{};
    for (;;) {
        // An empty queue is the user looking at the result: the time to get ready for the next command.
        while (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) && PrepareNextHistoryStep()) {}
        // Zero means WM_QUIT and a negative result an error; both end the loop. The peek above
        // left its message in the queue, so it is fetched here.
        if (GetMessageA(&message, nullptr, 0, 0) <= 0) break;
        // A key taken as an accelerator has already been sent as a command, so it must not be
        // dispatched as a key as well.
        if (!TranslateAcceleratorA(message.hwnd, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    // After WM_QUIT this is the value given to PostQuitMessage.
    return static_cast<int>(message.wParam);
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    HWND window = StartMainWindow(instance, showCommand);
    // Waiting in the loop without a window would never end.
    if (!window) return 0;
    UpdateWindow(window);
    if (commandLine && *commandLine) OpenNamedImageFile(window, commandLine);
    return RunMessageLoop(instance);
}
