// Basic types, handles and the records every subsystem shares.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32 {

// ---------------------------------------------------------------- basic types
// LONG, DWORD and COLORREF are 32-bit whatever the machine's long is.
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using INT = std::int32_t;
using BOOL = std::int32_t;
using SHORT = std::int16_t;
using CHAR = char;
using COLORREF = DWORD;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using ATOM = WORD;
using REGSAM = DWORD;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using SIZE_T = std::size_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Handles are opaque and typed; their values are never dereferenced. A null, stale or
// wrong-kind handle makes every call fail the way the platform reports failure.
#define LUMATROVE_DECLARE_HANDLE(name) \
    struct name##__ { int unused; };   \
    using name = name##__*
LUMATROVE_DECLARE_HANDLE(HWND);
LUMATROVE_DECLARE_HANDLE(HDC);
LUMATROVE_DECLARE_HANDLE(HBITMAP);
LUMATROVE_DECLARE_HANDLE(HBRUSH);
LUMATROVE_DECLARE_HANDLE(HMENU);
LUMATROVE_DECLARE_HANDLE(HICON);
LUMATROVE_DECLARE_HANDLE(HINSTANCE);
LUMATROVE_DECLARE_HANDLE(HKEY);
LUMATROVE_DECLARE_HANDLE(HACCEL);
LUMATROVE_DECLARE_HANDLE(HIMAGELIST);
LUMATROVE_DECLARE_HANDLE(HDROP);
#undef LUMATROVE_DECLARE_HANDLE
using HCURSOR = HICON;
using HMODULE = HINSTANCE;
using HGDIOBJ = void*;
using HANDLE = void*;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// ---------------------------------------------------------------- records
struct POINT {
    LONG x;
    LONG y;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// Resource and cursor ids travel as integers in a pointer, as the platform's MAKEINTRESOURCE.
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }
inline LPCSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }

}  // namespace win32
