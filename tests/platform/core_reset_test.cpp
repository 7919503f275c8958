// A reset of the core: nothing that any subsystem held before it is there after it, and a handle
// from before it fails, even once new objects of its kind were made.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/bmp_bytes.h"
#include "tests/support/core_inspection.h"
#include "tests/support/headless_test.h"

using namespace win32;
using namespace support;

namespace {

constexpr WORD kStrip = 7;
constexpr WORD kKeys = 8;
// FVIRTKEY with no modifier flag matches a WM_KEYDOWN by its virtual key code, so a plain 'A'
// gives command 40. The accelerator probe below builds that key message.
constexpr ACCEL kAccel[] = {{FVIRTKEY, 'A', 40}};
constexpr AcceleratorTable kAccelerators[] = {{kKeys, kAccel, 1}};
// Two cells of one pixel each: a 24-bit BMP of 2 x 1, its row padded to four bytes.
const bmp_bytes::Bytes kStripFile =
    bmp_bytes::File(bmp_bytes::Info({.width = 2}), bmp_bytes::Bytes{1, 2, 3, 4, 5, 6, 0, 0});
// Points into the bytes of kStripFile, so kStripFile must stay defined above it: objects of one
// file are initialised in the order they are written.
const EmbeddedFile kFiles[] = {{kStrip, IMAGE_BITMAP, kStripFile.data(), kStripFile.size()}};
// Each array is followed by its count, so an entry added to kAccelerators or kFiles needs its 1
// raised here too.
const ResourceScript kScript = {nullptr, 0, kAccelerators, 1, nullptr, 0, kFiles, 1};

// Something a subsystem holds, made by make, which returns the test that it is gone (a test that
// may destroy it when it is there). An object behind a handle is made again after the reset, to
// show that its old handle does not come back to life.
struct Held {
    // Goes before " survived" or " came back" in the failure message, so it reads as a noun
    // phrase.
    const char* what;
    // False where the probe asks about a name, shared state or an address, which making the thing
    // again can bring back: once ResetProbe is registered again, its probe finds the class and
    // returns false.
    bool handle;
    // The probe outlives the call that made it, so it captures handles by value. The second test
    // calls make twice on one entry, so it has to work again after a reset.
    std::function<std::function<bool()>()> make;
};

class CoreResetTest : public HeadlessTest {
protected:
    // Order matters, as the makers all run in one core before the reset and the probes run in the
    // same order after it. A probe that creates something, as the accelerator one creates a
    // window, must not upset a later probe. Lambdas that capture this must not outlive the
    // fixture.
    std::vector<Held> Everything() {
        return {
            {"a window", true, [this] {
                 HWND w = CreateLoggedWindow();
                 return std::function<bool()>([w] { return !IsWindow(w); });
             }},
            {"a window class", false, [] {
                 WNDCLASSEXA wc{};
                 wc.cbSize = sizeof wc;
                 wc.lpfnWndProc = DefWindowProcA;
                 wc.lpszClassName = "ResetProbe";
                 RegisterClassExA(&wc);
                 return std::function<bool()>([] {
                     // Creation fails only while the class name is unknown, so a null window is
                     // the sign that the registration went.
                     return !CreateWindowExA(0, "ResetProbe", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
                 });
             }},
            {"a timer", false, [this] {
                 SetTimer(CreateLoggedWindow(), 7, 100, nullptr);
                 // A timer without a window, beside the one tied to a window: either one left
                 // behind would still give a deadline.
                 SetTimer(nullptr, 0, 100, nullptr);
                 return std::function<bool()>([] { return core::user::NextTimerDeadline() == core::kNoDeadline; });
             }},
            {"posted messages and a quit", false, [this] {
                 PostMessageA(CreateLoggedWindow(WS_OVERLAPPEDWINDOW), WM_USER, 0, 0);
                 PostQuitMessage(3);
                 return std::function<bool()>([] {
                     MSG msg;
                     // With no filter the peek is true for the WM_USER message or for the quit, so
                     // one call covers both.
                     return !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
                 });
             }},
            {"a key held down", false, [this] {
                 HWND w = CreateLoggedWindow(WS_OVERLAPPEDWINDOW);
                 core::PostInput(w, WM_KEYDOWN, 'K', 0);
                 MSG msg;
                 // GetKeyState follows the messages taken from the queue, so the key counts as
                 // down only once this is removed. The filter passes over the WM_USER message the
                 // entry before left waiting.
                 PeekMessageA(&msg, w, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
                 EXPECT_LT(GetKeyState('K'), 0);
                 // Zero is stricter than "not down": the low toggle bit, which a single press
                 // turns on, must be cleared too.
                 return std::function<bool()>([] { return GetKeyState('K') == 0; });
             }},
            {"a menu", true, [] {
                 HMENU menu = CreateMenu();
                 // A live empty menu counts 0 and an invalid one -1, so this shows that the probe
                 // can tell them apart.
                 EXPECT_EQ(GetMenuItemCount(menu), 0);
                 return std::function<bool()>([menu] { return GetMenuItemCount(menu) == -1; });
             }},
            {"a module instance", true, [] {
                 HINSTANCE instance = CreateModuleInstance(&kScript);
                 EXPECT_TRUE(core::module::IsInstance(instance));
                 return std::function<bool()>([instance] { return !core::module::IsInstance(instance); });
             }},
            {"the first module instance", false, [] {
                 CreateModuleInstance(&kScript);
                 return std::function<bool()>([] { return GetModuleHandleA(nullptr) == nullptr; });
             }},
            {"an accelerator table", true, [this] {
                 HACCEL table = LoadAcceleratorsA(CreateModuleInstance(&kScript), MAKEINTRESOURCEA(kKeys));
                 EXPECT_NE(table, nullptr);
                 return std::function<bool()>([this, table] {
                     // Windows made before the reset are gone, so the probe needs a new one;
                     // otherwise a 0 could come from the bad window and not from the table.
                     HWND w = CreateLoggedWindow(WS_OVERLAPPEDWINDOW);
                     MSG key{w, WM_KEYDOWN, 'A', 0, 0, {}};
                     return TranslateAcceleratorA(w, table, &key) == 0;
                 });
             }},
            {"an image list", true, [] {
                 // A cell width of 1 cuts the strip, 2 pixels wide, into 2 / 1 = 2 images.
                 HIMAGELIST list = ImageList_LoadImageA(CreateModuleInstance(&kScript), MAKEINTRESOURCEA(kStrip), 1, 0,
                                                        CLR_NONE, IMAGE_BITMAP, 0);
                 EXPECT_EQ(ImageList_GetImageCount(list), 2);
                 return std::function<bool()>([list] { return ImageList_GetImageCount(list) == 0; });
             }},
            {"a cursor from a file", true, [] {
                 HCURSOR cursor = LoadCursorFromFileA(LUMATROVE_WAIT_ANI);
                 EXPECT_NE(cursor, nullptr);
                 return std::function<bool()>([cursor] {
                     core::user::CursorShape shape;
                     // DestroyCursor is reached only if the shape lookup has failed, and it must
                     // fail as well.
                     return !core::user::CursorShapeOf(cursor, &shape) && !DestroyCursor(cursor);
                 });
             }},
            {"the cursor shown", false, [] {
                 SetCursor(LoadCursorA(nullptr, IDC_WAIT));
                 // System cursors are shared, so loading the arrow again gives the same handle and
                 // the two can be compared.
                 return std::function<bool()>(
                     [] { return core::user::CurrentCursor() == LoadCursorA(nullptr, IDC_ARROW); });
             }},
            {"a bitmap drawn in a memory DC", true, [] {
                 HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
                 HDC dc = CreateCompatibleDC(nullptr);
                 // The bitmap stays selected, so the reset meets a DC and a bitmap that are still
                 // tied together.
                 SelectObject(dc, bitmap);
                 SetPixel(dc, 1, 1, RGB(9, 8, 7));
                 EXPECT_EQ(GetPixel(dc, 1, 1), RGB(9, 8, 7));
                 return std::function<bool()>([bitmap, dc] {
                     // With a null buffer GetObjectA returns the size needed for a live bitmap, so
                     // 0 means that the handle is dead.
                     return GetObjectA(bitmap, 0, nullptr) == 0 && GetPixel(dc, 1, 1) == CLR_INVALID &&
                            SetPixel(dc, 1, 1, 0) == CLR_INVALID && !DeleteDC(dc);
                 });
             }},
            {"a DC of the screen", true, [] {
                 HDC screen = GetDC(nullptr);
                 return std::function<bool()>([screen] { return ReleaseDC(nullptr, screen) == 0; });
             }},
            {"a clipboard image, the clipboard left open", false, [this] {
                 HWND w = CreateLoggedWindow(WS_OVERLAPPEDWINDOW);
                 OpenClipboard(w);
                 EmptyClipboard();
                 // The clipboard owns the bitmap from here on, so it is not deleted.
                 // EmptyClipboard has to come first, as it makes w the owner.
                 SetClipboardData(CF_BITMAP, CreateBitmap(2, 2, 1, 32, nullptr));
                 EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
                 return std::function<bool()>([] {
                     // Opening fails while another window holds the clipboard, so this shows that
                     // the open state went too. The close keeps the probe from leaving it open
                     // itself.
                     return !IsClipboardFormatAvailable(CF_BITMAP) && OpenClipboard(nullptr) && CloseClipboard();
                 });
             }},
            {"a registry key", true, [] {
                 HKEY key = nullptr;
                 EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\ResetProbe", 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr),
                           ERROR_SUCCESS);
                 return std::function<bool()>([key] { return RegCloseKey(key) == ERROR_INVALID_HANDLE; });
             }},
            {"a heap block", false, [] {  // a freed block's address may well be handed out again
                 void* block = HeapAlloc(GetProcessHeap(), 0, 64);
                 EXPECT_NE(block, nullptr);
                 return std::function<bool()>([block] { return !HeapFree(GetProcessHeap(), 0, block); });
             }},
            {"an open file", true, [] {
                 // CREATE_ALWAYS lets the second call of make succeed even if the file is still
                 // there.
                 HANDLE file = CreateFileA("probe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                           nullptr);
                 EXPECT_NE(file, INVALID_HANDLE_VALUE);
                 return std::function<bool()>([file] { return !CloseHandle(file); });
             }},
            {"a file search", true, [] {
                 WIN32_FIND_DATAA found;
                 HANDLE search = FindFirstFileA("*", &found);
                 EXPECT_NE(search, INVALID_HANDLE_VALUE);
                 return std::function<bool()>([search] {
                     WIN32_FIND_DATAA next;
                     // FindNextFileA also fails at the end of a listing, so its failure alone
                     // proves nothing; FindClose must reject the handle as well.
                     return !FindNextFileA(search, &next) && !FindClose(search);
                 });
             }},
        };
    }
};

TEST_F(CoreResetTest, LeavesNothingThatAnySubsystemHeld) {
    std::vector<Held> everything = Everything();
    std::vector<std::function<bool()>> gone;
    // Everything is made before the one reset, so the subsystems are all in use together; gone[i]
    // belongs to everything[i].
    for (const Held& h : everything) gone.push_back(h.make());
    core::ResetCoreState();
    for (std::size_t i = 0; i < everything.size(); ++i) EXPECT_TRUE(gone[i]()) << everything[i].what << " survived";
}

TEST_F(CoreResetTest, AHandleFromBeforeFailsAfterNewObjectsWereMade) {
    std::vector<Held> everything = Everything();
    std::vector<std::function<bool()>> gone;
    for (const Held& h : everything) gone.push_back(h.make());
    core::ResetCoreState();
    // The new probes are dropped on purpose: the objects exist only so that an old handle could be
    // mistaken for one of them.
    for (const Held& h : everything) h.make();
    for (std::size_t i = 0; i < everything.size(); ++i)
        if (everything[i].handle) {
            // Still the probe from before the reset, holding the old handle. It fails if that
            // handle now reaches a new object.
            EXPECT_TRUE(gone[i]()) << everything[i].what << " came back";
        }
}

}  // namespace
