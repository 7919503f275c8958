// The per-user registry against real files in a temporary XDG_CONFIG_HOME.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/contention.h"
#include "tests/support/core_inspection.h"
#include "tests/support/lock_holder.h"

namespace {

namespace fs = std::filesystem;
namespace reg = win32::core::registry;
using support::LockHolder;
using namespace win32;
using namespace std::string_literals;

// A file that cannot be opened gives the same empty string as an empty file, because an iterator
// over a stream that failed to open starts at its end. A comparison with a copy taken earlier
// therefore needs a file that was there at the time.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode writes "\r\n" and junk bytes exactly as given, and the stream is flushed and closed
// on return, so a read that follows sees them all. The folder is not created, so a test that calls
// this before any registry write makes Folder() itself.
void Spit(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The byte at index 0 is NUL, so the result has to travel as a std::string with its length; taken
// as a C string it would be empty.
std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

LONG CreateKey(const char* path, HKEY* key, DWORD* disposition = nullptr, HKEY parent = HKEY_CURRENT_USER) {
    return RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key,
                           disposition);
}

// Creates the key when it is missing, so it cannot show that a key was there; Exists does that.
// The check is an EXPECT because an ASSERT would need a function that returns void. Handles from
// here are mostly left open, and Restart makes them invalid.
HKEY Key(const char* path) {
    HKEY key = nullptr;
    EXPECT_EQ(CreateKey(path, &key), ERROR_SUCCESS) << path;
    return key;
}

// Opens without creating, so asking leaves the store as it is. The close runs after a failed open
// too: a null handle only earns an error code, which is ignored here.
bool Exists(const char* path) {
    HKEY key = nullptr;
    LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// The size passed is the string's own length, so no NUL is added for REG_SZ: "abc" stores three
// bytes and "abc\0"s stores four. A literal with a NUL inside needs the s suffix, or the
// conversion to std::string stops at the first NUL.
LONG Set(HKEY key, const char* name, DWORD type, const std::string& bytes) {
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

// Type and bytes are compared together, so REG_SZ "two" and REG_BINARY "two" count as different
// values.
struct Stored {
    DWORD type;
    std::string data;
    bool operator==(const Stored&) const = default;
};

// GoogleTest uses this operator to print a failed comparison. It gives the length and not the
// bytes, so binary data stays out of the log, but two values of one type and length look alike
// there.
std::ostream& operator<<(std::ostream& out, const Stored& s) {
    return out << "type " << s.type << ", " << s.data.size() << " bytes";
}

// Asks for the size with a null buffer first, then reads into a string of that size. For an empty
// value the second call still passes a non-null pointer, so it is a read and not another size
// query. Any failure gives nullopt, a bad handle as well as a missing value.
std::optional<Stored> Get(HKEY key, const char* name) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    std::string data(size, '\0');
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(size);
    return Stored{type, data};
}

// Runs check in a child process; true when it returned true there.
bool InChild(const std::function<bool()>& check) {
    // The child leaves by _exit, so it does not run the exit handlers or flush the output buffers
    // it inherited from the parent. Only the exit status comes back: a child killed by a signal,
    // such as its own alarm, counts as false, and so does a failed fork.
    pid_t pid = fork();
    if (pid == 0) _exit(check() ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Stands for the end of one run of the program and the start of the next: afterwards values have
// to come from the file, and handles opened before are refused. Tests that change XDG_CONFIG_HOME
// do so before calling it. A forked child calls it to drop the view of the store it inherited.
void Restart() { win32::core::ResetCoreState(); }

// Gives each test a folder of its own as XDG_CONFIG_HOME, so a test starts with an empty store and
// leaves the user's own alone. Folder() and File() name the places where the store is expected,
// and neither exists until a test or a registry write makes them.
class Registry : public ::testing::Test {
protected:
    // The order matters: mkdtemp writes the real name over the X's in pattern, so root_ is taken
    // only after it; the old variable is saved before it is replaced; and the restart comes last,
    // so that the core begins with the new folder.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lumatrove-registry-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
        Restart();
    }
    void TearDown() override {
        Restart();
        // An empty saved_ means the variable was not set at all, which differs from set but empty,
        // so it is removed again and not set to "".
        if (saved_)
            setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        // A test that stops early can leave a folder read-only, and entries cannot be removed from
        // a folder without write permission. Each folder gets its owner's rights back when the
        // iterator reaches it, before stepping inside, so that remove_all can empty it.
        for (const auto& entry : fs::recursive_directory_iterator(root_, ignored))
            if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
        fs::remove_all(root_, ignored);
    }

    fs::path Folder() const { return root_ / "lumatrove"; }
    fs::path File() const { return Folder() / "registry.reg"; }

    // A set makes comparisons independent of the order in which the system lists the folder. The
    // folder must exist, since this form of directory_iterator throws when it cannot open it.
    std::set<std::string> FolderEntries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder())) names.insert(entry.path().filename().string());
        return names;
    }

    fs::path root_;
    std::optional<std::string> saved_;
};

TEST_F(Registry, QueryFollowsTheSizeProtocolForEveryKindOfValue) {
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
    };
    // The data need not fit its type: a REG_DWORD of three bytes and a type number without a name
    // must come back as they were stored. Text keeps its length with or without a NUL, so the two
    // "abc" cases report 3 and 4 bytes.
    const Case cases[] = {
        {"dword", REG_DWORD, "\x64\0\0\0"s},
        {"text without NUL", REG_SZ, "abc"},
        {"text with NUL", REG_SZ, "abc\0"s},
        {"empty text", REG_SZ, ""},
        {"empty binary", REG_BINARY, ""},
        {"short dword", REG_DWORD, "\x01\x02\x03"},
        {"type of no name", 0xFFFFFFFF, "\xff\0\x80"s},
    };
    HKEY key = Key("Software\\Query");
    for (const Case& c : cases) ASSERT_EQ(Set(key, c.name, c.type, c.bytes), ERROR_SUCCESS) << c.name;

    // The first pass asks the process that wrote the values, the second asks after a restart, when
    // they can come only from the file. The key is opened again there because the restart made the
    // old handle invalid.
    for (bool fromFile : {false, true}) {
        if (fromFile) {
            Restart();
            key = Key("Software\\Query");
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fromFile ? ", read from the file" : ""));
            const auto stored = static_cast<DWORD>(c.bytes.size());
            // Size starts at a number that no case has, so a call that succeeds without filling it
            // in is caught.
            DWORD type = 0, size = 12345;
            ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
            EXPECT_EQ(size, stored);
            EXPECT_EQ(type, c.type);

            // Four spare bytes follow the value, filled with 0xCC as a guard. For "abc" the buffer
            // has 7 bytes: offered a size of 2, the call must report 3 and leave the last 5 bytes
            // alone; offered 7, it must write 3 bytes, report 3 and leave 4.
            std::string buffer(stored + 4, '\xCC');
            auto* data = reinterpret_cast<BYTE*>(buffer.data());
            // An empty value has no smaller size to offer, and stored - 1 would wrap round to the
            // largest DWORD.
            if (stored > 0) {
                size = stored - 1;
                EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, data, &size), ERROR_MORE_DATA);
                EXPECT_EQ(size, stored);
                EXPECT_EQ(buffer.substr(stored - 1), std::string(5, '\xCC')) << "wrote past the size given";
            }
            size = stored + 4;
            type = 0;
            ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, data, &size), ERROR_SUCCESS);
            EXPECT_EQ(size, stored);
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(buffer, c.bytes + std::string(4, '\xCC')) << "bytes changed or a NUL was added";
        }
        DWORD size = 7;
        EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
        // With no output asked for at all, the call just tells whether the value exists. A data
        // buffer without a size is a different matter and is refused, as the next test checks.
        EXPECT_EQ(RegQueryValueExA(key, "dword", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    }
}

