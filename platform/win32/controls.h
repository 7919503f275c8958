// Dialogs built from templates, the common controls and the common file dialogs.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/windows.h"

namespace win32 {

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};
using OPENFILENAME = OPENFILENAMEA;

// ---------------------------------------------------------------- common dialogs: constants
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

// ---------------------------------------------------------------- dialogs and common controls
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
// Dialog units of a dialog's font to pixels, as its template's rectangles are converted.
BOOL MapDialogRect(HWND dialog, RECT* rect);
HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id);
inline constexpr LPCSTR STATUSCLASSNAMEA = "msctls_statusbar32";
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;
inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr UINT UDM_GETPOS = WM_USER + 104;
inline constexpr WPARAM SC_CLOSE = 0xF060;
// WM_HSCROLL codes of a trackbar; an up-down control sends WM_VSCROLL with the SB_ codes.
inline constexpr WORD TB_LINEUP = 0;
inline constexpr WORD TB_LINEDOWN = 1;
inline constexpr WORD TB_PAGEUP = 2;
inline constexpr WORD TB_PAGEDOWN = 3;
inline constexpr WORD TB_THUMBPOSITION = 4;
inline constexpr WORD TB_THUMBTRACK = 5;
inline constexpr WORD TB_TOP = 6;
inline constexpr WORD TB_BOTTOM = 7;
inline constexpr WORD TB_ENDTRACK = 8;

// Template styles of dialogs and their controls.
inline constexpr DWORD DS_SYSMODAL = 0x0002;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_CENTER = 0x0800;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD BS_FLAT = 0x8000;
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;
inline constexpr DWORD SS_SUNKEN = 0x1000;
inline constexpr DWORD TBS_HORZ = 0x0000;
inline constexpr DWORD TBS_NOTICKS = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;
inline constexpr LPCSTR WC_BUTTONA = "BUTTON";
inline constexpr LPCSTR WC_STATICA = "STATIC";
inline constexpr LPCSTR TRACKBAR_CLASSA = "msctls_trackbar32";
inline constexpr LPCSTR UPDOWN_CLASSA = "msctls_updown32";

// ---------------------------------------------------------------- toolbar and image lists
// The platform's record is 20 bytes on 32-bit builds; programs pass sizeof of this one, which
// CreateToolbarEx checks.
struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[6];
    DWORD_PTR dwData;
    INT_PTR iString;
};
inline constexpr BYTE TBSTATE_ENABLED = 0x04;
inline constexpr BYTE TBSTYLE_BUTTON = 0x00;
inline constexpr BYTE TBSTYLE_SEP = 0x01;
inline constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
inline constexpr DWORD CCS_TOP = 0x0001;
inline constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;  // wParam: command; LOWORD(lParam): enable
inline constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
inline constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
inline constexpr UINT TB_SETHOTIMAGELIST = WM_USER + 52;
inline constexpr LPCSTR TOOLBARCLASSNAMEA = "ToolbarWindow32";
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFF;

// A toolbar along the top of the parent's client area whose buttons show the bitmap's cells of
// buttonWidth x buttonHeight; its height is the platform's.
HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int bitmapCount, HINSTANCE bitmapInstance, UINT_PTR bitmapId,
                     const TBBUTTON* buttons, int buttonCount, int buttonWidth, int buttonHeight, int bitmapWidth,
                     int bitmapHeight, UINT buttonStructSize);
// A bitmap resource cut into cells cx pixels wide; pixels of the mask colour are transparent
// (CLR_NONE: none are). Only IMAGE_BITMAP is offered.
HIMAGELIST ImageList_LoadImageA(HINSTANCE instance, LPCSTR bitmap, int cx, int grow, COLORREF mask, UINT type, UINT flags);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_Destroy(HIMAGELIST list);

// ---------------------------------------------------------------- common dialogs: calls
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);

}  // namespace win32
