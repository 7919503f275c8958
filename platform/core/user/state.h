// The user subsystem's part of the core's world: every window, class, message, timer, menu,
// cursor and the clipboard, grouped by the source that keeps them.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/codecs/bmp_decoder.h"
#include "platform/core/codecs/icon_decoder.h"
#include "platform/core/handles.h"
#include "platform/core/user/model.h"
#include "platform/core/user/repeated_loads.h"
#include "platform/win32.h"

namespace win32::core::user {

// ---- queue (user/queue.cpp)
struct Queued {
    MSG msg;
    bool input;
};
struct Queue {
    std::deque<Queued> posted;
    bool quitPending = false;
    int quitCode = 0;
    POINT cursorPos{0, 0};
};

// ---- timers (user/timers.cpp)
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    TIMERPROC proc;
    std::uint64_t deadline;
};
struct Timers {
    std::vector<Timer> armed;
    UINT_PTR nextThreadTimerId = 1;
};

// ---- painting (user/paint.cpp)
struct IssuedDC {
    HDC hdc;
    HWND hwnd;  // null for the screen's DC
    bool paint;
    RECT clip;
};

// ---- menus (user/menus.cpp)
struct MenuItem {
    UINT flags;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
    UINT id;
    std::string text;
    HMENU popup;
};
struct Menu {
    std::vector<MenuItem> items;
};

// ---- accelerators (user/accelerators.cpp)
struct AcceleratorEntries {
    std::vector<ACCEL> entries;
};
struct Accelerators {
    HandleTable<AcceleratorEntries, HandleKind::Accelerators> tables;
    // A resource is loaded once; loading it again gives the same handle, as the platform's does.
    std::map<const AcceleratorTable*, HACCEL> loaded;
};

// ---- cursors and icons (user/cursors.cpp)
struct CursorObject {
    WORD systemId = 0;
    bool shared = false;
    CursorAnimation pictures;  // empty for system cursors
};
struct Cursors {
    HandleTable<CursorObject, HandleKind::Icon> objects;
    std::map<WORD, HCURSOR> system;
    std::map<std::pair<const EmbeddedFile*, std::size_t>, HICON> resourceIcons;
    HCURSOR current = nullptr;
    bool currentKnown = false;
};

// ---- the clipboard (user/clipboard.cpp)
struct Clipboard {
    bool open = false;
    HWND openedBy = nullptr;
    HBITMAP content = nullptr;  // owned by the clipboard
    HDROP files = nullptr;      // owned by the clipboard
    std::vector<std::uint8_t> foreignImage;  // another program's image file, not decoded yet
};

// ---- dropped files (user/drops.cpp): the paths behind each HDROP not yet finished
struct Drops {
    std::map<HDROP, std::vector<std::string>> lists;
    std::uintptr_t last = 0;
};

// ---- image lists (user/image_lists.cpp)
struct ImageList {
    std::vector<IconImage> cells;
};

// ---- image loading (user/image_loading.cpp): the buffer every BMP file is read through, a band
// at a time; its bytes mean nothing from one load to the next.
struct alignas(64) ReadBand {
    std::uint8_t bytes[kBmpBandBytes];
};

// ---- repeated loads (user/repeated_loads.cpp): the last file loaded, what was asked of it and the
// bitmap it gave, with that bitmap's content version then; a stale handle finds no bitmap.
struct LastLoad {
    LoadRequest request;
    HBITMAP bitmap = nullptr;
    std::uint64_t version = 0;
};

struct State {
    HandleTable<Window, HandleKind::Window> windows;
    std::vector<HWND> windowOrder;  // creation order
    std::vector<std::unique_ptr<WindowClass>> classes;
    Queue queue;
    Timers timers;
    std::vector<IssuedDC> issuedDCs;
    HandleTable<Menu, HandleKind::Menu> menus;
    Accelerators accelerators;
    Cursors cursors;
    Clipboard clipboard;
    Drops drops;
    HandleTable<ImageList, HandleKind::ImageList> imageLists;
    std::array<BYTE, 256> keys{};  // GetKeyState's bits (user/keyboard.cpp)
    int dialogNesting = 0;         // dialog boxes open one inside another (user/dialog_boxes.cpp)
    std::unique_ptr<ReadBand> readBand;  // made by the first load
    // The bytes of the last file of another image format, kept so the next load need not make
    // and zero their pages again (user/image_loading.cpp).
    std::vector<std::uint8_t> imageFileBytes;
    int modalDepth = 0;  // modal loops running one inside another (user/modal.cpp)
    LastLoad lastLoad;
};

}  // namespace win32::core::user
