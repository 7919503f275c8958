// Resources of a module: menus, accelerators, dialog templates and embedded files, as data.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"
#include "platform/win32/windows.h"

namespace win32 {

// ---------------------------------------------------------------- resources of a module
// The program describes its resources as data, in the order a resource script gives them.
struct MenuItemTemplate {
    UINT flags;  // MF_STRING, MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
    WORD id;     // command number; 0 for popups and separators
    LPCSTR text;
    const MenuItemTemplate* items;  // children of a popup
    std::size_t count;
};
struct MenuTemplate {
    WORD id;
    const MenuItemTemplate* items;
    std::size_t count;
};
struct AcceleratorTable {
    WORD id;
    const ACCEL* entries;
    std::size_t count;
};
struct EmbeddedFile {  // a BMP or ICO file built into the binary
    WORD id;
    UINT type;  // IMAGE_BITMAP or IMAGE_ICON
    const BYTE* data;
    std::size_t size;
};
// Dialog templates in dialog units; an item's class is a predefined name ("BUTTON", "STATIC",
// "msctls_trackbar32", "msctls_updown32") and its style carries the BS_/SS_ kind bits.
struct DialogItemTemplate {
    LPCSTR className;
    LPCSTR text;
    int id;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
};
struct DialogTemplate {
    WORD id;
    bool extended;  // DIALOGEX
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    LPCSTR caption;
    WORD pointSize;
    LPCSTR fontName;
    const DialogItemTemplate* items;
    std::size_t count;
};
struct ResourceScript {
    const MenuTemplate* menus;
    std::size_t menuCount;
    const AcceleratorTable* accelerators;
    std::size_t acceleratorCount;
    const DialogTemplate* dialogs;
    std::size_t dialogCount;
    const EmbeddedFile* files;
    std::size_t fileCount;
};
// Makes the module instance that owns a resource script (the process entry does this once).
HINSTANCE CreateModuleInstance(const ResourceScript* script);

}  // namespace win32
