/*
 * Holds the single definition of App, which app_state.h declares for other code.
 */
#include "program/app_state.h"

using namespace win32;

AppState App{};
