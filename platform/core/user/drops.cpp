// Files dropped on a window: the paths a back end hands over, held behind an HDROP until the
// program finishes with them.
#include <algorithm>
#include <cstring>

#include "platform/core/user/model.h"
#include "platform/core/world.h"

namespace win32::core::user {
HDROP MakeDrop(std::vector<std::string> paths) {
    Drops& drops = S().drops;
    auto drop = reinterpret_cast<HDROP>(++drops.last);
    drops.lists[drop] = std::move(paths);
    return drop;
}

void FreeDrop(HDROP drop) { S().drops.lists.erase(drop); }

bool DropFiles(HWND hwnd, std::vector<std::string> paths) {
    Window* w = WindowOf(hwnd);
    // A file opened under a dialog would change the image the dialog works on.
    if (!w || !w->acceptsFiles || !IsWindowEnabled(hwnd) || InModalLoop() || paths.empty()) return false;
    PostInput(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(std::move(paths))), 0);
    return true;
}

}  // namespace win32::core::user

namespace win32 {

using namespace core::user;

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    if (Window* w = WindowOf(hwnd)) w->acceptsFiles = accept != FALSE;
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    const auto& lists = S().drops.lists;
    auto found = lists.find(drop);
    if (found == lists.end()) return 0;
    const std::vector<std::string>& paths = found->second;
    if (index == 0xFFFFFFFF) return static_cast<UINT>(paths.size());
    if (index >= paths.size()) return 0;
    const std::string& path = paths[index];
    if (!buffer) return static_cast<UINT>(path.size());
    if (size == 0) return 0;
    const std::size_t n = std::min<std::size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

void DragFinish(HDROP drop) { FreeDrop(drop); }

}  // namespace win32
