// Resource numbers of the program's module.
#pragma once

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
