/*
 * Gives each test a temporary home folder, a reset platform core and a headless back end, then
 * puts the process back as it was. SetUp saves the working directory and two environment variables
 * before changing them, and TearDown restores them. Logged windows share one static procedure,
 * which finds the running test through current_. Directory, environment and current_ belong to the
 * whole process, so two such tests cannot run at once inside it.
 */
#include "tests/support/headless_test.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "tests/support/core_inspection.h"

using namespace win32;

namespace support {

namespace {

// Copies the text, as a later setenv may invalidate getenv's pointer. An unset variable stays
// distinct from an empty one, so Restore can unset it again.
std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void Restore(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// A queue that is never idle is a program that would spin forever; the test fails instead.
constexpr int kMaxDispatches = 1000000;

}  // namespace

// A window procedure receives no test object, so LoggedProc looks here. While it is null, messages
// go straight to DefWindowProcA.
HeadlessTest* HeadlessTest::current_ = nullptr;

void HeadlessTest::SetUp() {
    current_ = this;
    std::string pattern = (std::filesystem::temp_directory_path() / "lumatrove-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern is the real path only from here on. On
    // failure the assertion leaves SetUp with folder_ empty, which TearDown checks before removing
    // anything.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    previousDirectory_ = std::filesystem::current_path().string();
    previousHome_ = Environment("HOME");
    previousConfig_ = Environment("XDG_CONFIG_HOME");
    setenv("HOME", folder_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ + "/.config").c_str(), 1);
    std::filesystem::current_path(folder_);
    win32::core::SetBackend(nullptr);
    win32::core::ResetCoreState();
    backend_ = std::make_unique<win32::headless::HeadlessBackend>();
    win32::core::SetBackend(backend_.get());
}

void HeadlessTest::TearDown() {
    // The back end is detached before its object is destroyed, so the core is not left with a
    // dangling pointer.
    win32::core::SetBackend(nullptr);
    win32::core::ResetCoreState();
    backend_.reset();
    std::error_code ignored;
    // Leaves the folder before it is deleted. The error_code overload keeps a failure here from
    // throwing and skipping the remaining cleanup.
    std::filesystem::current_path(previousDirectory_, ignored);
    Restore("HOME", previousHome_);
    Restore("XDG_CONFIG_HOME", previousConfig_);
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    current_ = nullptr;
}

win32::LRESULT HeadlessTest::LoggedProc(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam) {
    Message m{hwnd, msg, wParam, lParam};
    if (current_) {
        // Logged before onMessage runs, so messages it answers itself are recorded too. The
        // handler gets the local m, which stays valid if nested messages make log reallocate.
        current_->log.push_back(m);
        if (current_->onMessage)
            if (std::optional<win32::LRESULT> result = current_->onMessage(m)) return *result;
    }
    return win32::DefWindowProcA(hwnd, msg, wParam, lParam);
}

win32::HWND HeadlessTest::CreateLoggedWindow(win32::DWORD style, win32::HWND parent, win32::HMENU menuOrId) {
    win32::WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = win32::CS_HREDRAW | win32::CS_VREDRAW;
    wc.lpfnWndProc = LoggedProc;
    wc.hbrBackground = static_cast<win32::HBRUSH>(win32::GetStockObject(win32::WHITE_BRUSH));
    wc.lpszClassName = "Logged";
    // The result is ignored because a second window in the same test finds the class already
    // registered.
    win32::RegisterClassExA(&wc);
    return win32::CreateWindowExA(0, "Logged", "", style, win32::CW_USEDEFAULT, win32::CW_USEDEFAULT,
                                  win32::CW_USEDEFAULT, win32::CW_USEDEFAULT, parent, menuOrId, nullptr, nullptr);
}

std::vector<win32::UINT> HeadlessTest::MessagesOf(win32::HWND hwnd, const std::vector<win32::UINT>& only) const {
    std::vector<win32::UINT> result;
    for (const Message& m : log)
        if (m.hwnd == hwnd && (only.empty() || std::find(only.begin(), only.end(), m.msg) != only.end()))
            result.push_back(m.msg);
    return result;
}

void HeadlessTest::PumpUntilIdle(win32::HACCEL accelerators) {
    win32::MSG msg;
    for (int i = 0; i < kMaxDispatches; ++i) {
        // Looks without removing, so that WM_QUIT can stay queued; the next call takes the message
        // out.
        if (!win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_NOREMOVE) || msg.message == win32::WM_QUIT) return;
        win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE);
        // A key press used up as an accelerator must not also reach the window as a key message.
        if (accelerators && win32::TranslateAcceleratorA(msg.hwnd, accelerators, &msg)) continue;
        win32::TranslateMessage(&msg);
        win32::DispatchMessageA(&msg);
    }
    ADD_FAILURE() << "the queue did not become idle after " << kMaxDispatches << " messages";
}

std::uint32_t HeadlessTest::PixelAt(win32::HWND hwnd, int x, int y) {
    const win32::core::Bitmap* surface = win32::core::user::ClientSurface(hwnd);
    if (!surface || x < 0 || y < 0 || x >= surface->width || y >= surface->height) return win32::CLR_INVALID;
    return surface->At(x, y);
}

}  // namespace support