TEST_F(Registry, BadHandlesAndArgumentsFailWithoutTouchingTheStore) {
    HKEY closed = Key("Software\\Closed");
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    // This handle is still open when the restart comes, unlike closed, so the list below holds
    // both a handle that was given back and one that outlived its run.
    HKEY beforeRestart = Key("Software\\Closed");
    Restart();
    const std::string before = Slurp(File());
    // Keeps the upper bits of a handle that once named a key and puts 1 in the low eight, so
    // 0x1234 would become 0x1201. Matching upper bits alone must not make a handle pass for a key.
    auto otherKind = reinterpret_cast<HKEY>((reinterpret_cast<std::uintptr_t>(closed) & ~std::uintptr_t{0xFF}) | 1);
    const HKEY bad[] = {nullptr, closed, beforeRestart, otherKind, reinterpret_cast<HKEY>(std::uintptr_t{0x80000002})};
    for (HKEY key : bad) {
        // Starts as a usable handle, so the null check after the failed create proves that the
        // call cleared it and did not merely leave it alone.
        HKEY result = HKEY_CURRENT_USER;
        BYTE byte = 0;
        DWORD size = 1;
        EXPECT_EQ(CreateKey("Sub", &result, nullptr, key), ERROR_INVALID_HANDLE);
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(RegOpenKeyExA(key, "Sub", 0, KEY_READ, &result), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, &byte, &size), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_BINARY, &byte, 1), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    }

    // A separator at the start, at the end or doubled would make a level with an empty name, and
    // the last path is a single level that is too long. Create and open must both refuse them, so
    // that no such name reaches the file.
    const std::string badPaths[] = {"\\Leading", "Trailing\\", "Two\\\\Separators", std::string(256, 'x')};
    for (const std::string& path : badPaths) {
        HKEY result;
        EXPECT_EQ(CreateKey(path.c_str(), &result), ERROR_INVALID_PARAMETER) << path;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &result), ERROR_INVALID_PARAMETER);
    }
    HKEY result;
    EXPECT_EQ(CreateKey(nullptr, &result), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateKey("Software", nullptr), ERROR_INVALID_PARAMETER);

    // Closing the predefined root reports success but does not close anything: the calls below go
    // on using it, and the last ones store and read a value through it.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    BYTE byte = 0;
    DWORD reserved = 0, size = 1;
    // The refusals are for a reserved pointer that is not null, a data buffer whose length is not
    // given, and one byte to be stored from a null pointer. The file is then compared with the
    // copy taken before any bad call, so a refused call that still wrote would show.
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "v", &reserved, nullptr, &byte, &size), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "v", nullptr, nullptr, &byte, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_BINARY, nullptr, 1), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Slurp(File()), before);

    ASSERT_EQ(Set(HKEY_CURRENT_USER, "at the root", REG_SZ, "still usable"), ERROR_SUCCESS);
    EXPECT_EQ(Get(HKEY_CURRENT_USER, "AT THE ROOT"), (Stored{REG_SZ, "still usable"}));
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheCaseTheyWereCreatedWith) {
    HKEY settings = nullptr, same = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(CreateKey("Software\\Ondrel7Software\\Lumatrove\\Settings", &settings, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(CreateKey("SOFTWARE\\ondrel7software\\LUMATROVE\\settings", &same, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    // The value is written under one spelling and read and overwritten under others, through two
    // handles to the same key. A second value made under the new spelling would leave the first
    // read here at 0x64 and not 0x12c.
    ASSERT_EQ(Set(settings, "TimerSpeed", REG_DWORD, "\x64\0\0\0"s), ERROR_SUCCESS);
    EXPECT_EQ(Get(same, "TIMERSPEED"), (Stored{REG_DWORD, "\x64\0\0\0"s}));
    ASSERT_EQ(Set(same, "timerspeed", REG_DWORD, "\x2c\x01\0\0"s), ERROR_SUCCESS);
    EXPECT_EQ(Get(settings, "TimerSpeed"), (Stored{REG_DWORD, "\x2c\x01\0\0"s}));

    // A null name and an empty name mean the same value, the key's default one, which the file
    // writes as "".
    ASSERT_EQ(Set(settings, nullptr, REG_SZ, "default"), ERROR_SUCCESS);
    EXPECT_EQ(Get(same, ""), (Stored{REG_SZ, "default"}));

    // The file keeps the first spelling of the key and of the value, although the last write said
    // "timerspeed". The four bytes 2c 01 00 00 are little-endian, so they appear as 0000012c,
    // which is 300.
    const std::string text = Slurp(File());
    EXPECT_NE(text.find("[Software\\Ondrel7Software\\Lumatrove\\Settings]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"TimerSpeed\"=dword:0000012c\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"\"=sz:\"default\"\n"), std::string::npos) << text;
}

TEST_F(Registry, CreatedKeysPersistWithoutValues) {
    HKEY leaf = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(CreateKey("Software\\Lumatrove\\setting\\LastFile", &leaf, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    HKEY deeper = nullptr;
    ASSERT_EQ(CreateKey("Deeper\\Still", &deeper, &disposition, leaf), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);

    // Asked twice on purpose: the first open would fail even if it created the key as it went, and
    // only the second would then find it.
    EXPECT_FALSE(Exists("Software\\Lumatrove\\setting\\Other"));
    EXPECT_FALSE(Exists("Software\\Lumatrove\\setting\\Other")) << "opening a missing key created it";
    Restart();
    // No value was ever set, so these keys can be found only if the file records keys without
    // values. The levels in between were made by the two creates and have to be there too,
    // whatever the case they are asked for in.
    for (const char* path : {"Software", "Software\\Lumatrove", "software\\lumatrove\\setting\\lastfile",
                             "Software\\Lumatrove\\setting\\LastFile\\Deeper", "Software\\Lumatrove\\setting\\LastFile\\deeper\\still"})
        EXPECT_TRUE(Exists(path)) << path;
    EXPECT_FALSE(Exists("Software\\Lumatrove\\setting\\Other"));
    HKEY again = nullptr;
    ASSERT_EQ(CreateKey("Software\\Lumatrove\\setting\\LastFile", &again, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
}

TEST_F(Registry, FirstWriteCreatesAPrivateFolderAndFile) {
    // Two levels of the path do not exist. The read before the first write has to find nothing and
    // not fail otherwise, and the write has to make all the folders. The masks below keep the
    // permission bits: the folder and the file are for their owner alone.
    const fs::path config = root_ / "not" / "yet";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    Restart();
    EXPECT_EQ(Get(HKEY_CURRENT_USER, "v"), std::nullopt);
    ASSERT_EQ(Set(HKEY_CURRENT_USER, "v", REG_SZ, "x"), ERROR_SUCCESS);
    struct stat folder, file;
    ASSERT_EQ(stat((config / "lumatrove").c_str(), &folder), 0);
    ASSERT_EQ(stat((config / "lumatrove" / "registry.reg").c_str(), &file), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
}

TEST_F(Registry, ValuesCrossProcessesBothWays) {
    HKEY key = Key("Software\\Shared");
    ASSERT_EQ(Set(key, "from parent", REG_SZ, "p"), ERROR_SUCCESS);
    ASSERT_TRUE(InChild([] {
        Restart();
        HKEY child = nullptr;
        return RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_ALL_ACCESS, &child) == ERROR_SUCCESS &&
               Get(child, "from parent") == Stored{REG_SZ, "p"} && Set(child, "from child", REG_SZ, "c") == ERROR_SUCCESS;
    }));
    // The parent reads through the handle it opened before the fork and does not restart, so it
    // has to notice by itself that the file has changed since it last looked.
    EXPECT_EQ(Get(key, "from child"), (Stored{REG_SZ, "c"})) << "a change by another process was not seen";
    EXPECT_EQ(Get(key, "from parent"), (Stored{REG_SZ, "p"}));
}

// The file is replaced by every write that changes a value, and left alone by one that writes a value
// as it stands, also when another process's view was the stale one.
TEST_F(Registry, AWriteThatChangesNoValueLeavesTheFileInPlace) {
    HKEY key = Key("Software\\Same");
    ASSERT_EQ(Set(key, "v", REG_SZ, "one"), ERROR_SUCCESS);
    // The old file still exists while its replacement is being made, so the two have different
    // inode numbers, and a changed number shows a replacement even if the bytes are equal. A
    // failed stat gives 0, which the first ASSERT rules out.
    auto inode = [&] {
        struct stat st {};
        return ::stat(File().c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const ino_t first = inode();
    ASSERT_NE(first, 0u);
    ASSERT_EQ(Set(key, "v", REG_SZ, "one"), ERROR_SUCCESS);
    EXPECT_EQ(inode(), first) << "the same value was written again";
    struct Case {
        DWORD type;
        std::string data;
    };
    // Each case differs from the value before it in one respect: first the text, then the type
    // alone, then a single NUL at the end. A comparison that overlooked any of these would skip
    // the write and leave the inode as it was.
    for (const Case& c : {Case{REG_SZ, "two"}, Case{REG_BINARY, "two"}, Case{REG_BINARY, "two\0"s}}) {
        const ino_t before = inode();
        ASSERT_EQ(Set(key, "v", c.type, c.data), ERROR_SUCCESS);
        EXPECT_NE(inode(), before) << "type " << c.type << ", " << c.data.size() << " bytes";
        EXPECT_EQ(Get(key, "v"), (Stored{c.type, c.data}));
    }
    // The child changes v behind the parent's back. The parent then writes exactly what it last
    // saw; judged by that old view, the write would look needless and "other" would stay in the
    // file. It must be judged by the file as it stands, which the restart then confirms.
    ASSERT_TRUE(InChild([] {
        HKEY child = nullptr;
        return RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Same", 0, KEY_ALL_ACCESS, &child) == ERROR_SUCCESS &&
               Set(child, "v", REG_SZ, "other") == ERROR_SUCCESS;
    }));
    ASSERT_EQ(Set(key, "v", REG_BINARY, "two\0"s), ERROR_SUCCESS) << "as this process last saw it, not as it stands";
    Restart();
    EXPECT_EQ(Get(Key("Software\\Same"), "v"), (Stored{REG_BINARY, "two\0"s}));
}

TEST_F(Registry, ConcurrentWritersKeepEachOthersValues) {
    constexpr int kValuesEach = 40;
    // The pipe is a starting gate. Nothing is ever written to it: a child's read returns 0 when
    // the last write end is closed, so each child closes its own copy first and the parent closes
    // the remaining one after both forks. The two writers then begin at about the same moment.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (char writer : {'a', 'b'}) {
        pid_t pid = fork();
        if (pid == 0) {
            close(start[1]);
            char go;
            bool ok = read(start[0], &go, 1) == 0;
            Restart();
            HKEY key = nullptr;
            ok = ok && CreateKey("Software\\Race", &key) == ERROR_SUCCESS;
            for (int i = 0; ok && i < kValuesEach; ++i) {
                // A char plus a string joins them, so the names run from "a0" to "a39" and from
                // "b0" to "b39". No name is shared, so all 80 values must be there at the end.
                std::string name = writer + std::to_string(i);
                ok = Set(key, name.c_str(), REG_SZ, name + " data") == ERROR_SUCCESS;
            }
            _exit(ok ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    Restart();
    HKEY key = Key("Software\\Race");
    for (char writer : {'a', 'b'})
        for (int i = 0; i < kValuesEach; ++i) {
            std::string name = writer + std::to_string(i);
            EXPECT_EQ(Get(key, name.c_str()), (Stored{REG_SZ, name + " data"})) << name;
        }
    // Neither writer may leave a temporary file behind, and neither may have taken the other's
    // file for a damaged one and moved it aside.
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
}

const std::string kValidText =
    "# Lumatrove registry, format 1\n"
    "\n"
    "[Software\\Lumatrove\\setting\\LastFile]\n"
    "\"LastFile1\"=sz:\"/home/me/a.bmp\"\n"
    "# end\n";

// A damaged file keeps what reads of it (see the next test for single bad lines); what is not our
// file at all reads as empty.
TEST_F(Registry, DamagedFileKeepsWhatReadsAndIsMovedAsideByTheFirstWrite) {
    struct Case {
        const char* what;
        std::string bytes;
        bool keepsLastFile;
    };
    std::string junk;
    for (int i = 0; i < 4; ++i) junk += AllBytes();
    // The text is 108 bytes, so its half ends after byte 54, inside the section line, and no value
    // is left. Cut before "# end" it still gives its value, but the missing last line marks it as
    // damaged. Of the duplicates, which differ only in case, the first one counts. The last case
    // has only readable lines and fails by its size alone.
    const Case cases[] = {
        {"binary junk", junk, false},
        {"empty file", "", false},
        {"truncated in a section line", kValidText.substr(0, kValidText.size() / 2), false},
        {"truncated at a line end", kValidText.substr(0, kValidText.rfind("# end")), true},
        {"another format", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n", false},
        {"duplicate value", kValidText.substr(0, kValidText.rfind("# end")) + "\"lastfile1\"=sz:\"b\"\n# end\n", true},
        {"larger than the limit", "# Lumatrove registry, format 1\n" + std::string(reg::kMaxFileBytes, '\n') + "# end\n", false},
    };
    // Shows that the text the cases are cut from is good, so that the damage in them comes from
    // the change made to it.
    ASSERT_FALSE(reg::Parse(kValidText).damaged);
    fs::create_directories(Folder());
    // The folder is not emptied between cases, so the files moved aside pile up. Each case must
    // add exactly one new name to those seen before; a write that reused an earlier name would add
    // none.
    std::set<std::string> asideBefore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spit(File(), c.bytes);
        Restart();
        const std::optional<Stored> lastFile =
            c.keepsLastFile ? std::optional<Stored>(Stored{REG_SZ, "/home/me/a.bmp"}) : std::nullopt;
        // Opens and does not create, since creating the key would itself be a write and would move
        // the damaged file aside too early. It runs once on the damaged file and once on the file
        // that replaced it, so what was read must also have been carried over.
        auto expectLastFile = [&] {
            HKEY key = nullptr;
            RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Lumatrove\\setting\\LastFile", 0, KEY_READ, &key);
            EXPECT_EQ(key != nullptr, c.keepsLastFile);
            EXPECT_EQ(key ? Get(key, "LastFile1") : std::nullopt, lastFile);
            RegCloseKey(key);
        };
        expectLastFile();
        EXPECT_EQ(Get(HKEY_CURRENT_USER, "v"), std::nullopt);
        EXPECT_EQ(Slurp(File()), c.bytes) << "a read changed the damaged file";

        ASSERT_EQ(Set(HKEY_CURRENT_USER, "v", REG_SZ, "new"), ERROR_SUCCESS);
        std::set<std::string> aside;
        // rfind with position 0 can match only at the very start, so this is a test for the
        // prefix. Both sets are sorted, as set_difference requires.
        for (const std::string& name : FolderEntries())
            if (name.rfind("registry.reg.damaged-", 0) == 0) aside.insert(name);
        std::vector<std::string> added;
        std::set_difference(aside.begin(), aside.end(), asideBefore.begin(), asideBefore.end(),
                            std::back_inserter(added));
        ASSERT_EQ(added.size(), 1u) << "the damaged file was not moved aside, or an earlier one was replaced";
        EXPECT_TRUE(Slurp(Folder() / added[0]) == c.bytes) << "the file moved aside differs from the damaged one";
        asideBefore = aside;

        Restart();
        EXPECT_EQ(Get(HKEY_CURRENT_USER, "v"), (Stored{REG_SZ, "new"}));
        expectLastFile();
    }
}

// A store edited by hand with a slip in it: every line that reads keeps its value, the bad lines
// are skipped, and the first write keeps the original aside.
TEST_F(Registry, ABadLineInAHandEditedStoreLosesOnlyThatLine) {
    const std::string settings = "[Software\\Ondrel7Software\\Lumatrove\\Settings]\n";
    const std::string recent = "[Software\\Lumatrove\\setting\\LastFile]\n";
    struct Case {
        const char* what;
        std::string amongSettings;  // after the first setting
        std::string beforeTheEnd;
        std::vector<std::pair<const char*, std::string>> alsoRead;  // recent-list names and texts
    };
    // A line that does not read leaves its name free: after the mistyped "check" the good line
    // further down still counts. Of two that read, the first wins, so TimerSpeed stays 0xc8 and
    // not 0x32. A section line that does not read takes its values with it, up to the next good
    // section. A repeated section adds to the first one, and lines after "# end" are still read.
    const Case cases[] = {
        {"a mistyped value", "\"check\"=dword:1\n", "", {}},
        {"a value without a name's quotes", "TimerSpeed=dword:000000c8\n", "", {}},
        {"a Shift-JIS path", "", recent + "\"LastFile2\"=sz:\"C:\\\x89\xe6\x91\x9c.bmp\"\n", {}},
        {"bytes that are not UTF-8 in a section line", "", "[Software\\\xff\xfe]\n\"x\"=sz:\"y\"\n", {}},
        {"a section that does not read, then a good one", "",
         "[Software\\a\\\\b]\n\"x\"=sz:\"y\"\n" + recent + "\"Later\"=sz:\"/b.bmp\"\n", {{"Later", "/b.bmp"}}},
        {"a repeated section", "", recent + "\"Again\"=sz:\"/c.bmp\"\n", {{"Again", "/c.bmp"}}},
        {"a value named twice", "\"timerspeed\"=dword:00000032\n", "", {}},
        {"a line after the end", "", "# end\n" + recent + "\"After\"=sz:\"/d.bmp\"\n", {{"After", "/d.bmp"}}},
    };
    fs::create_directories(Folder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "# Lumatrove registry, format 1\n" + settings + "\"TimerSpeed\"=dword:000000c8\n" +
                                 c.amongSettings + "\"check\"=dword:00000000\n" + recent +
                                 "\"LastFile1\"=sz:\"/home/me/a.bmp\"\n" + c.beforeTheEnd + "# end\n";
        // Clears away what the case before left, its moved-aside file included, so that exactly
        // one such file is expected below. The names are gathered before the first removal, so the
        // listing is not disturbed by it.
        for (const std::string& name : FolderEntries())
            if (name != "registry.reg.lock") fs::remove(Folder() / name);
        Spit(File(), text);
        for (bool written : {false, true}) {
            SCOPED_TRACE(written ? "after a write" : "as read");
            Restart();
            if (written) {
                // Creating the key is already the first write, and it moves the damaged file
                // aside. The Set that follows finds a good file, so there is still only one file
                // aside. The restart then makes the checks read the new file.
                ASSERT_EQ(Set(Key("Software\\New"), "v", REG_SZ, "w"), ERROR_SUCCESS);
                Restart();
            }
            // Both keys are in every text, so Key only opens them here, and the pass called "as
            // read" does not write.
            HKEY keys[] = {Key("Software\\Ondrel7Software\\Lumatrove\\Settings"), Key("Software\\Lumatrove\\setting\\LastFile")};
            EXPECT_EQ(Get(keys[0], "TimerSpeed"), (Stored{REG_DWORD, "\xc8\0\0\0"s}));
            EXPECT_EQ(Get(keys[0], "check"), (Stored{REG_DWORD, "\0\0\0\0"s}));
            EXPECT_EQ(Get(keys[1], "LastFile1"), (Stored{REG_SZ, "/home/me/a.bmp"}));
            for (const auto& [name, path] : c.alsoRead) EXPECT_EQ(Get(keys[1], name), (Stored{REG_SZ, path})) << name;
            EXPECT_EQ(Get(keys[1], "LastFile2"), std::nullopt) << "a line that does not read was read";
        }
        std::vector<std::string> aside;
        for (const std::string& name : FolderEntries())
            if (name.rfind("registry.reg.damaged-", 0) == 0) aside.push_back(name);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Slurp(Folder() / aside[0]), text);
    }
}

TEST_F(Registry, AFailedWriteReturnsAnErrorAndLeavesTheFileAsItWas) {
    struct Case {
        const char* what;
        std::function<bool(const fs::path& folder)> hobble;  // in the child, before it writes
    };
    const Case cases[] = {
        {"read-only folder",
         [](const fs::path& folder) {
             // Without write permission on the folder no new file can be made in it, though the
             // files there can still be read. The groups are given up before the user, because a
             // process that is no longer root may not change them.
             fs::permissions(folder, fs::perms(0555));
             // Root writes anywhere, so the child gives up its rights.
             return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
         }},
        {"full disk",
         [](const fs::path&) {
             // Past the limit a write raises SIGXFSZ, which would kill the child. With the signal
             // ignored the write returns an error, as on a full disk. Sixteen bytes do not hold
             // even the first line of the file, which has 31.
             signal(SIGXFSZ, SIG_IGN);
             rlimit limit{16, 16};
             return setrlimit(RLIMIT_FSIZE, &limit) == 0;
         }},
    };
    HKEY key = Key("Software\\Keep");
    ASSERT_EQ(Set(key, "v", REG_SZ, "old"), ERROR_SUCCESS);
    const std::string before = Slurp(File());
    // A child that has given up root must still reach the folder, read the store and open the
    // lock. Otherwise it would fail before the write that this test is about.
    fs::permissions(root_, fs::perms(0755));
    fs::permissions(File(), fs::perms(0644));
    fs::permissions(Folder() / "registry.reg.lock", fs::perms(0666));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = Folder();
        EXPECT_TRUE(InChild([&] {
            Restart();
            HKEY existing = nullptr, created = nullptr;
            // The order carries the test: the limits come first, then opening a key that exists,
            // which has to work without a write. After the failed Set the old value must still be
            // read, so the change may not linger in memory, and a failed create must give back a
            // null handle.
            return c.hobble(folder) && CreateKey("Software\\Keep", &existing) == ERROR_SUCCESS &&
                   Set(existing, "v", REG_SZ, "new") != ERROR_SUCCESS && Get(existing, "v") == Stored{REG_SZ, "old"} &&
                   CreateKey("Software\\New", &created) != ERROR_SUCCESS && created == nullptr;
        }));
        // The child changed the real folder, so the parent undoes that before the next case. The
        // checks after it also show that a write cut short leaves no partial file behind.
        fs::permissions(Folder(), fs::perms::owner_all);
        EXPECT_EQ(Slurp(File()), before);
        EXPECT_EQ(FolderEntries(), (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
    }
}

TEST_F(Registry, ArbitraryNamesAndBytesSurviveRestarts) {
    struct Case {
        const char* key;
        const char* name;
        DWORD type;
        std::string data;
    };
    const std::string all = AllBytes();
    // The names hold characters that the file format uses itself: quotes, backslashes, brackets,
    // "=sz:" and line ends. "%41" has to come back as three characters and not as "A", so a
    // percent sign in a name needs escaping too.
    const Case cases[] = {
        {"Software\\Plain", "quote\"d", REG_SZ, all},
        {"Software\\Plain", "back\\slash", REG_BINARY, all},
        {"Software\\Plain", "new\nline", REG_DWORD, all},
        {"Software\\Plain", "\xff\xfe", 7, all},
        {"Software\\Plain", "%41 [x] =sz:\"y\"", 0x80000000, "\\\"\n"},
        {"Software\\Plain", "\xe6\x97\xa5\xe6\x9c\xac", REG_SZ, "\xe6\x97\xa5\xe6\x9c\xac"},
        {"Software\\Plain", "", REG_SZ, ""},
        {"Software\\Odd]Key[", "tab\there", REG_SZ, "\t"},
        {"Software\\new\nline", "v", REG_DWORD, "\0\0\0\x80"s},
        {"Software\\100%41", "v", REG_BINARY, "\0"s},
        {"Software\\\xff\xc0\x80\"q\"", "v", REG_SZ, "\xed\xa0\x80"},
    };
    for (const Case& c : cases) ASSERT_EQ(Set(Key(c.key), c.name, c.type, c.data), ERROR_SUCCESS) << c.name;
    for (int round = 0; round < 2; ++round) {
        Restart();
        // A later write rewrites the whole file from what it read.
        if (round == 1) {
            ASSERT_EQ(Set(Key("Software\\Later"), "v", REG_SZ, "w"), ERROR_SUCCESS);
        }
        for (const Case& c : cases) EXPECT_EQ(Get(Key(c.key), c.name), (Stored{c.type, c.data})) << c.key << " " << c.name;
    }
}

TEST(RegistryFormat, WritesAReadableText) {
    // The expected text differs from the order of the calls. Sections are sorted, so Empty comes
    // first though it was made last, and values are sorted without regard to case, so TimerSpeed
    // follows check. "Software" has no line, since the keys below it imply it, while Empty needs
    // one or it would be lost. The pointers from Create are used after further creates, so they
    // have to stay valid.
    reg::Hive hive;
    reg::Key* lastFile = hive.Create("Software\\Lumatrove\\setting\\LastFile");
    reg::Key* settings = hive.Create("Software\\Ondrel7Software\\Lumatrove\\Settings");
    ASSERT_TRUE(lastFile && settings && hive.Create("Software\\Empty"));
    hive.SetValue(*lastFile, "LastFile1", REG_SZ, "/home/me/a b.bmp");
    hive.SetValue(*settings, "TimerSpeed", REG_DWORD, "\x64\0\0\0"s);
    hive.SetValue(*settings, "check", REG_DWORD, "\1\0\0\0"s);
    hive.SetValue(*settings, "blob", REG_BINARY, "\0\xff"s);
    const std::string text =
        "# Lumatrove registry, format 1\n"
        "\n"
        "[Software\\Empty]\n"
        "\n"
        "[Software\\Lumatrove\\setting\\LastFile]\n"
        "\"LastFile1\"=sz:\"/home/me/a b.bmp\"\n"
        "\n"
        "[Software\\Ondrel7Software\\Lumatrove\\Settings]\n"
        "\"blob\"=hex(3):00ff\n"
        "\"check\"=dword:00000001\n"
        "\"TimerSpeed\"=dword:00000064\n"
        "# end\n";
    EXPECT_EQ(reg::Serialise(hive), text);
    const reg::Parsed read = reg::Parse(text);
    EXPECT_FALSE(read.damaged);
    EXPECT_TRUE(read.hive == hive);
}

TEST(RegistryFormat, AnyBytesInNamesAndDataRoundTripAsPrintableText) {
    const std::string all = AllBytes();
    reg::Hive hive;
    std::string level;
    // A backslash separates levels and cannot be part of a name. The other 255 bytes are split
    // into one level of 128 and one below it of 127.
    for (int i = 0; i < 256; ++i)
        if (i != '\\') level += static_cast<char>(i);
    reg::Key* key = hive.Create(level.substr(0, 128) + "\\" + level.substr(128));
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(hive.SetValue(*key, all, REG_SZ, all));
    // These names and values resist the readable forms: bytes that begin like UTF-8 characters
    // without being valid ones, and a REG_DWORD of five bytes, which eight hex digits cannot hold.
    // An empty path gives the root key, whose values must survive too.
    ASSERT_TRUE(hive.SetValue(*key, "\xf4\x90\x80\x80 \xe0\x80\x80 \xc3", 0, all));
    ASSERT_TRUE(hive.SetValue(*hive.Create(""), "root", REG_DWORD, "\1\2\3\4\5"));
    const std::string text = reg::Serialise(hive);
    // The cast matters where char is signed: a byte of 0x80 or more would be negative and fail the
    // comparison with 0x20. Such bytes are allowed, and the line end is the only control character
    // that is.
    for (char c : text) ASSERT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)) << int(c);
    const reg::Parsed read = reg::Parse(text);
    EXPECT_FALSE(read.damaged);
    EXPECT_TRUE(read.hive == hive) << text;
}

TEST(RegistryFormat, ParserMarksAnythingOffTheFormDamaged) {
    const std::string head = "# Lumatrove registry, format 1\n[K]\n";
    const std::string tail = "# end\n";
    std::string manyKeys = "# Lumatrove registry, format 1\n";
    // Both loops go exactly one past a limit. This one runs from 0 up to and including kMaxKeys.
    // The next starts with one level and adds kMaxKeyDepth more, so a limit of 3 would give
    // x\x\x\x, four levels.
    for (std::size_t i = 0; i <= reg::kMaxKeys; ++i) manyKeys += "[k" + std::to_string(i) + "]\n";
    std::string deep = "x";
    for (std::size_t i = 1; i <= reg::kMaxKeyDepth; ++i) deep += "\\x";
    // Many of these are near misses: a dword of seven or nine digits where eight are due, an odd
    // number of hex digits, a type written with a leading zero, and the type 4294967296, one more
    // than a DWORD can hold. "[k]" repeats "[K]", as case does not count. One byte-order mark is
    // accepted, as the next test shows, but two are not.
    const std::string texts[] = {
        "[K]\n" + tail,
        head,
        "# Lumatrove registry, format 1\n\"v\"=sz:\"x\"\n" + tail,
        head + "\"v\"=sz:\"x\n" + tail,
        head + "\"v\"=sz:\"\\q\"\n" + tail,
        head + "\"v\"=sz:\"\\x4\"\n" + tail,
        head + "\"v\"=sz:\"a\tb\"\n" + tail,
        head + "\"v\"=sz:\"\xff\"\n" + tail,
        head + "\"v\"=dword:0000064\n" + tail,
        head + "\"v\"=dword:000000640\n" + tail,
        head + "\"v\"=hex(3):abc\n" + tail,
        head + "\"v\"=hex(03):ab\n" + tail,
        head + "\"v\"=hex(4294967296):ab\n" + tail,
        head + "\"v\"=text:\"ab\"\n" + tail,
        head + "v=sz:\"ab\"\n" + tail,
        head + "\"v\"=sz:\"a\"\n\"V\"=sz:\"b\"\n" + tail,
        head + "[k]\n" + tail,
        head + "[a\\\\b]\n" + tail,
        head + "[a\\]\n" + tail,
        head + "[a]b]\n" + tail,
        head + "[%G1]\n" + tail,
        head + "[" + std::string(reg::kMaxKeyLevelBytes + 1, 'x') + "]\n" + tail,
        head + "[" + deep + "]\n" + tail,
        manyKeys + tail,
        head + tail + "[L]\n",
        head + tail + "\"v\"=sz:\"x\"\n",
        "\xEF\xBB\xBF\xEF\xBB\xBF" + head + tail,
        "# a comment\n" + head + tail,
        head + "\"v\"=sz:\"x\" # a comment\n" + tail,
    };
    // The text with too many keys is very long, so a failure prints only its beginning.
    for (const std::string& text : texts) EXPECT_TRUE(reg::Parse(text).damaged) << text.substr(0, 200);
}

TEST(RegistryFormat, EditsByHandThatChangeNoValueReadAsTheSameValues) {
    // The space before the closing quote is part of the value. It guards the case with white space
    // at line ends: trimming may take what follows the quote but nothing inside it.
    const std::string canonical =
        "# Lumatrove registry, format 1\n"
        "\n"
        "[Software\\Lumatrove\\setting\\LastFile]\n"
        "\"LastFile1\"=sz:\"/home/me/a b.bmp \"\n"
        "\n"
        "[Software\\Ondrel7Software\\Lumatrove\\Settings]\n"
        "\"blob\"=hex(3):00ff\n"
        "\"TimerSpeed\"=dword:00000064\n"
        "# end\n";
    auto crlf = [](const std::string& text) {
        std::string out;
        for (char c : text) out += c == '\n' ? "\r\n" : std::string(1, c);
        return out;
    };
    // Changes only the first match, in a copy of the text. The string looked for has to be there:
    // find would otherwise return npos, and replace would throw.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const reg::Parsed expected = reg::Parse(canonical);
    ASSERT_FALSE(expected.damaged);
    // Comments are allowed once the first line has been read, even after "# end", where a section
    // or a value would count as damage. Without a line end at the close, the Windows form loses
    // two characters and the plain one loses one.
    const struct {
        const char* what;
        std::string text;
    } edits[] = {
        {"Windows line ends", crlf(canonical)},
        {"a byte-order mark", "\xEF\xBB\xBF" + canonical},
        {"no newline at the end", canonical.substr(0, canonical.size() - 1)},
        {"Windows line ends and none at the end", crlf(canonical).substr(0, crlf(canonical).size() - 2)},
        {"blank lines everywhere", replace(replace(canonical, "\n[", "\n\n \t\n["), "# end\n", "\n# end\n\n\n")},
        {"comment lines", replace(replace(canonical, "\"blob", "# the timer\n#\n\"blob"), "# end\n", "# end\n# kept\n")},
        {"white space at line ends", replace(replace(replace(canonical, "format 1\n", "format 1  \n"), "00ff\n", "00ff\t\n"),
                                             "# end\n", "# end \n")},
        {"everything at once", "\xEF\xBB\xBF" + crlf(replace(canonical, "Settings]\n", "Settings] \n# speed\n\n"))},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        const reg::Parsed read = reg::Parse(edit.text);
        EXPECT_FALSE(read.damaged);
        EXPECT_TRUE(read.hive == expected.hive);
    }
}

TEST_F(Registry, AHandEditedFileKeepsItsValuesAndIsRewrittenInPlaceByAWrite) {
    fs::create_directories(Folder());
    // Joins several harmless edits: a byte-order mark, Windows line ends, a comment, spaces after
    // the section and no final line end. None of them counts as damage, so the write replaces the
    // file without keeping the old one aside.
    Spit(File(), "\xEF\xBB\xBF# Lumatrove registry, format 1\r\n\r\n# my settings\r\n[Software\\Keep]  \r\n"
                 "\"v\"=sz:\"old\"\r\n# end");
    HKEY key = Key("Software\\Keep");
    EXPECT_EQ(Get(key, "v"), (Stored{REG_SZ, "old"}));
    ASSERT_EQ(Set(key, "w", REG_SZ, "new"), ERROR_SUCCESS);
    Restart();
    EXPECT_EQ(Get(Key("Software\\Keep"), "v"), (Stored{REG_SZ, "old"}));
    EXPECT_EQ(Get(Key("Software\\Keep"), "w"), (Stored{REG_SZ, "new"}));
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"registry.reg", "registry.reg.lock"})) << "moved aside as damaged";
}

// A stopped or hung instance that holds the lock costs a write about two seconds and then the
// write fails, as a registry write fails; reads and keys that exist need no lock.
TEST_F(Registry, AWriterStuckWithTheLockMakesWritesFailAfterAWaitWhileReadsGoOn) {
    HKEY key = Key("Software\\Keep");
    ASSERT_EQ(Set(key, "v", REG_SZ, "old"), ERROR_SUCCESS);
    const std::string before = Slurp(File());
    {
        // The lock is let go at the end of this block, which is what allows the parent's own write
        // below it to succeed.
        LockHolder stuck(Folder() / "registry.reg.lock");
        ASSERT_TRUE(stuck.held());
        // In a child with a watchdog: a write that waited for ever would fail the test, not hang it.
        EXPECT_TRUE(InChild([] {
            alarm(20);
            Restart();
            HKEY existing = nullptr, missing = nullptr;
            // Opening an existing key through a create works without the lock, but making a new
            // one is a write and fails like the others. After two refused writes the old value
            // must still be read, so neither may have stayed in memory.
            return CreateKey("Software\\Keep", &existing) == ERROR_SUCCESS &&
                   Set(existing, "v", REG_SZ, "new") == ERROR_LOCK_VIOLATION &&
                   Set(existing, "w", REG_SZ, "new") == ERROR_LOCK_VIOLATION &&
                   Get(existing, "v") == Stored{REG_SZ, "old"} &&
                   CreateKey("Software\\Missing", &missing) == ERROR_LOCK_VIOLATION;
        }));
        EXPECT_EQ(Slurp(File()), before);
    }
    EXPECT_EQ(Set(key, "v", REG_SZ, "new"), ERROR_SUCCESS) << "the lock let go, writes succeed again";
    EXPECT_EQ(Get(key, "v"), (Stored{REG_SZ, "new"}));
}

// Before writers took turns, 24 writers of 30 values of 256 bytes lost writes every time; make
// robustness runs 32 of 200.
TEST_F(Registry, InstancesWritingBackToBackAtOnceLoseNoWrite) {
    constexpr int kWriters = 24, kValuesEach = 30;
    constexpr std::size_t kValueBytes = 256;
    const support::ContentionFigures figures = support::RunContention(root_, kWriters, kValuesEach, kValueBytes);
    // 24 times 30 makes 720 writes. The count is checked first, because a run whose writers never
    // started would also report no failures and nothing missing.
    EXPECT_EQ(figures.writesTried, kWriters * kValuesEach);
    EXPECT_EQ(figures.writesFailed, 0);
    EXPECT_EQ(figures.valuesMissing, 0);
}

// An instance stuck with the lock makes a write fail after a wait, and the next fail at once;
// once the lock has changed hands, a write waits for a writer that holds it a while.
TEST_F(Registry, OnlyAWriterStuckWithTheLockMakesWritesGiveUp) {
    using support::LockHolder;
    ASSERT_EQ(Set(Key("Software\\Keep"), "v", REG_SZ, "old"), ERROR_SUCCESS);
    // Two pipes keep the processes in step: a byte in step tells the writer to go on, and a byte
    // in done tells the test that the writer has tried twice against the stuck holder.
    int step[2], done[2];
    ASSERT_EQ(pipe(step), 0);
    ASSERT_EQ(pipe(done), 0);
    // Forked first, so that it holds no end of the holders' pipes.
    pid_t writer = fork();
    if (writer == 0) {
        alarm(30);
        Restart();
        HKEY key = nullptr;
        char go;
        // Blocks until the test has the lock in other hands. Both writes must then fail with the
        // same error, whether they waited for the lock or gave up at once.
        bool ok = read(step[0], &go, 1) == 1 &&
                  RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Keep", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS &&
                  Set(key, "v", REG_SZ, "first") == ERROR_LOCK_VIOLATION && Set(key, "v", REG_SZ, "second") == ERROR_LOCK_VIOLATION;
        // Reports back before looking at ok, so the test is not left waiting on done when an
        // earlier step failed. The third write runs while another holder has the lock and must
        // outlast it.
        ok = write(done[1], &go, 1) == 1 && ok && read(step[0], &go, 1) == 1 && Set(key, "v", REG_SZ, "third") == ERROR_SUCCESS;
        _exit(ok ? 0 : 1);
    }
    ASSERT_GT(writer, 0);
    // Held through a pointer so that it can be ended at a chosen moment: it has to let go before
    // busy can take the lock, and that change of hands is what lets the writer wait again.
    auto stuck = std::make_unique<LockHolder>(root_, LockHolder::Kind::SettingsWrite);
    ASSERT_TRUE(stuck->held());
    ASSERT_EQ(write(step[1], "g", 1), 1);
    char signal;
    ASSERT_EQ(read(done[0], &signal, 1), 1);
    stuck.reset();
    LockHolder busy(root_, LockHolder::Kind::SettingsWrite);
    ASSERT_TRUE(busy.held());
    ASSERT_EQ(write(step[1], "g", 1), 1);
    usleep(300 * 1000);  // the writer is waiting by now, or about to
    busy.Release();
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    for (int fd : {step[0], step[1], done[0], done[1]}) close(fd);
    Restart();
    EXPECT_EQ(Get(Key("Software\\Keep"), "v"), (Stored{REG_SZ, "third"}));
}

// A service or a job run by cron starts without HOME. The child sees a folder of the test's in
// the place of the user's home, so that the user's own store is never touched.
TEST_F(Registry, WithoutHomeInTheEnvironmentTheStoreIsInTheHomeThePasswordDatabaseGives) {
    const passwd* user = getpwuid(geteuid());
    ASSERT_TRUE(user && user->pw_dir && user->pw_dir[0] == '/');
    // Copied because getpwuid returns storage of its own, which a later call may overwrite.
    const std::string home = user->pw_dir;
    const fs::path standIn = root_ / "home";
    fs::create_directories(standIn);
    pid_t pid = fork();
    if (pid == 0) {
        const bool ownMounts = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                               mount(standIn.c_str(), home.c_str(), nullptr, MS_BIND, nullptr) == 0;
        // A status of its own for a system that does not permit this, so the parent can skip the
        // test and not count it as failed.
        if (!ownMounts) _exit(77);
        unsetenv("HOME");
        unsetenv("XDG_CONFIG_HOME");
        Restart();
        _exit(Set(HKEY_CURRENT_USER, "v", REG_SZ, "stored without HOME") == ERROR_SUCCESS ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace of its own to stand in for the home";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(Slurp(standIn / ".config" / "lumatrove" / "registry.reg").find("stored without HOME"), std::string::npos);
}

TEST_F(Registry, LeftoversOfInterruptedWritesGoUnlessAWriterStillHoldsThem) {
    HKEY key = Key("Software\\Keep");
    ASSERT_EQ(Set(key, "v", REG_SZ, "old"), ERROR_SUCCESS);
    // Nobody holds a lock on these two, so the next write may remove them. The file ending in
    // "newer" only resembles them, lacking the hyphen after "new", and must stay. The one ending
    // in "live01" is locked and stays until its holder lets go.
    for (const char* name : {"registry.reg.new-a1b2c3", "registry.reg.new-d4e5f6"}) Spit(Folder() / name, Slurp(File()));
    Spit(Folder() / "registry.reg.newer", "not a leftover");
    LockHolder writer(Folder() / "registry.reg.new-live01");
    ASSERT_TRUE(writer.held());
    ASSERT_EQ(Set(key, "v", REG_SZ, "new"), ERROR_SUCCESS);
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"registry.reg", "registry.reg.lock", "registry.reg.new-live01",
                                                       "registry.reg.newer"}));
    writer.Release();
    // The value has to differ from the one before, since a write that changes nothing leaves the
    // file in place.
    ASSERT_EQ(Set(key, "v", REG_SZ, "newer"), ERROR_SUCCESS);
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"registry.reg", "registry.reg.lock", "registry.reg.newer"}));
}

TEST_F(Registry, AFileThatIsALinkStaysALinkAndItsTargetIsWritten) {
    const fs::path dotfiles = root_ / "dotfiles";
    struct Case {
        const char* what;
        fs::path target;  // as the link names it
        std::string content;
    };
    const Case cases[] = {
        {"relative link", fs::path("..") / "dotfiles" / "relative.reg", kValidText},
        {"absolute link", dotfiles / "absolute.reg", kValidText},
        {"link to a damaged file", dotfiles / "damaged.reg", "junk"},
        {"link to a file not made yet", dotfiles / "later.reg", ""},
    };
    fs::create_directories(dotfiles);
    fs::create_directories(Folder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A relative link is resolved from the folder that holds it: "../dotfiles/relative.reg" in
        // the lumatrove folder leads to dotfiles beside it.
        const fs::path real = c.target.is_absolute() ? c.target : Folder() / c.target;
        // Empty content means that the target is not made at all, so the link points to nothing
        // until the write creates the file.
        if (!c.content.empty()) Spit(real, c.content);
        // Removes the link itself and not what it points to, so the targets of earlier cases
        // remain to be counted at the end.
        fs::remove(File());
        fs::create_symlink(c.target, File());
        Restart();
        ASSERT_EQ(Set(Key("Software\\Linked"), "v", REG_SZ, c.what), ERROR_SUCCESS);
        EXPECT_TRUE(fs::is_symlink(File()));
        // The link must keep its text as written, so a relative one may not turn into an absolute
        // one.
        EXPECT_EQ(fs::read_symlink(File()), c.target);
        Restart();
        EXPECT_EQ(Get(Key("Software\\Linked"), "v"), (Stored{REG_SZ, c.what}));
        EXPECT_NE(Slurp(real).find(c.what), std::string::npos);
        if (c.content == kValidText) {
            EXPECT_TRUE(Exists("Software\\Lumatrove\\setting\\LastFile"));
        }
        // Files moved aside and temporary files belong beside the target, so the folder with the
        // link holds nothing more than the link and the lock.
        EXPECT_EQ(FolderEntries(), (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
    }
    std::set<std::string> besideTargets;
    for (const auto& entry : fs::directory_iterator(dotfiles)) besideTargets.insert(entry.path().filename().string());
    ASSERT_EQ(besideTargets.size(), 5u) << "the four targets and the damaged file kept aside beside its target";
    EXPECT_EQ(besideTargets.count("absolute.reg") + besideTargets.count("relative.reg") + besideTargets.count("damaged.reg") +
                  besideTargets.count("later.reg"),
              4u);
}

}  // namespace
