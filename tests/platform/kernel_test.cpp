/*
 * Checks a Win32-style layer for files, searches, heap and modules on a POSIX system, comparing
 * what the calls report with what the file system itself shows through streams, stat and
 * std::filesystem. The file and search tests share a fixture that gives each test its own
 * temporary folder and resets the core state on both sides, so an open handle does not carry over
 * to the next test. Module tests use a second fixture with static resource tables, and lookups are
 * judged by the addresses of entries in those tables. Tests that need a different umask or current
 * folder put the old one back, and the file-size limit is set in a forked child because it would
 * otherwise stay for the whole run.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/core_inspection.h"
#include "tests/support/syscall_trace.h"

using namespace win32;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test, and a kernel with nothing open.
class KernelFolder : public ::testing::Test {
protected:
    void SetUp() override {
        core::ResetCoreState();
        // mkdtemp writes the chosen name over the six X characters, so the template has to be a
        // modifiable string, and root_ is taken from it only after the call succeeded.
        std::string tmpl = (fs::temp_directory_path() / "lumatrove-kernel-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
    }
    void TearDown() override {
        core::ResetCoreState();
        // Listing and emptying a folder needs its owner's rights. Adding them here covers the root
        // folder but not folders inside it, so a test that locks a subfolder gives its rights back
        // itself.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }

    std::string Path(const std::string& name) const { return (root_ / name).string(); }
    // Replaces any earlier content. The stream is a temporary that closes at the end of the
    // statement, so the bytes are in the file before the next call looks at it.
    void Put(const std::string& name, const std::string& content) const {
        std::ofstream(Path(name), std::ios::binary) << content;
    }
    // A missing file reads as an empty string, just like an empty one, so tests that care about
    // the difference also ask fs::exists.
    std::string Content(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The share mode is 0, yet several tests open one file more than once through this helper and
    // expect each open to succeed; keeping others out is left to LockFileEx. Handles a test does
    // not close are dropped by the reset in TearDown.
    HANDLE Open(const std::string& name, DWORD access, DWORD creation) const {
        return CreateFileA(Path(name).c_str(), access, 0, nullptr, creation, FILE_ATTRIBUTE_ARCHIVE, nullptr);
    }

    fs::path root_;
};

using KernelFiles = KernelFolder;

TEST_F(KernelFiles, WrittenBytesReadBack) {
    HANDLE out = Open("image.bmp", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    // Three writes of 14, 40 and 70000 bytes follow each other in one file, so each must continue
    // where the last one ended.
    const std::string parts[] = {"BM-header-14b.", std::string(40, 'i'), std::string(70000, 'p')};
    for (const std::string& part : parts) {
        // Starts at a value that matches none of the sizes, so a count the call never stored would
        // show up.
        DWORD written = 12345;
        EXPECT_TRUE(WriteFile(out, part.data(), static_cast<DWORD>(part.size()), &written, nullptr));
        EXPECT_EQ(written, part.size());
    }
    EXPECT_TRUE(FlushFileBuffers(out));
    EXPECT_TRUE(CloseHandle(out));
    EXPECT_EQ(Content("image.bmp"), parts[0] + parts[1] + parts[2]);

    HANDLE in = Open("image.bmp", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    // The file holds 14 + 40 + 70000 = 70054 bytes, fewer than the 80000 asked for. The read must
    // still succeed, report 70054, and the buffer is then cut to that count.
    std::string back(80000, '\0');
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(in, back.data(), static_cast<DWORD>(back.size()), &read, nullptr));
    back.resize(read);
    EXPECT_EQ(back, parts[0] + parts[1] + parts[2]);
    char more;
    EXPECT_TRUE(ReadFile(in, &more, 1, &read, nullptr)) << "the end of a file is no error";
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(CloseHandle(in));
}

TEST_F(KernelFiles, CreationDispositions) {
    struct Case {
        const char* what;
        bool exists;
        DWORD creation;
        bool opens;
        const char* contentAfter;  // null: no file
    };
    const Case cases[] = {
        {"CREATE_NEW makes a missing file", false, CREATE_NEW, true, ""},
        {"CREATE_NEW refuses an existing file", true, CREATE_NEW, false, "old"},
        {"CREATE_ALWAYS truncates", true, CREATE_ALWAYS, true, ""},
        {"CREATE_ALWAYS makes a missing file", false, CREATE_ALWAYS, true, ""},
        {"OPEN_EXISTING keeps the content", true, OPEN_EXISTING, true, "old"},
        {"OPEN_EXISTING makes nothing", false, OPEN_EXISTING, false, nullptr},
        {"OPEN_ALWAYS keeps the content", true, OPEN_ALWAYS, true, "old"},
        {"OPEN_ALWAYS makes a missing file", false, OPEN_ALWAYS, true, ""},
        {"an unknown disposition fails", false, 99, false, nullptr},
    };
    for (const Case& c : cases) {
        // Removing a missing file is no error here, so each case starts without the file whatever
        // the one before left behind.
        fs::remove(Path("f"));
        if (c.exists) Put("f", "old");
        HANDLE file = Open("f", GENERIC_WRITE, c.creation);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.what;
        // Failure is reported as INVALID_HANDLE_VALUE; a null handle would slip past callers that
        // compare with that value alone.
        EXPECT_NE(file, nullptr) << c.what;
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file)) << c.what;
        }
        // Existence is checked apart from the content, because an expected empty file and an
        // expected missing file would both read back as an empty string.
        EXPECT_EQ(fs::exists(Path("f")), c.contentAfter != nullptr) << c.what;
        if (c.contentAfter) {
            EXPECT_EQ(Content("f"), c.contentAfter) << c.what;
        }
    }
}

TEST_F(KernelFiles, PathsThatCannotBeOpenedFail) {
    fs::create_directory(Path("folder"));
    // Opening a pipe normally waits for the other end, so an implementation that simply opened it
    // would hang the test. A non-blocking open for reading succeeds at once, so that case has to
    // be refused by the kind of file.
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string path;
        DWORD access;
        DWORD creation;
    };
    // POSIX lets a folder be opened for reading, so the reading case passes only if the
    // implementation looks at what it has opened.
    const Case cases[] = {
        {"folder that does not exist", Path("nowhere/image.bmp"), GENERIC_WRITE, CREATE_ALWAYS},
        {"a folder itself, for writing", Path("folder"), GENERIC_WRITE, CREATE_ALWAYS},
        {"a folder itself, for reading", Path("folder"), GENERIC_READ, OPEN_EXISTING},
        {"a pipe nobody reads", Path("pipe"), GENERIC_WRITE, CREATE_ALWAYS},
        {"a pipe nobody writes", Path("pipe"), GENERIC_READ, OPEN_EXISTING},
        {"empty path", "", GENERIC_WRITE, CREATE_ALWAYS},
    };
    // Calls CreateFileA directly because the paths are already complete and the empty one must
    // stay empty; Path would turn it into the test's folder.
    for (const Case& c : cases)
        EXPECT_EQ(CreateFileA(c.path.c_str(), c.access, 0, nullptr, c.creation, 0, nullptr), INVALID_HANDLE_VALUE)
            << c.what;
    EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(KernelFiles, ReadOnlyFolderRefusesNewFiles) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    fs::create_directory(Path("locked"));
    // Without the write right the folder can still be listed and entered, but no name can be added
    // to it.
    fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(Open("locked/image.bmp", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    fs::permissions(Path("locked"), fs::perms::owner_all);
}

TEST_F(KernelFiles, WriteToAFullDiskFails) {
    // On Linux this device accepts an open and then answers writes with "no space left", which
    // gives a full disk without filling one. Systems that lack it skip the test.
    HANDLE full = CreateFileA("/dev/full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (full == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no /dev/full";
    // Set to a value other than zero, so the check below proves that a failed write clears the
    // count.
    DWORD written = 99;
    EXPECT_FALSE(WriteFile(full, "BM", 2, &written, nullptr));
    EXPECT_EQ(written, 0u);
    CloseHandle(full);
}

TEST_F(KernelFiles, TheEndOfAFileMovesToThePositionAndGrowingReservesTheDisk) {
    Put("f", "0123456789");
    HANDLE file = Open("f", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{}, at{};
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 10);
    // The position may lie past the end of the file. SetEndOfFile then makes that position the new
    // size, growing the file from 10 to 100000 bytes.
    ASSERT_TRUE(SetFilePointerEx(file, LARGE_INTEGER{100000}, &at, FILE_BEGIN));
    EXPECT_EQ(at.QuadPart, 100000);
    ASSERT_TRUE(SetEndOfFile(file));
    struct stat st;
    ASSERT_EQ(stat(Path("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 100000);
    // st_blocks counts units of 512 bytes. A file merely extended by ftruncate would also show a
    // size of 100000 but own hardly any blocks, so the size alone would not prove that space was
    // set aside.
    EXPECT_GE(st.st_blocks * 512, 100000) << "the growth is not reserved on disk";
    EXPECT_EQ(Content("f").substr(0, 10), "0123456789");
    // Relative to the current position: 100000 - 99996 = 4, so the next SetEndOfFile cuts the file
    // down to "0123".
    ASSERT_TRUE(SetFilePointerEx(file, LARGE_INTEGER{-99996}, &at, FILE_CURRENT));
    EXPECT_EQ(at.QuadPart, 4);
    ASSERT_TRUE(SetEndOfFile(file));
    EXPECT_EQ(Content("f"), "0123");
    ASSERT_TRUE(SetFilePointerEx(file, LARGE_INTEGER{0}, &at, FILE_END));
    EXPECT_EQ(at.QuadPart, 4);
    // A position before the start of the file is refused, and so is a move method other than the
    // three known ones.
    EXPECT_FALSE(SetFilePointerEx(file, LARGE_INTEGER{-5}, &at, FILE_BEGIN));
    EXPECT_FALSE(SetFilePointerEx(file, LARGE_INTEGER{0}, &at, 7));
    EXPECT_TRUE(CloseHandle(file));

    HANDLE reader = Open("f", GENERIC_READ, OPEN_EXISTING);
    // Changing the size counts as writing, so a handle opened for reading is refused.
    EXPECT_FALSE(SetEndOfFile(reader));
    EXPECT_TRUE(CloseHandle(reader));
    EXPECT_FALSE(SetEndOfFile(nullptr));
    EXPECT_FALSE(GetFileSizeEx(nullptr, &size));
}

// A growth the disk cannot hold (here past the file-size limit) fails at once and leaves the file
// as it was, in a child so that the limit stays there.
TEST_F(KernelFiles, AGrowthWithoutRoomFailsAndLeavesTheFileAsItWas) {
    Put("f", "0123456789");
    pid_t pid = fork();
    if (pid == 0) {
        // Growing past the limit raises SIGXFSZ, whose default action kills the process. With the
        // signal ignored, the system call fails with an error that SetEndOfFile can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes leave room for the existing ten but not for the 1 << 20 = 1048576 bytes
        // requested below.
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        HANDLE file = Open("f", GENERIC_WRITE, OPEN_EXISTING);
        // The child succeeds only if the file opens, the move past the limit is accepted, the
        // growth is refused and the handle still closes afterwards.
        bool ok = file != INVALID_HANDLE_VALUE && SetFilePointerEx(file, LARGE_INTEGER{1 << 20}, nullptr, FILE_BEGIN) &&
                  !SetEndOfFile(file) && CloseHandle(file);
        // Leaves without returning into the test framework, so the child neither runs TearDown,
        // which would delete the folder the parent still needs, nor reports results of its own.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal fails here too, since its exit status would mean nothing. The
    // content is then read in the parent, where no limit applies.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Content("f"), "0123456789");
}

TEST_F(KernelFiles, AnExclusiveLockKeepsOtherHandlesOutUntilItsHandleCloses) {
    Put("f", "content");
    HANDLE first = Open("f", GENERIC_WRITE, OPEN_EXISTING);
    HANDLE second = Open("f", GENERIC_WRITE, OPEN_EXISTING);
    HANDLE reader = Open("f", GENERIC_READ, OPEN_EXISTING);
    OVERLAPPED whole{};
    // Without the immediate-failure flag a refused lock would wait for its holder, which is this
    // same thread, and the test would never end.
    constexpr DWORD kTry = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
    // The zeroed OVERLAPPED gives offset 0, and the two length halves with all bits set span the
    // whole 64-bit range.
    ASSERT_TRUE(LockFileEx(first, kTry, 0, 0xFFFFFFFF, 0xFFFFFFFF, &whole));
    EXPECT_TRUE(LockFileEx(first, kTry, 0, 0xFFFFFFFF, 0xFFFFFFFF, &whole)) << "a handle may lock again what it holds";
    // Both handles belong to one process, so the lock must be tied to the handle. Classic POSIX
    // record locks belong to the process and would let this second request through.
    EXPECT_FALSE(LockFileEx(second, kTry, 0, 0xFFFFFFFF, 0xFFFFFFFF, &whole));
    EXPECT_FALSE(LockFileEx(reader, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) << "nor share it";
    EXPECT_FALSE(LockFileEx(reader, kTry, 0, 1, 0, &whole)) << "an exclusive lock needs write access";
    EXPECT_FALSE(LockFileEx(second, kTry, 0, 0, 0, &whole)) << "no bytes";
    EXPECT_FALSE(LockFileEx(second, kTry, 0, 1, 0, nullptr));
    // There is no unlock call before this; closing the holder must be enough to let the second
    // handle take the lock.
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(LockFileEx(second, kTry, 0, 0xFFFFFFFF, 0xFFFFFFFF, &whole));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(reader));
}

TEST_F(KernelFiles, InformationByHandleCountsTheNamesOfTheFile) {
    Put("f", std::string(5000, 'x'));
    HANDLE file = Open("f", GENERIC_WRITE, OPEN_EXISTING);
    BY_HANDLE_FILE_INFORMATION info{};
    ASSERT_TRUE(GetFileInformationByHandle(file, &info));
    EXPECT_EQ(info.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(info.nFileSizeLow, 5000u);
    EXPECT_EQ(info.nNumberOfLinks, 1u);
    // Deleting takes away the name while the open handle keeps the file itself alive, so the query
    // still works and the link count falls from 1 to 0.
    ASSERT_TRUE(DeleteFileA(Path("f").c_str()));
    ASSERT_TRUE(GetFileInformationByHandle(file, &info));
    EXPECT_EQ(info.nNumberOfLinks, 0u);
    EXPECT_TRUE(CloseHandle(file));
    // Once closed, the same handle value no longer gives access to the file.
    EXPECT_FALSE(GetFileInformationByHandle(file, &info));
    EXPECT_NE(GetCurrentProcessId(), 0u);
}

TEST_F(KernelFiles, HandlesWorkOnlyForWhatTheyWereOpenedFor) {
    Put("f", "data");
    HANDLE reader = Open("f", GENERIC_READ, OPEN_EXISTING);
    HANDLE writer = Open("f", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    char byte;
    DWORD count;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &count, nullptr));
    EXPECT_FALSE(FlushFileBuffers(reader));
    EXPECT_FALSE(ReadFile(writer, &byte, 1, &count, nullptr));
    // The refused write must not have reached the file before the call reported failure.
    EXPECT_EQ(Content("f"), "data");
}

TEST_F(KernelFiles, StaleAndWrongKindHandlesFail) {
    Put("f", "data");
    Put("g", "");
    HANDLE file = Open("f", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(Path("f").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    HANDLE closed = Open("g", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_TRUE(CloseHandle(closed));
    HANDLE reused = Open("g", GENERIC_WRITE, OPEN_EXISTING);  // takes the closed handle's slot

    char byte;
    DWORD count;
    // The closed handle is the hardest case: its slot holds a live file again, so a check of the
    // slot alone would accept it and write into g. The search and heap handles are live but of the
    // wrong kind.
    const HANDLE notFiles[] = {nullptr, INVALID_HANDLE_VALUE, closed, search, GetProcessHeap()};
    for (HANDLE h : notFiles) {
        EXPECT_FALSE(WriteFile(h, "x", 1, &count, nullptr)) << h;
        EXPECT_FALSE(ReadFile(h, &byte, 1, &count, nullptr)) << h;
        EXPECT_FALSE(FlushFileBuffers(h)) << h;
    }
    // FindClose takes searches and refuses files, whereas CloseHandle, as used further down,
    // accepts both kinds.
    EXPECT_FALSE(FindClose(file));
    EXPECT_FALSE(CloseHandle(closed));
    EXPECT_FALSE(CloseHandle(GetProcessHeap()));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(Content("f"), "data");
    EXPECT_TRUE(CloseHandle(search)) << "searches close with either call";
    EXPECT_FALSE(FindClose(search));
    EXPECT_TRUE(CloseHandle(reused));
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(KernelFiles, ResetClosesEveryFile) {
    // Counts the process's open descriptors. Listing the folder uses a descriptor too, but it does
    // so in each count and therefore cancels out in the comparisons.
    auto openDescriptors = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), {}); };
    auto before = openDescriptors();
    Put("f", "");
    HANDLE file = Open("f", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // One open file handle costs exactly one descriptor, and the reset has to give it back
    // although nobody called CloseHandle.
    EXPECT_EQ(openDescriptors(), before + 1);
    core::ResetCoreState();
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(KernelFiles, DeleteAndMove) {
    Put("a", "A");
    Put("b", "B");
    // A refused move must leave both files untouched, which the two content checks confirm.
    EXPECT_FALSE(MoveFileExA(Path("a").c_str(), Path("b").c_str(), 0)) << "replaces only when told";
    EXPECT_EQ(Content("a"), "A");
    EXPECT_EQ(Content("b"), "B");
    EXPECT_TRUE(MoveFileExA(Path("a").c_str(), Path("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(fs::exists(Path("a")));
    EXPECT_EQ(Content("b"), "A");
    EXPECT_TRUE(MoveFileExA(Path("b").c_str(), Path("c").c_str(), 0));
    EXPECT_EQ(Content("c"), "A");
    EXPECT_FALSE(MoveFileExA(Path("missing").c_str(), Path("d").c_str(), MOVEFILE_REPLACE_EXISTING));

    fs::create_directory(Path("folder"));
    // The C library's remove would delete an empty folder, so DeleteFileA has to tell folders from
    // files.
    EXPECT_FALSE(DeleteFileA(Path("folder").c_str()));
    EXPECT_FALSE(DeleteFileA(Path("missing").c_str()));
    EXPECT_TRUE(DeleteFileA(Path("c").c_str()));
    EXPECT_FALSE(fs::exists(Path("c")));
}

// Without the flush of the folder a power cut can lose a rename that was reported done.
TEST_F(KernelFiles, MovesAndReplacementsToldToWriteThroughFlushTheFolderAfterTheRename) {
    using support::TracedCall;
    fs::create_directory(Path("other"));
    // The inode numbers let the trace tell which of the two folders was flushed.
    struct stat here, other;
    ASSERT_EQ(stat(root_.c_str(), &here), 0);
    ASSERT_EQ(stat(Path("other").c_str(), &other), 0);
    const TracedCall rename{TracedCall::Kind::Rename, 0, false};
    const TracedCall flushHere{TracedCall::Kind::Flush, here.st_ino, true};
    const TracedCall flushOther{TracedCall::Kind::Flush, other.st_ino, true};
    struct Case {
        const char* what;
        // Wrapped as a function so that the call runs later, inside the trace, and not while the
        // table is being built.
        std::function<BOOL()> call;
        std::vector<TracedCall> calls;
    };
    const std::string a = Path("a"), b = Path("b"), elsewhere = Path("other/b");
    // The order matters: the rename comes first, since a flush before it would not cover it. A
    // move between folders changes two of them, so both are flushed, the receiving one first;
    // within one folder a single flush is enough.
    const Case cases[] = {
        {"move", [&] { return MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING); }, {rename}},
        {"move, written through",
         [&] { return MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH); },
         {rename, flushHere}},
        {"move to another folder, written through",
         [&] { return MoveFileExA(a.c_str(), elsewhere.c_str(), MOVEFILE_WRITE_THROUGH); }, {rename, flushOther, flushHere}},
        {"replace", [&] { return ReplaceFileA(b.c_str(), a.c_str(), nullptr, 0, nullptr, nullptr); }, {rename}},
        {"replace, written through",
         [&] { return ReplaceFileA(b.c_str(), a.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr); },
         {rename, flushHere}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each call moves "a" away, so both files are made anew, and the target in the other
        // folder is removed because the move to it does not ask to replace anything.
        Put("a", "A");
        Put("b", "B");
        fs::remove(elsewhere);
        auto traced = support::TraceRenamesAndFlushes([&] {
            // A failed call ends the process it runs in, so the callback counts on being run in a
            // child and not in the test process itself.
            if (!c.call()) _exit(3);
        });
        if (!traced) GTEST_SKIP() << "the calls cannot be traced here";
        EXPECT_EQ(*traced, c.calls);
        // Three traced calls occur only for the move to the other folder, so the number of calls
        // tells where the content should be.
        EXPECT_EQ(Content(c.calls.size() == 3 ? "other/b" : "b"), "A");
    }
}

TEST_F(KernelFiles, TheFinalPathFollowsEveryLinkToANameThatNeedNotExist) {
    fs::create_directory(Path("dir"));
    Put("dir/file", "x");
    // A relative target is resolved from the folder that holds the link, not from the current
    // folder. "chain" therefore takes two steps, through "relative" to dir/file.
    fs::create_symlink("dir/file", Path("relative"));
    fs::create_symlink(Path("dir/file"), Path("absolute"));
    fs::create_symlink("relative", Path("chain"));
    fs::create_symlink("dir/later", Path("dangling"));
    // Points at itself, so following it without a bound would never end. The expected answer is
    // the link's own path.
    fs::create_symlink("loop", Path("loop"));
    const struct {
        std::string path, final;
    } cases[] = {
        {Path("dir/file"), Path("dir/file")}, {Path("relative"), Path("dir/file")}, {Path("absolute"), Path("dir/file")},
        {Path("chain"), Path("dir/file")},    {Path("dangling"), Path("dir/later")}, {Path("missing"), Path("missing")},
        {Path("loop"), Path("loop")},
    };
    for (const auto& c : cases) {
        char buffer[1024];
        // On success the result is the length without the terminating zero. When the buffer is too
        // small, as with the four bytes below, it is the size needed including that zero, hence
        // one more.
        EXPECT_EQ(GetFinalPathNameA(c.path.c_str(), buffer, sizeof buffer), c.final.size()) << c.path;
        EXPECT_EQ(std::string(buffer), c.final);
    }
    char small[4];
    EXPECT_EQ(GetFinalPathNameA(Path("dangling").c_str(), small, sizeof small), Path("dir/later").size() + 1);
    EXPECT_EQ(GetFinalPathNameA(nullptr, small, sizeof small), 0u);
    EXPECT_EQ(GetFinalPathNameA("", small, sizeof small), 0u);
}

TEST_F(KernelFiles, ATemporaryFileIsMadeForItsOwnerAlone) {
    // Fixes the mask so the expected modes do not depend on who runs the test: an ordinary file
    // gets 0666 less 0022, which is 0644, while 0600 loses nothing to this mask. The old mask is
    // put back at the end.
    const mode_t mask = umask(0022);
    for (DWORD attributes : {FILE_ATTRIBUTE_TEMPORARY, FILE_ATTRIBUTE_ARCHIVE}) {
        const std::string name = attributes == FILE_ATTRIBUTE_TEMPORARY ? "temporary" : "ordinary";
        HANDLE file = CreateFileA(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        struct stat st;
        ASSERT_EQ(stat(Path(name).c_str(), &st), 0);
        // Masking with 0777 drops the file-type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 0777, attributes == FILE_ATTRIBUTE_TEMPORARY ? 0600u : 0644u) << name;
    }
    umask(mask);
}

using KernelFind = KernelFolder;

TEST_F(KernelFind, PatternsMatchLikeThePlatform) {
    Put("photo.bmp", "12345");
    Put("Scan.BMP", "");
    Put("README", "");
    Put("notes.txt", "");
    Put("あい.bmp", "");
    fs::create_directory(Path("album"));
    Put("album/inner.bmp", "");
    // "found" is the bare name of the first match, even when the pattern includes a folder. With
    // several matches the case-blind order decides: "*.bmp" gives photo.bmp before Scan.BMP,
    // although a plain byte comparison would put the capital S first.
    struct Case {
        const char* pattern;
        const char* found;  // null: nothing matches
        DWORD attributes;
    };
    const Case cases[] = {
        {"photo.bmp", "photo.bmp", FILE_ATTRIBUTE_ARCHIVE},
        {"album", "album", FILE_ATTRIBUTE_DIRECTORY},
        {"album/", nullptr, 0},
        {"*.bmp", "photo.bmp", FILE_ATTRIBUTE_ARCHIVE},
        {"s*.bmp", "Scan.BMP", FILE_ATTRIBUTE_ARCHIVE},
        {"SCAN.*", "Scan.BMP", FILE_ATTRIBUTE_ARCHIVE},
        {"READ*.*", "README", FILE_ATTRIBUTE_ARCHIVE},
        {"README.*", "README", FILE_ATTRIBUTE_ARCHIVE},
        {"*M*", "album", FILE_ATTRIBUTE_DIRECTORY},
        {"*.tx", nullptr, 0},
        {"n?tes.txt", "notes.txt", FILE_ATTRIBUTE_ARCHIVE},
        {"n?otes.txt", nullptr, 0},
        {"?い.bmp", "あい.bmp", FILE_ATTRIBUTE_ARCHIVE},
        {"??い.bmp", nullptr, 0},
        {"album/*.b?p", "inner.bmp", FILE_ATTRIBUTE_ARCHIVE},
        {"*.png", nullptr, 0},
        {"missing.bmp", nullptr, 0},
        {"nowhere/*.bmp", nullptr, 0},
        {"photo.BMP", nullptr, 0},  // without wildcards the file system's own spelling decides
    };
    for (const Case& c : cases) {
        WIN32_FIND_DATAA data{};
        HANDLE search = FindFirstFileA(Path(c.pattern).c_str(), &data);
        if (!c.found) {
            EXPECT_EQ(search, INVALID_HANDLE_VALUE) << c.pattern;
            continue;
        }
        ASSERT_NE(search, INVALID_HANDLE_VALUE) << c.pattern;
        EXPECT_STREQ(data.cFileName, c.found) << c.pattern;
        EXPECT_EQ(data.dwFileAttributes, c.attributes) << c.pattern;
        EXPECT_TRUE(FindClose(search)) << c.pattern;
    }
}

TEST_F(KernelFind, FindNextGivesEveryFurtherMatchInOrderThenFails) {
    // Created out of order so that the sorting shows. "A.bmp" comes before "a2.bmp" because, with
    // case ignored, the dot sorts before the 2; "gone.bmp" sorts last and so is not the match
    // already returned when it is removed.
    for (const char* name : {"b.bmp", "A.bmp", "c.txt", "a2.bmp", "gone.bmp"}) Put(name, "");
    WIN32_FIND_DATAA data{};
    HANDLE search = FindFirstFileA(Path("*.bmp").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::string> names = {data.cFileName};
    fs::remove(Path("gone.bmp"));  // a match that goes meanwhile is passed over
    while (FindNextFileA(search, &data)) names.push_back(data.cFileName);
    EXPECT_EQ(names, (std::vector<std::string>{"A.bmp", "a2.bmp", "b.bmp"}));
    // Asking again after the end keeps failing, and so does asking through the closed handle
    // below.
    EXPECT_FALSE(FindNextFileA(search, &data));
    EXPECT_TRUE(FindClose(search));
    EXPECT_FALSE(FindNextFileA(search, &data));

    search = FindFirstFileA(Path("c.txt").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindNextFileA(search, &data)) << "a name without wildcards has one match";
    EXPECT_FALSE(FindNextFileA(search, nullptr));
    EXPECT_TRUE(FindClose(search));
}

TEST_F(KernelFind, ReportsTheSizeAndTakesRelativePatterns) {
    Put("big.bmp", std::string(70000, 'p'));
    // The current folder belongs to the whole process. It is put back before the first assertion,
    // so a failure cannot leave later tests inside a folder that is about to be deleted.
    std::string previous = fs::current_path();
    fs::current_path(root_);
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA("*.bmp", &data);
    fs::current_path(previous);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "big.bmp");
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // 70000 does not fit in 16 bits; a size cut to them would show as 70000 - 65536 = 4464. It
    // does fit in the low 32-bit half, so the high half stays 0.
    EXPECT_EQ(data.nFileSizeLow, 70000u);
    EXPECT_TRUE(FindClose(search));
    EXPECT_EQ(FindFirstFileA("", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFileA(nullptr, &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFileA(Path("big.bmp").c_str(), nullptr), INVALID_HANDLE_VALUE);
}

TEST(KernelHeap, AllocatesZeroedBlocksAndRefusesBadRequests) {
    HANDLE heap = GetProcessHeap();
    ASSERT_NE(heap, nullptr);
    // Filling a block and freeing it makes it likely that the next request of the same size gets
    // the same memory, where a missing clear would show as 0xAB.
    auto* dirty = static_cast<unsigned char*>(HeapAlloc(heap, 0, 4096));
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xAB, 4096);
    EXPECT_TRUE(HeapFree(heap, 0, dirty));
    auto* zeroed = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 4096));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(zeroed[i], 0) << i;

    // A system that overcommits memory may grant a terabyte of address space, so the refusal
    // cannot be left to the system allocator alone.
    EXPECT_EQ(HeapAlloc(heap, 0, SIZE_T{1} << 40), nullptr);
    // The largest SIZE_T value, where adding even a small header to the size would wrap round to a
    // tiny allocation.
    EXPECT_EQ(HeapAlloc(heap, 0, static_cast<SIZE_T>(-1)), nullptr);
    EXPECT_EQ(HeapAlloc(nullptr, 0, 16), nullptr);
    int local;
    // Passing a foreign or already freed pointer to free is undefined behaviour, so the heap must
    // recognise its own live blocks before it releases anything.
    EXPECT_FALSE(HeapFree(heap, 0, &local)) << "a block the heap never gave";
    EXPECT_TRUE(HeapFree(heap, 0, zeroed));
    EXPECT_FALSE(HeapFree(heap, 0, zeroed)) << "a block freed twice";
}

// Module instances are process-wide state, so the reset on both sides lets a test start with none.
// The tables are static because the lookups return pointers into them, which the tests compare by
// address.
class KernelModule : public ::testing::Test {
protected:
    void SetUp() override { core::ResetCoreState(); }
    void TearDown() override { core::ResetCoreState(); }

    static constexpr MenuTemplate kMenus[] = {{101, nullptr, 0}, {300, nullptr, 0}};
    static constexpr AcceleratorTable kAccelerators[] = {{113, nullptr, 0}};
    static constexpr DialogTemplate kDialogs[] = {{102, false, 0, 0, 0, 0, 10, 10, "", 9, "", nullptr, 0}};
    // Bitmaps and icons share one table, so finding a file takes both the id and the type.
    static constexpr EmbeddedFile kFiles[] = {{110, IMAGE_BITMAP, nullptr, 0}, {104, IMAGE_ICON, nullptr, 0}};
    // Each table is followed by its length, which must be changed along with the table: too small
    // a count hides entries, too large a one lets a search run past the end.
    static constexpr ResourceScript kScript = {kMenus, 2, kAccelerators, 1, kDialogs, 1, kFiles, 2};
    static constexpr ResourceScript kEmpty = {};
};

TEST_F(KernelModule, ResourcesAreFoundByIdOrHashText) {
    HINSTANCE instance = CreateModuleInstance(&kScript);
    ASSERT_NE(instance, nullptr);
    struct Case {
        const char* what;
        LPCSTR name;
        const MenuTemplate* menu;
    };
    // Text counts as an id only after "#", in digits throughout and within 16 bits. "#65637" is
    // 65536 + 101, so cutting it to 16 bits would wrongly find menu 101, and the longest number
    // would overflow 64 bits. Id 102 exists, but as a dialog, so the menu search must miss it.
    const Case cases[] = {
        {"integer id", MAKEINTRESOURCEA(101), &kMenus[0]},
        {"second menu", MAKEINTRESOURCEA(300), &kMenus[1]},
        {"#id text", "#300", &kMenus[1]},
        {"unknown id", MAKEINTRESOURCEA(102), nullptr},
        {"null name", nullptr, nullptr},
        {"bare number text", "101", nullptr},
        {"lone #", "#", nullptr},
        {"# with letters", "#10a", nullptr},
        {"# beyond 16 bits", "#65637", nullptr},
        {"# far beyond", "#99999999999999999999101", nullptr},
        {"name", "MAINMENU", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(core::module::FindMenu(instance, c.name), c.menu) << c.what;

    EXPECT_EQ(core::module::FindAccelerators(instance, MAKEINTRESOURCEA(113)), &kAccelerators[0]);
    EXPECT_EQ(core::module::FindDialog(instance, "#102"), &kDialogs[0]);
    EXPECT_EQ(core::module::FindDialog(instance, MAKEINTRESOURCEA(101)), nullptr) << "ids are per type";
    EXPECT_EQ(core::module::FindFile(instance, MAKEINTRESOURCEA(110), IMAGE_BITMAP), &kFiles[0]);
    EXPECT_EQ(core::module::FindFile(instance, MAKEINTRESOURCEA(104), IMAGE_ICON), &kFiles[1]);
    EXPECT_EQ(core::module::FindFile(instance, MAKEINTRESOURCEA(110), IMAGE_ICON), nullptr);

    HINSTANCE empty = CreateModuleInstance(&kEmpty);
    EXPECT_EQ(core::module::FindMenu(empty, MAKEINTRESOURCEA(101)), nullptr) << "each instance has its own";
    EXPECT_EQ(core::module::FindFile(empty, MAKEINTRESOURCEA(110), IMAGE_BITMAP), nullptr);
}

TEST_F(KernelModule, OnlyLiveInstancesHaveResources) {
    EXPECT_EQ(GetModuleHandleA(nullptr), nullptr) << "no instance yet";
    HINSTANCE first = CreateModuleInstance(&kScript);
    HINSTANCE second = CreateModuleInstance(&kEmpty);
    EXPECT_NE(first, second);
    // Asking again with the same script returns the existing instance, so a handle can be compared
    // to tell modules apart.
    EXPECT_EQ(CreateModuleInstance(&kScript), first) << "one instance per script";
    EXPECT_EQ(CreateModuleInstance(nullptr), nullptr);
    // The null name means the instance created first, even though a second one has been added
    // since.
    EXPECT_EQ(GetModuleHandleA(nullptr), first);
    EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
    EXPECT_TRUE(core::module::IsInstance(first));

    // Besides null these are a live handle of another kind and a value next to a real one, made by
    // flipping its low eight bits. Lookups must reject them without following them as pointers.
    const HINSTANCE notInstances[] = {nullptr, reinterpret_cast<HINSTANCE>(GetProcessHeap()),
                                      reinterpret_cast<HINSTANCE>(reinterpret_cast<std::uintptr_t>(first) ^ 0xFF)};
    for (HINSTANCE h : notInstances) {
        EXPECT_FALSE(core::module::IsInstance(h)) << h;
        EXPECT_EQ(core::module::FindMenu(h, MAKEINTRESOURCEA(101)), nullptr) << h;
    }
    core::ResetCoreState();
    // After the reset the old value is dead, and the null name has no instance to return.
    EXPECT_FALSE(core::module::IsInstance(first));
    EXPECT_EQ(GetModuleHandleA(nullptr), nullptr);
}

}  // namespace
