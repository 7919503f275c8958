// Dialog boxes are not built from their templates yet: every request fails the way the platform
// reports a dialog it cannot create.
#include "platform/win32.h"

namespace win32 {

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) { return -1; }

}  // namespace win32
