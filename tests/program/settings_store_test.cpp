// The settings store against the real per-user registry file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "program/commands.h"
#include "resources/resource_script.h"
#include "storage/recent_files.h"
#include "storage/settings_store.h"
#include "tests/support/core_inspection.h"
#include "tests/support/program.h"

using namespace win32;

using namespace support;

namespace {

// Checks how settings are read, written and kept, by comparing the store's answers with the
// registry values beneath them. The store works on a current root held in App: OpenSettingsRoot
// sets it, and reads and writes then name a subkey and a value under it. The fixture goes round
// the store with plain registry calls, to plant bytes the store would not write and to see what it
// really stored. Other tests start the window over stored settings and follow the two setters that
// apply a value and save it in one call.
class SettingsStoreTest : public ProgramTest {
protected:
    // Stores raw bytes under the settings root's subkey, as another program might have.
    void StoreRaw(const char* name, DWORD type, const void* data, DWORD size) {
        // A failed ASSERT leaves this helper but not the test that called it. The size is stored
        // as given, so the caller decides whether a closing NUL is part of the value.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Ondrel7Software\\Lumatrove\\Settings", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Opens and never creates, so that asking for a key cannot bring it into being.
    bool KeyExists(const char* path) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
    // Tells an absent key from an absent value by two different markers. When the key is absent,
    // type is left untouched.
    std::string StoredBytes(const char* path, const char* name, DWORD* type) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
        // A value of more than 512 bytes makes the query fail and would be reported as missing.
        char data[512];
        DWORD size = sizeof data;
        LONG r = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        // Built from the stored size, so a NUL kept in the registry would show up in a comparison.
        return r == ERROR_SUCCESS ? std::string(data, size) : "<missing>";
    }
};

TEST_F(SettingsStoreTest, AReadCreatesItsKeysAndGivesTheDefault) {
    OpenSettingsRoot(kSettingsRoot);
    EXPECT_EQ(ReadSettingInt("Settings", "TimerSpeed", 100), 100);
    // Each read creates its subkey under the root that is current at that moment, so the two reads
    // leave keys in two different places.
    OpenSettingsRoot(kRecentRoot);
    char text[64];
    ReadSettingString("LastFile", "LastFile1", "", text, sizeof text);
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(KeyExists("Software\\Ondrel7Software\\Lumatrove\\Settings"));
    EXPECT_TRUE(KeyExists("Software\\Lumatrove\\setting\\LastFile"));
}

TEST_F(SettingsStoreTest, IntegersReadAtMostFourBytesIntoTheDefault) {
    OpenSettingsRoot(kSettingsRoot);
    const std::uint32_t dword = 300;
    // Two bytes replace just the low half of the default: 0x7F000000 becomes 0x7F001234.
    const std::uint16_t word = 0x1234;
    // The value 50 would fit an int, but its eight stored bytes do not, so the default comes back.
    const std::uint64_t qword = 50;
    StoreRaw("dword", REG_DWORD, &dword, 4);
    StoreRaw("short", REG_BINARY, &word, 2);
    StoreRaw("long", REG_QWORD, &qword, 8);
    // 'a' is 0x61 and lands in the lowest byte, so the four letters read as 0x64636261.
    StoreRaw("text", REG_SZ, "abcd", 4);
    EXPECT_EQ(ReadSettingInt("Settings", "dword", 100), 300);
    EXPECT_EQ(ReadSettingInt("Settings", "missing", 100), 100);
    EXPECT_EQ(ReadSettingInt("Settings", "short", 0x7F000000), 0x7F001234);  // low bytes replaced
    EXPECT_EQ(ReadSettingInt("Settings", "long", 100), 100);                 // more than 4 bytes
    EXPECT_EQ(ReadSettingInt("Settings", "text", 100), 0x64636261);          // the type is not tested
}

TEST_F(SettingsStoreTest, TextsAreStoredWithoutNulAndReadWithOrWithoutOne) {
    OpenSettingsRoot(kSettingsRoot);
    WriteSettingString("Settings", "plain", "abc");
    DWORD type = 0;
    EXPECT_EQ(StoredBytes("Software\\Ondrel7Software\\Lumatrove\\Settings", "plain", &type), "abc");
    EXPECT_EQ(type, REG_SZ);
    // Size 4 takes in the literal's closing NUL.
    StoreRaw("withNul", REG_SZ, "xyz", 4);
    StoreRaw("empty", REG_SZ, "", 0);

    // A 64-byte buffer holds 63 characters and the NUL. 63 bytes without a NUL, or 64 with one,
    // just fit; 64 characters leave no room for the NUL and give the default, not a shortened
    // text.
    const std::string fits(63, 'a'), tooLong(64, 'b');
    StoreRaw("fits", REG_SZ, fits.c_str(), 63);
    StoreRaw("fitsWithNul", REG_SZ, fits.c_str(), 64);
    StoreRaw("tooLong", REG_SZ, tooLong.c_str(), 64);
    StoreRaw("tooLongWithNul", REG_SZ, tooLong.c_str(), 65);
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {{"plain", "abc"}, {"withNul", "xyz"},      {"empty", ""},        {"missing", "dflt"},
                 {"fits", fits},   {"fitsWithNul", fits}, {"tooLong", "dflt"}, {"tooLongWithNul", "dflt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[64];
        // Filled with a letter so that a forgotten terminator is noticed; memchr looks for it
        // before std::string would run past the end.
        std::memset(buffer, 'X', sizeof buffer);
        ReadSettingString("Settings", c.name, "dflt", buffer, sizeof buffer);
        ASSERT_NE(std::memchr(buffer, '\0', sizeof buffer), nullptr);
        EXPECT_EQ(std::string(buffer), c.expected);
    }
}

TEST_F(SettingsStoreTest, WithoutARootReadsGiveDefaultsAndWritesFail) {
    // Without a root a read copies its default and a write returns 0.
    App.RegistryRoot = nullptr;
    EXPECT_EQ(ReadSettingInt("Settings", "TimerSpeed", 100), 100);
    EXPECT_EQ(WriteSettingInt("Settings", "TimerSpeed", 5), 0);
    EXPECT_EQ(WriteSettingString("Settings", "x", "y"), 0);
    char buffer[8];
    ReadSettingString("Settings", "x", "d", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "d");
}

TEST_F(SettingsStoreTest, ValuesSurviveARestart) {
    OpenSettingsRoot(kSettingsRoot);
    WriteSettingInt("Settings", "TimerSpeed", 700);
    WriteSettingString("Settings", "name", "画像");
    // Both resets are needed: one drops the core's state, the other the program's own, including
    // its current root. What is read afterwards has to come from the file.
    core::ResetCoreState();  // a new process reads the file afresh
    App = AppState{};
    OpenSettingsRoot(kSettingsRoot);
    EXPECT_EQ(ReadSettingInt("Settings", "TimerSpeed", 100), 700);
    char buffer[64];
    ReadSettingString("Settings", "name", "", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "画像");
}

TEST_F(SettingsStoreTest, TheTwoSettersApplyAndStoreAtOnce) {
    HWND window = StartWindow();
    // Drops the timer of start-up, so that the last one recorded is the setter's.
    backend().ClearRecords();
    SetRefreshInterval(200, window);
    ASSERT_FALSE(backend().Timers().empty());
    EXPECT_EQ(backend().Timers().back().interval, 200u);
    EXPECT_EQ(backend().Timers().back().id, RefreshTimer);
    SetCheckBackground(0, window);
    EXPECT_EQ(App.CheckBackground, 0);
    ASSERT_FALSE(backend().Repaints().empty());
    EXPECT_TRUE(backend().Repaints().back().erase);
    // The defaults passed here, 100 and 1, differ from the expected 200 and 0, so a value that was
    // not stored cannot pass.
    EXPECT_EQ(ReadSettingInt("Settings", "TimerSpeed", 100), 200);
    EXPECT_EQ(ReadSettingInt("Settings", "check", 1), 0);
}

TEST_F(SettingsStoreTest, StartUpUsesTheStoredSettingsOrTheDefaults) {
    struct Case {
        bool store;
        INT speed, check;
        UINT expectedInterval;
        INT expectedCheck;
    } cases[] = {{false, 0, 0, 100, 1}, {true, 300, 2, 300, 2}};
    for (const Case& c : cases) {
        core::ResetCoreState();
        App = AppState{};
        instance_ = CreateModuleInstance(&kResourceScript);
        if (c.store) {
            OpenSettingsRoot(kSettingsRoot);
            // Written before the window starts, because start-up is where the stored values are
            // picked up.
            WriteSettingInt("Settings", "TimerSpeed", c.speed);
            WriteSettingInt("Settings", "check", c.check);
        }
        backend().ClearRecords();
        HWND window = StartWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(backend().Timers().empty());
        EXPECT_EQ(backend().Timers().front().interval, c.expectedInterval);
        EXPECT_EQ(App.CheckBackground, c.expectedCheck);
    }
}

// The list of recent files lives under another root. If recording a file left that root current,
// the speed written next would land there, which the last check rules out.
TEST_F(SettingsStoreTest, RecordingARecentFileLeavesTheSettingsRootCurrent) {
    OpenSettingsRoot(kSettingsRoot);
    PushRecentFile("/tmp/a.bmp");
    WriteSettingInt("Settings", "TimerSpeed", 50);
    DWORD type = 0;
    EXPECT_EQ(StoredBytes("Software\\Ondrel7Software\\Lumatrove\\Settings", "TimerSpeed", &type).size(), 4u);
    EXPECT_EQ(StoredBytes("Software\\Lumatrove\\setting\\Settings", "TimerSpeed", &type), "<no key>");
}

}  // namespace
