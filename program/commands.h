// Command numbers: what menu items, accelerator keys, toolbar buttons and the recent popup send.
#pragma once

#include "platform/win32.h"

inline constexpr win32::WORD ID_FILE_OPEN = 40001;
inline constexpr win32::WORD ID_FILE_SAVE = 40002;
inline constexpr win32::WORD ID_FILE_EXIT = 40004;
inline constexpr win32::WORD ID_IMAGE_BRIGHTNESS = 40005;
inline constexpr win32::WORD ID_IMAGE_COLORBALANCE = 40006;
inline constexpr win32::WORD ID_ZOOM_100 = 40007;
inline constexpr win32::WORD ID_ZOOM_200 = 40008;
inline constexpr win32::WORD ID_IMAGE_GRAYSCALE = 40009;
inline constexpr win32::WORD ID_IMAGE_SEPIA = 40010;
inline constexpr win32::WORD ID_HELP_ABOUT = 40011;
inline constexpr win32::WORD ID_EDIT_COPY = 40013;
inline constexpr win32::WORD ID_ZOOM_50 = 40016;
inline constexpr win32::WORD ID_FILTER_MAGIC = 40020;
inline constexpr win32::WORD ID_FILTER_BLUR = 40021;
inline constexpr win32::WORD ID_IMAGE_LAYER = 40022;
inline constexpr win32::WORD ID_IMAGE_INVERT = 40025;
inline constexpr win32::WORD ID_FILTER_SHARPEN = 40026;
inline constexpr win32::WORD ID_FILTER_EDGE = 40027;
inline constexpr win32::WORD ID_FILTER_ENGRAVE = 40028;
inline constexpr win32::WORD ID_FILE_SETTINGS = 40034;
inline constexpr win32::WORD ID_FILE_RECENT = 40040;
inline constexpr win32::WORD ID_EXTRACT_RED = 40041;
inline constexpr win32::WORD ID_EXTRACT_GREEN = 40042;
inline constexpr win32::WORD ID_EXTRACT_BLUE = 40043;
// Beyond the original commands: today's additions.
inline constexpr win32::WORD ID_EDIT_PASTE = 40044;
// The edit history, after the commands above.
inline constexpr win32::WORD ID_EDIT_UNDO = 40071;
inline constexpr win32::WORD ID_EDIT_REDO = 40072;
// The view's zoom steps, beyond the three fixed zooms.
inline constexpr win32::WORD ID_ZOOM_IN = 40080;
inline constexpr win32::WORD ID_ZOOM_OUT = 40081;
inline constexpr win32::WORD ID_ZOOM_FIT = 40082;
inline constexpr win32::WORD ID_RECENT_FILE1 = 21001;
inline constexpr win32::WORD ID_RECENT_FILE2 = 21002;
inline constexpr win32::WORD ID_RECENT_FILE3 = 21003;
inline constexpr win32::WORD ID_RECENT_FILE4 = 21004;

// Toolbar twins: separate numbers that run the handler of their menu item.
inline constexpr win32::WORD ID_TOOLBAR_OPEN = 10001;
inline constexpr win32::WORD ID_TOOLBAR_SAVE = 10002;
inline constexpr win32::WORD ID_TOOLBAR_BRIGHTNESS = 10003;
inline constexpr win32::WORD ID_TOOLBAR_COLORBALANCE = 10004;
inline constexpr win32::WORD ID_TOOLBAR_BLUR = 10005;
inline constexpr win32::WORD ID_TOOLBAR_LAYER = 10006;
inline constexpr win32::WORD ID_TOOLBAR_UNDO = 10007;
inline constexpr win32::WORD ID_TOOLBAR_REDO = 10008;

// The timer that repaints the canvas and moves the marquee.
inline constexpr win32::UINT_PTR RefreshTimer = 1;
