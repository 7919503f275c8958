// The four files opened last, stored as "LastFile1" (newest) to "LastFile4".
#pragma once

#include "app/app_state.h"

INT PushRecentFile(const char* path);
INT BuildRecentMenu(HWND window);
