// The four files opened last, stored as "LastFile1" (newest) to "LastFile4".
#pragma once

#include "program/app_state.h"

win32::INT PushRecentFile(const char* path);
win32::INT BuildRecentMenu(win32::HWND window);
