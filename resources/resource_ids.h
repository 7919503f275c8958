// Resource numbers of the program's module, and the control ids inside its dialogs.
#pragma once

// Numbers that tie the resource tables to the code that asks for them. The IDR, IDD, IDI and IDB
// values name whole resources, and the IDC values name controls inside a dialog.
inline constexpr int IDR_MAINMENU = 101;
inline constexpr int IDD_BRIGHTNESS = 102;
inline constexpr int IDD_COLORBALANCE = 103;
inline constexpr int IDI_MAIN = 104;
inline constexpr int IDI_SMALL = 105;
inline constexpr int IDD_ABOUT = 106;
inline constexpr int IDB_TOOLBAR = 110;
inline constexpr int IDB_TOOLBAR_HOT = 111;
inline constexpr int IDR_ACCELERATORS = 113;
inline constexpr int IDB_CHECKER = 126;
inline constexpr int IDD_SETTINGS = 128;

// Brightness and colour balance.
inline constexpr int IDC_BRIGHTNESS_SLIDER = 1000;
inline constexpr int IDC_RED_SLIDER = 1001;
// Blue precedes green, so the ids do not run in red, green, blue order. Control ids need to differ
// only within one dialog: the about box uses 1003 too.
inline constexpr int IDC_BLUE_SLIDER = 1002;
inline constexpr int IDC_GREEN_SLIDER = 1003;
inline constexpr int IDC_APPLY_SELECTION = 1004;
inline constexpr int IDC_APPLY_WHOLE = 1005;

// Settings.
inline constexpr int IDC_SPEED_FAST = 1009;
inline constexpr int IDC_SPEED_SLOW = 1010;
inline constexpr int IDC_SPEED_NORMAL = 1011;
inline constexpr int IDC_SPEED_TURTLE = 1012;
inline constexpr int IDC_CHECK_BACKGROUND = 1013;
