// Cursors and icons share one kind of handle. System cursors and resource icons are shared: one
// handle each, never destroyed. A cursor file is recognised by its header; a back end reads it.
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/handles.h"
#include "platform/core/module.h"
#include "platform/core/user_model.h"

namespace win32::core::user {

namespace {

// A system cursor has a systemId, a cursor loaded from a file has a path, and a resource icon has
// neither.
struct CursorObject {
    WORD systemId = 0;
    bool shared = false;
    std::string path;
};

constexpr WORD kSystemCursors[] = {32512 /* IDC_ARROW */, 32514 /* IDC_WAIT */, 32515 /* IDC_CROSS */};
constexpr std::size_t kIconDirectoryEntry = 16;

HandleTable<CursorObject, HandleKind::Icon> g_cursors;
std::map<WORD, HCURSOR> g_system;
std::map<const EmbeddedFile*, HICON> g_resourceIcons;
HCURSOR g_current = nullptr;
// Tells "no cursor chosen yet", which means the arrow, from a null cursor that a program set on
// purpose.
bool g_currentKnown = false;

WORD Read16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// An ICO or CUR directory whose entries all lie within the file, or an animated cursor's RIFF form,
// told from the first bytes of a file of fileSize bytes.
bool IsCursorOrIconFile(const BYTE* header, std::size_t headerSize, std::size_t fileSize) {
    if (headerSize >= 12 && std::memcmp(header, "RIFF", 4) == 0) return std::memcmp(header + 8, "ACON", 4) == 0;
    if (headerSize < 6 || Read16(header) != 0) return false;
    WORD type = Read16(header + 2), count = Read16(header + 4);
    // The 6-byte header is followed by 16 bytes per image, so a count of 2 needs a file of at
    // least 6 + 32 = 38 bytes.
    return (type == 1 || type == 2) && count > 0 && fileSize >= 6 + count * kIconDirectoryEntry;
}

bool IsCursorOrIconPath(LPCSTR path) {
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer; the S_ISREG test
    // then rejects anything that is not a regular file.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    BYTE header[12];
    // A short file gives a short count, which the header check receives as headerSize, so unread
    // bytes of header are not examined.
    ssize_t got = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? pread(fd, header, sizeof header, 0) : -1;
    close(fd);
    return got > 0 && IsCursorOrIconFile(header, static_cast<std::size_t>(got), static_cast<std::size_t>(st.st_size));
}

HCURSOR Add(std::unique_ptr<CursorObject> cursor) { return ToHandle<HCURSOR>(g_cursors.Add(std::move(cursor))); }

// Creates each listed cursor on first request and returns the same handle afterwards; an id
// outside the list gives null.
HCURSOR SystemCursor(WORD id) {
    if (std::find(std::begin(kSystemCursors), std::end(kSystemCursors), id) == std::end(kSystemCursors)) return nullptr;
    auto it = g_system.find(id);
    if (it != g_system.end()) return it->second;
    auto cursor = std::make_unique<CursorObject>();
    cursor->systemId = id;
    cursor->shared = true;
    return g_system[id] = Add(std::move(cursor));
}

}  // namespace

bool CursorShapeOf(HCURSOR cursor, CursorShape* shape) {
    const CursorObject* c = g_cursors.Get(cursor);
    if (!c || !shape) return false;
    shape->systemId = c->systemId;
    shape->path = c->path;
    return true;
}

// The pointer shows the arrow until a program sets another cursor.
HCURSOR CurrentCursor() {
    if (!g_currentKnown) {
        g_current = SystemCursor(32512);
        g_currentKnown = true;
    }
    return g_current;
}

// The caches hold handles into g_cursors, so they are cleared with it; a kept entry would name a
// removed object.
void ResetCursors() {
    g_cursors.Clear();
    g_system.clear();
    g_resourceIcons.clear();
    g_current = nullptr;
    g_currentKnown = false;
}

}  // namespace win32::core::user

namespace win32 {

using namespace core;
using namespace core::user;

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // Only system cursors are served: the instance must be null and the name an integer id.
    if (instance || !IS_INTRESOURCE(name)) return nullptr;
    return SystemCursor(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name)));
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    const EmbeddedFile* file = module::FindFile(instance, name, IMAGE_ICON);
    // The resource is already in memory in full, so its size serves as both header size and file
    // size.
    if (!file || !file->data || !IsCursorOrIconFile(file->data, file->size, file->size)) return nullptr;
    auto it = g_resourceIcons.find(file);
    if (it != g_resourceIcons.end() && g_cursors.Get(it->second)) return it->second;
    auto icon = std::make_unique<CursorObject>();
    icon->shared = true;
    HICON handle = Add(std::move(icon));
    // A failed Add is not remembered, so a later call tries again.
    if (handle) g_resourceIcons[file] = handle;
    return handle;
}

HCURSOR LoadCursorFromFileA(LPCSTR fileName) {
    if (!fileName || !IsCursorOrIconPath(fileName)) return nullptr;
    auto cursor = std::make_unique<CursorObject>();
    cursor->path = fileName;
    return Add(std::move(cursor));
}

HCURSOR SetCursor(HCURSOR cursor) {
    // Null is a valid argument and is stored as the current cursor; a bad handle returns null and
    // leaves the current one in place.
    if (cursor && !g_cursors.Get(cursor)) return nullptr;
    // Must run before the assignment: the first call also sets g_currentKnown, without which the
    // next CurrentCursor would replace the new cursor with the arrow.
    HCURSOR previous = CurrentCursor();
    g_current = cursor;
    if (Backend* b = GetBackend()) b->CursorChanged(cursor);
    return previous;
}

BOOL DestroyCursor(HCURSOR cursor) {
    const CursorObject* c = g_cursors.Get(cursor);
    if (!c || c->shared) return FALSE;
    g_cursors.Remove(cursor);
    // The handle was just removed, so it must not stay current; the back end is told only when the
    // destroyed cursor was the one in use.
    if (CurrentCursor() == cursor) {
        g_current = nullptr;
        if (Backend* b = GetBackend()) b->CursorChanged(nullptr);
    }
    return TRUE;
}

}  // namespace win32
