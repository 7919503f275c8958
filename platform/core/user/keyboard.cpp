// The key state that GetKeyState reports, taken from key messages as they leave the queue.
#include "platform/core/user/model.h"
#include "platform/core/world.h"

namespace win32::core::user {

namespace {

constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

}  // namespace

void TrackKeyState(const MSG& msg) {
    BYTE& key = S().keys[msg.wParam & 0xFF];
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (!(key & kDown)) key ^= kToggled;
            key |= kDown;
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            key &= static_cast<BYTE>(~kDown);
            break;
        default:
            break;
    }
}

}  // namespace win32::core::user

namespace win32 {

SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 0xFF) return 0;
    BYTE key = core::user::S().keys[static_cast<std::size_t>(vk)];
    return static_cast<SHORT>(((key & core::user::kDown) ? 0x8000 : 0) | (key & core::user::kToggled));
}

}  // namespace win32
