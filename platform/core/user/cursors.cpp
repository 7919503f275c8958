// Cursors and icons share one kind of handle. System cursors and resource icons are shared: one
// handle each, never destroyed. Cursor files and icon resources are decoded here, once; a back end
// is handed their pictures.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/core/kernel/file_bytes.h"
#include "platform/core/handles.h"
#include "platform/core/codecs/icon_decoder.h"
#include "platform/core/module.h"
#include "platform/core/user/model.h"
#include "platform/core/world.h"

namespace win32::core::user {

namespace {

constexpr WORD kSystemCursors[] = {32512 /* IDC_ARROW */, 32514 /* IDC_WAIT */, 32515 /* IDC_CROSS */};
// The size LoadIconA asks for, as the platform's icon metrics give it.
constexpr int kIconSide = 32;
// Cursor files are a few kilobytes; a stray path is not read into memory.
constexpr std::size_t kMaxCursorFileBytes = std::size_t{16} << 20;

Cursors& C() { return S().cursors; }

HCURSOR Add(std::unique_ptr<CursorObject> cursor) { return ToHandle<HCURSOR>(C().objects.Add(std::move(cursor))); }

HCURSOR SystemCursor(WORD id) {
    if (std::find(std::begin(kSystemCursors), std::end(kSystemCursors), id) == std::end(kSystemCursors)) return nullptr;
    auto it = C().system.find(id);
    if (it != C().system.end()) return it->second;
    auto cursor = std::make_unique<CursorObject>();
    cursor->systemId = id;
    cursor->shared = true;
    return C().system[id] = Add(std::move(cursor));
}

// The image of a size nearest to cx x cy; the first one when no size is asked for.
std::size_t NearestImage(const std::vector<IconImage>& images, int cx, int cy) {
    if (cx <= 0 && cy <= 0) return 0;
    auto distance = [&](const IconImage& i) { return std::abs(i.width - cx) + std::abs(i.height - cy); };
    return static_cast<std::size_t>(std::min_element(images.begin(), images.end(), [&](const IconImage& a, const IconImage& b) {
                                        return distance(a) < distance(b);
                                    }) - images.begin());
}

}  // namespace

HICON LoadIconResource(HINSTANCE instance, LPCSTR name, int cx, int cy) {
    const EmbeddedFile* file = module::FindFile(instance, name, IMAGE_ICON);
    std::vector<IconImage> images;
    if (!file || !DecodeIconFile(file->data, file->size, &images)) return nullptr;
    const std::size_t chosen = NearestImage(images, cx, cy);
    auto it = C().resourceIcons.find({file, chosen});
    if (it != C().resourceIcons.end() && C().objects.Get(it->second)) return it->second;
    auto icon = std::make_unique<CursorObject>();
    icon->shared = true;
    icon->pictures.frames.push_back(std::move(images[chosen]));
    icon->pictures.steps.push_back({0, 0});
    HICON handle = Add(std::move(icon));
    if (handle) C().resourceIcons[{file, chosen}] = handle;
    return handle;
}

bool CursorShapeOf(HCURSOR cursor, CursorShape* shape) {
    const CursorObject* c = C().objects.Get(cursor);
    if (!c || !shape) return false;
    shape->systemId = c->systemId;
    shape->frames = c->pictures.frames;
    shape->steps.clear();
    for (const CursorAnimation::Step& s : c->pictures.steps)
        shape->steps.push_back({s.frame, (s.jiffies * 1000 + 30) / 60});
    return true;
}

bool IconImageOf(HICON icon, IconImage* image) {
    const CursorObject* c = C().objects.Get(icon);
    if (!c || c->pictures.frames.empty() || !image) return false;
    *image = c->pictures.frames[0];
    return true;
}

// The pointer shows the arrow until a program sets another cursor.
HCURSOR CurrentCursor() {
    if (!C().currentKnown) {
        C().current = SystemCursor(32512);
        C().currentKnown = true;
    }
    return C().current;
}

}  // namespace win32::core::user

namespace win32 {

using namespace core;
using namespace core::user;

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance || !IS_INTRESOURCE(name)) return nullptr;
    return SystemCursor(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name)));
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) { return LoadIconResource(instance, name, kIconSide, kIconSide); }

HCURSOR LoadCursorFromFileA(LPCSTR fileName) {
    FileBytes file;
    auto cursor = std::make_unique<CursorObject>();
    if (!fileName || !ReadWholeFile(fileName, kMaxCursorFileBytes, &file) ||
        !DecodeCursorFile(file.data.get(), file.size, &cursor->pictures))
        return nullptr;
    return Add(std::move(cursor));
}

HCURSOR SetCursor(HCURSOR cursor) {
    if (cursor && !C().objects.Get(cursor)) return nullptr;
    HCURSOR previous = CurrentCursor();
    C().current = cursor;
    if (Backend* b = GetBackend()) b->CursorChanged(cursor);
    return previous;
}

BOOL DestroyCursor(HCURSOR cursor) {
    const CursorObject* c = C().objects.Get(cursor);
    if (!c || c->shared) return FALSE;
    C().objects.Remove(cursor);
    if (CurrentCursor() == cursor) {
        C().current = nullptr;
        if (Backend* b = GetBackend()) b->CursorChanged(nullptr);
    }
    return TRUE;
}

}  // namespace win32
