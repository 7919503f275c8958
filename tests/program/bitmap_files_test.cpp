// Opening, saving and copying BMP files, from the user's commands down to the bytes on disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "app/shell.h"
#include "imaging/color_rules.h"
#include "program/commands.h"
#include "resources/resource_ids.h"
#include "storage/bitmap_files.h"
#include "storage/recent_files.h"
#include "storage/save_target.h"
#include "storage/settings_store.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/lock_holder.h"
#include "tests/support/program.h"
#include "tests/support/syscall_trace.h"

using namespace win32;

using namespace support;

namespace {

// Reads four bytes, lowest first, as BMP files store them; the caller makes sure that at + 3 is
// inside the vector. The last byte is made unsigned before the shift, since 0x80 or more moved up
// by 24 does not fit a signed int.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// The bytes 'B' and 'M', 0x42 and 0x4D, read as 0x4D42.
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

class BitmapFilesTest : public QuietProgramTest {
protected:
    // Six pixels that include black, white and uneven colours, so swapped channels or rows show.
    // At 24 bits a row is 9 bytes padded to 12.
    TestImage Sample() {
        return {3, 2, {PackColor(0x56, 0x34, 0x12), PackColor(0, 0, 0), PackColor(255, 255, 255),
                       PackColor(100, 150, 200), PackColor(2, 2, 2), PackColor(240, 0, 0)}};
    }
    // Leaves the window with the sample loaded and unmodified, so a later open asks nothing until
    // the test changes the image.
    HWND OpenSample(const std::string& name = "image.bmp") {
        HWND window = StartWindow();
        WriteBmp24(PathInTemp(name), Sample());
        OpenThroughDialog(window, PathInTemp(name));
        return window;
    }
    // Saves through the dialog, agreeing to replace an existing file and acknowledging a failure.
    void SaveAs(HWND window, const std::string& path, bool expectFailure = false) {
        backend().AnswerFileDialog(path);
        // The answers are queued in the order in which the boxes appear: first the question about
        // replacing, then the failure. Anything that exists under the name brings the question, a
        // folder included.
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) backend().AnswerMessageBox(IDYES);
        if (expectFailure) backend().AnswerMessageBox(IDOK);
        DispatchCommand(window, ID_FILE_SAVE);
    }
    void ExpectLastBox(HWND owner, const char* text, const char* caption, UINT type) {
        // ASSERT here leaves only this helper, not the test; it keeps back() from being called on
        // an empty list.
        ASSERT_FALSE(backend().MessageBoxes().empty());
        const MessageBoxRecord& box = backend().MessageBoxes().back();
        EXPECT_EQ(box.owner, owner);
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.type, type);
    }
    void ExpectSaveFailureBox(HWND window) {
        ExpectLastBox(window, "保存エラー\n正常に保存できませんでした。", "エラー", MB_ICONERROR);
    }
    void ExpectLoadFailureBox(HWND owner) {
        ExpectLastBox(owner, "BMPファイル読みとりに失敗しました", "エラー", MB_ICONWARNING);
    }
    std::string Title(HWND window) {
        char text[300];
        GetWindowTextA(window, text, sizeof text);
        return text;
    }
};

TEST_F(BitmapFilesTest, OpeningShowsTheWholeImageUnmodifiedUnderItsPath) {
    HWND window = OpenSample();
    EXPECT_EQ(App.ImageLoaded, 1);
    EXPECT_EQ(App.ImageWidth, 3);
    EXPECT_EQ(App.ImageHeight, 2);
    // The end of the Selection lies one past the last pixel, so a whole 3 × 2 image ends at (3, 2)
    // and its width is the end minus the start.
    EXPECT_EQ((std::vector<INT>{App.StartX, App.StartY, App.EndX, App.EndY}), (std::vector<INT>{0, 0, 3, 2}));
    EXPECT_EQ(Title(window), PathInTemp("image.bmp"));
    EXPECT_EQ(App.Modified, 0);
    EXPECT_EQ(ImageShown().pixels, Sample().pixels);
    // The image is held in the source surface too, and both copies must match right after opening.
    EXPECT_EQ(GetPixel(App.SourceSurface, 2, 1), Sample().At(2, 1));
    OpenSettingsRoot(kRecentRoot);
    char last[kPathBytes];
    ReadSettingString("LastFile", "LastFile1", "", last, sizeof last);
    EXPECT_EQ(std::string(last), PathInTemp("image.bmp"));
    ASSERT_EQ(backend().FileDialogs().size(), 1u);
    const auto& request = backend().FileDialogs()[0].request;
    EXPECT_FALSE(request.save);
    // The checks below index three filters, so the test stops here when there are fewer.
    ASSERT_GE(request.filters.size(), 3u);
    for (const char* pattern : {"*.bmp", "*.png", "*.jpg", "*.jpeg", "*.webp", "*.tif", "*.tiff", "*.gif", "*.heic", "*.avif"})
        EXPECT_NE(request.filters[0].second.find(pattern), std::string::npos) << pattern;
    EXPECT_EQ(request.filters[1].first, "Bitmap ファイル(*.bmp;*.BMP)");
    EXPECT_EQ(request.filters[2].second, "*.*");
    EXPECT_EQ(request.defaultExtension, "bmp");
    // A modal dialog disables its owner while it is open; otherwise the user could send further
    // commands to the window behind it.
    EXPECT_TRUE(backend().FileDialogs()[0].ownerWasDisabled);
}

TEST_F(BitmapFilesTest, AFileNamedOnTheCommandLineOpensAfterTheSplashAsOpenOpensIt) {
    WriteBmp24(PathInTemp("named.bmp"), Sample());
    WriteFileBytes(PathInTemp("not-a-bitmap.bmp"), {'n', 'o'});
    struct Case {
        std::string path;
        bool opens;
    };
    const Case cases[] = {{PathInTemp("named.bmp"), true}, {PathInTemp("not-a-bitmap.bmp"), false}};
    // Lets the splash come up again in the runs below, where the order of splash and file is
    // checked.
    splashShown_ = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Restart();
        backend().ClearRecords();
        bool splashFirst = false;
        backend().OnDialog(IDD_ABOUT, [&](HWND d) {
            // Taken while the splash is still up, before the key that closes it: an image already
            // loaded at this point would mean the file opened too early.
            splashFirst = App.ImageLoaded == 0;
            backend().KeyDown(d, VK_RETURN);
        });
        // Only the file that fails brings up a box, so only that case queues an answer.
        if (!c.opens) backend().AnswerMessageBox(IDOK);
        // Registered before RunProgram, because that call returns only when the program ends. The
        // step does its checks while the program is running and finishes with the exit command.
        Step([&] {
            EXPECT_EQ(App.ImageLoaded, c.opens ? 1 : 0);
            EXPECT_EQ(Title(MainWindow()), c.opens ? c.path : std::string("Lumatrove"));
            if (c.opens) {
                EXPECT_EQ(ImageShown().pixels, Sample().pixels);
                EXPECT_EQ(App.Modified, 0);
            } else {
                ExpectLoadFailureBox(MainWindow());
            }
            backend().Command(MainWindow(), ID_FILE_EXIT);
        });
        EXPECT_EQ(RunProgram(c.path), 0);
        EXPECT_TRUE(splashFirst) << "the splash shows before the file opens";
        EXPECT_TRUE(backend().FileDialogs().empty()) << "no dialog asks for the file";
    }
}

TEST_F(BitmapFilesTest, OpeningAFileWritesTheStatusLineOfItsWholeImageSelection) {
    HWND window = OpenSample();
    // The zoom set here has to show in the status line of the next image, which proves that
    // opening a file does not reset it.
    DispatchCommand(window, ID_ZOOM_200);
    DispatchCommand(window, ID_IMAGE_INVERT);  // leaves its progress text
    WriteBmp24(PathInTemp("wide.bmp"), SolidImage(5, 4, 0x102030));
    // The inversion marked the image as modified, so opening another one first asks about the
    // changes.
    backend().AnswerMessageBox(IDYES);
    OpenThroughDialog(window, PathInTemp("wide.bmp"));
    ASSERT_FALSE(StatusTexts().empty());
    EXPECT_EQ(StatusTexts().back(), "(0,0)->(5,4) Width:5 Height:4 Zoom:200%");
}

// The image, its title, path, Selection and Modified stay as they were, and the box still shows.
TEST_F(BitmapFilesTest, AFailedOpenShowsTheLoadFailureAndChangesNothing) {
    WriteFileBytes(PathInTemp("notes.bmp"), {'h', 'e', 'l', 'l', 'o'});
    WriteFileBytes(PathInTemp("empty.bmp"), {});
    struct Case {
        const char* name;
        // Runs the whole attempt: it queues the answers in the order the boxes come up, then sends
        // the command.
        std::function<void(HWND)> open;
    } cases[] = {
        {"through the dialog",
         [this](HWND w) {
             backend().AnswerMessageBox(IDYES);  // drop the inversion
             backend().AnswerFileDialog(PathInTemp("notes.bmp"));
             backend().AnswerMessageBox(IDOK);
             DispatchCommand(w, ID_FILE_OPEN);
         }},
        {"from the recent list",
         [this](HWND w) {
             // The new entry goes to the front of the list, which makes it the file that
             // ID_RECENT_FILE1 opens.
             PushRecentFile(PathInTemp("empty.bmp").c_str());
             backend().AnswerMessageBox(IDYES);
             backend().AnswerMessageBox(IDOK);
             DispatchCommand(w, ID_RECENT_FILE1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        HWND window = OpenSample();
        // Narrows the Selection from the whole width to one column. A failed open that reset it to
        // the whole image would be noticed below.
        App.StartX = 1;
        App.EndX = 2;
        DispatchCommand(window, ID_IMAGE_INVERT);
        // Taken after the inversion, so the comparison also shows that the unsaved change was
        // kept.
        const TestImage before = ImageShown();
        c.open(window);
        ExpectLoadFailureBox(window);
        EXPECT_EQ(ImageShown().pixels, before.pixels);
        EXPECT_EQ(Title(window), PathInTemp("image.bmp"));
        EXPECT_STREQ(App.CurrentPath, PathInTemp("image.bmp").c_str());
        EXPECT_EQ(App.StartX, 1);
        EXPECT_EQ(App.EndX, 2);
        EXPECT_EQ(App.Modified, 1);
        // Empties the records, so that the counts below cover the save alone.
        backend().ClearRecords();
        // Save offers the image's own name and works; later opens still ask about its changes.
        backend().AnswerFileDialog(PathInTemp("image.bmp"));
        backend().AnswerMessageBox(IDYES);  // replace it
        DispatchCommand(window, ID_FILE_SAVE);
        ASSERT_EQ(backend().FileDialogs().size(), 1u);
        // The name offered is that of the image still shown, not of the file that failed to open.
        EXPECT_EQ(backend().FileDialogs()[0].request.initialPath, PathInTemp("image.bmp"));
        EXPECT_EQ(App.Modified, 0);
        EXPECT_EQ(backend().MessageBoxes().size(), 1u) << "only the replace question";
    }
}

TEST_F(BitmapFilesTest, SavingA2x2ImageWritesTheSeventyByteFile) {
    HWND window = StartWindow();
    WriteBmp24(PathInTemp("small.bmp"), {2, 2, {0x010203, 0x040506, 0x070809, 0x0A0B0C}});
    OpenThroughDialog(window, PathInTemp("small.bmp"));
    SaveAs(window, PathInTemp("saved.bmp"));
    auto b = ReadFileBytes(PathInTemp("saved.bmp"));
    // 14 bytes of file header, 40 of information header and 2 × 2 pixels of 4 bytes make 70.
    ASSERT_EQ(b.size(), 70u);
    EXPECT_EQ(U16(b, 0), 0x4D42);
    EXPECT_EQ(U32(b, 2), 70u);
    // The pixels start right behind the two headers, at 14 + 40, with no colour table between
    // them.
    EXPECT_EQ(U32(b, 10), 54u);
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(U32(b, 18), 2u);
    EXPECT_EQ(U32(b, 22), 2u);
    EXPECT_EQ(U16(b, 26), 1u);
    // The source had 24 bits per pixel, but an image opened through the dialog is held and saved
    // in 32.
    EXPECT_EQ(U16(b, 28), 32u);
    EXPECT_EQ(U32(b, 30), 0u);
    EXPECT_EQ(U32(b, 34), 16u);
    for (std::size_t at : {38u, 42u, 46u, 50u}) EXPECT_EQ(U32(b, at), 0u);
    // Bottom row first, blue-green-red-unused.
    const std::vector<std::uint8_t> rows = {0x07, 0x08, 0x09, 0, 0x0A, 0x0B, 0x0C, 0, 0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0};
    // The colour 0x070809 has blue in its high byte and red in its low one, so it is stored as 07
    // 08 09 00. It is the third pixel of the source and comes first here, as the start of the
    // lower row.
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 54, b.end()), rows);
    EXPECT_EQ(App.Modified, 0);
    EXPECT_TRUE(backend().MessageBoxes().empty());
    EXPECT_EQ(Title(window), PathInTemp("saved.bmp")) << "the image is now the file just saved";
    EXPECT_STREQ(App.CurrentPath, PathInTemp("saved.bmp").c_str());
    OpenSettingsRoot(kRecentRoot);
    char last[kPathBytes];
    ReadSettingString("LastFile", "LastFile1", "", last, sizeof last);
    EXPECT_EQ(std::string(last), PathInTemp("saved.bmp"));
}

TEST_F(BitmapFilesTest, OpenOperateSaveRoundTrip) {
    HWND window = OpenSample();
    DispatchCommand(window, ID_IMAGE_INVERT);
    EXPECT_EQ(App.Modified, 1);
    SaveAs(window, PathInTemp("inverted.bmp"));
    EXPECT_EQ(App.Modified, 0);
    // The save cleared Modified, so this open asks nothing and no answer is queued for it.
    OpenThroughDialog(window, PathInTemp("inverted.bmp"));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(ImageShown().At(x, y), static_cast<COLORREF>(InvertRule(static_cast<std::int32_t>(Sample().At(x, y)))));
}

TEST_F(BitmapFilesTest, APaletteBitmapIsRefusedBeforeTheDiskIsTouched) {
    // Eight bits per pixel means colours looked up in a palette, which SaveBitmapFile refuses with
    // 0; a save that is done returns 1.
    HBITMAP palette = CreateBitmap(4, 4, 1, 8, nullptr);
    ASSERT_NE(palette, nullptr);
    WriteFileBytes(PathInTemp("keep.bmp"), {1, 2, 3});
    EXPECT_EQ(SaveBitmapFile(nullptr, palette, PathInTemp("keep.bmp").c_str()), 0);
    EXPECT_EQ(ReadFileBytes(PathInTemp("keep.bmp")), (std::vector<std::uint8_t>{1, 2, 3}));
    // A refusal must not leave an empty file behind under a new name either.
    EXPECT_EQ(SaveBitmapFile(nullptr, palette, PathInTemp("new.bmp").c_str()), 0);
    struct stat st;
    EXPECT_NE(stat(PathInTemp("new.bmp").c_str(), &st), 0);
    DeleteObject(palette);
}

TEST_F(BitmapFilesTest, AFailedSaveShowsTheBoxAndLeavesTheOldFileByteForByte) {
    HWND window = OpenSample();
    DispatchCommand(window, ID_IMAGE_INVERT);
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    WriteFileBytes(PathInTemp("target.bmp"), old);
    // Names with their extension: the save dialog gives any other name one.
    ASSERT_EQ(symlink("/dev/full", PathInTemp("full.bmp").c_str()), 0);
    // An existing folder under the chosen name cannot be replaced by a file, so this save fails
    // even though the user agrees to replace it.
    ASSERT_EQ(mkdir(PathInTemp("folder.bmp").c_str(), 0700), 0);
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {{"a folder that does not exist", PathInTemp("missing/out.bmp")},
                 {"a full disk", PathInTemp("full.bmp")},
                 {"a folder in the way", PathInTemp("folder.bmp")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a box left from the previous case could satisfy the check when the current
        // save shows none.
        backend().ClearRecords();
        SaveAs(window, c.path, true);
        ExpectSaveFailureBox(window);
        EXPECT_EQ(App.Modified, 1);
    }
    EXPECT_EQ(ReadFileBytes(PathInTemp("target.bmp")), old);
}

TEST_F(BitmapFilesTest, AWriteThatFailsMidwayKeepsTheOldFileAndLeavesNoTemporary) {
    HWND window = OpenSample();
    const std::vector<std::uint8_t> old(100, 7);
    WriteFileBytes(PathInTemp("target.bmp"), old);
    // The pixel rows pass the file-size limit: the write fails after the headers went out.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ignoring the signal above makes a write past the limit return an error; by default SIGXFSZ
    // would end the test process.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    // The complete file would be 54 + 12 × 2 = 78 bytes, so a limit of 60 lets the headers through
    // and stops inside the pixel rows. Only the soft limit is lowered, which allows it to be
    // raised again.
    limit.rlim_cur = 60;
    setrlimit(RLIMIT_FSIZE, &limit);
    SaveAs(window, PathInTemp("target.bmp"), true);
    // Put back before the checks, so that the rest of the process can write files of any size
    // again.
    setrlimit(RLIMIT_FSIZE, &previous);
    ExpectSaveFailureBox(window);
    EXPECT_EQ(ReadFileBytes(PathInTemp("target.bmp")), old);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(PathInTemp(".lumatrove-*").c_str(), &found);
    // No match for the pattern means that the failed save removed its temporary file.
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST_F(BitmapFilesTest, ReplacingAFileKeepsItsPermissionsAndWritesThroughALink) {
    OpenSample();
    WriteFileBytes(PathInTemp("private.bmp"), {1});
    chmod(PathInTemp("private.bmp").c_str(), 0600);
    ASSERT_EQ(symlink(PathInTemp("private.bmp").c_str(), PathInTemp("link.bmp").c_str()), 0);
    EXPECT_EQ(SaveBitmapFile(App.WorkSurface, App.ImageBitmap, PathInTemp("link.bmp").c_str()), 1);
    struct stat st;
    // lstat describes the link itself, while the stat further down follows it to the file that was
    // written.
    ASSERT_EQ(lstat(PathInTemp("link.bmp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(PathInTemp("private.bmp").c_str(), &st), 0);
    // The mode of the file behind the link must be the old 0600, not one derived from the
    // process's default.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFileBytes(PathInTemp("private.bmp")).size(), 54u + 12u * 2u);
}

// Saves go out a band of rows at a time: random images of more than one band come back pixel for
// pixel at each depth the program saves.
TEST_F(BitmapFilesTest, ALargeRandomImageComesBackFromASaveAtEachDepth) {
    constexpr int kWidth = 1003;  // rows of 2008, 3012 and 4012 bytes
    constexpr int kHeight = 700;
    // The fixed seed gives the same pixels on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const std::string path = PathInTemp("random.bmp");
    for (int bitCount : {16, 24, 32}) {
        SCOPED_TRACE(bitCount);
        HDC surface = CreateCompatibleDC(nullptr);
        HBITMAP image = CreateBitmap(kWidth, kHeight, 1, static_cast<UINT>(bitCount), nullptr);
        HGDIOBJ start = SelectObject(surface, image);
        // At 16 bits the surface rounds each random colour to one it can hold. The comparison
        // below therefore reads the surface back and does not use the numbers drawn here.
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y) SetPixelV(surface, x, y, random() & 0xFFFFFF);
        ASSERT_EQ(SaveBitmapFile(surface, image, path.c_str()), 1);
        // Rounds a row up to a multiple of four bytes: at 24 bits 1003 pixels take 3009, and (3009
        // + 3) / 4 * 4 is 3012.
        const std::size_t rowBytes = (static_cast<std::size_t>(kWidth) * bitCount / 8 + 3) / 4 * 4;
        EXPECT_EQ(ReadFileBytes(path).size(), 54 + rowBytes * kHeight);
        HDC loaded = CreateCompatibleDC(nullptr);
        // LR_CREATEDIBSECTION keeps the depth stored in the file; without it the bitmap would take
        // the depth of the display and the check below would mean nothing.
        HANDLE back = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE);
        HGDIOBJ loadedStart = SelectObject(loaded, back);
        BITMAP record{};
        ASSERT_EQ(GetObjectA(back, sizeof record, &record), static_cast<int>(sizeof record));
        EXPECT_EQ(record.bmBitsPixel, bitCount);
        // Counts every differing pixel but reports only the position of the first, so a broken
        // save does not print 702100 failures.
        int wrong = 0;
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y)
                if (GetPixel(loaded, x, y) != GetPixel(surface, x, y) && wrong++ == 0)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs";
        EXPECT_EQ(wrong, 0);
        // Both bitmaps are taken out of their device contexts before anything is deleted, because
        // a selected bitmap cannot be deleted.
        SelectObject(loaded, loadedStart);
        SelectObject(surface, start);
        DeleteDC(loaded);
        DeleteDC(surface);
        DeleteObject(back);
        DeleteObject(image);
    }
}

// The names in the folder that begin as a save's temporary files do.
std::set<std::string> SavingNames(const std::string& folder) {
    // A set, so names compare the same whatever order the folder lists them in.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(".lumatrove")) names.insert(name);
    }
    return names;
}

// Tells a replaced file from one written in place: a rename brings in the inode of the temporary
// file, while writing into the old file keeps its inode. A path that does not exist gives 0.
ino_t InodeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_ino;
}

TEST_F(BitmapFilesTest, ASaveRemovesTheLeftoversOfInterruptedSavesButNoLiveSavesFileNorAnyOther) {
    HWND window = OpenSample();
    const std::string target = PathInTemp("image.bmp");
    // Near misses of a temporary name, which has exactly 16 hexadecimal digits after the dash.
    // These have other text, no digits, a trailing '~', 15 digits, 17 digits, or a 'G' as the last
    // one, and a save must leave them all alone.
    const std::set<std::string> others = {".lumatrove-notes", ".lumatrove-", ".lumatrove-0000000300000001~",
                                          ".lumatrove-000000030000000", ".lumatrove-00000003000000011", ".lumatrove-000000030000000G"};
    for (const std::string& name : others) WriteFileBytes(PathInTemp(name), {'x'});
    // Well-formed names that nobody holds a lock on: these are the leftovers the save has to
    // remove.
    for (const char* name : {".lumatrove-0000000300000001", ".lumatrove-00001092000000aa"}) WriteFileBytes(PathInTemp(name), {'x'});
    ASSERT_EQ(mkdir(PathInTemp("elsewhere").c_str(), 0700), 0);
    WriteFileBytes(PathInTemp("elsewhere/.lumatrove-0000000300000002"), {'x'});
    // The held lock is what marks this file as belonging to a save still going on. Its name alone
    // looks just like a leftover.
    support::LockHolder live(PathInTemp(".lumatrove-0000109200000018"), support::LockHolder::Kind::Range);
    ASSERT_TRUE(live.held());
    DispatchCommand(window, ID_IMAGE_INVERT);
    SaveAs(window, target);
    EXPECT_TRUE(backend().MessageBoxes().size() == 1u) << "only the overwrite question";
    std::set<std::string> expected = others;
    expected.insert(".lumatrove-0000109200000018");
    EXPECT_EQ(SavingNames(folder()), expected);
    // With the lock gone the same file counts as a leftover, so the next save removes it.
    live.Release();
    SaveAs(window, target);
    EXPECT_EQ(SavingNames(folder()), others);
    EXPECT_EQ(SavingNames(PathInTemp("elsewhere")).size(), 1u) << "another folder's are left to its own saves";
}

// A hundred leftovers of the names saves used to try made every later save write in place.
TEST_F(BitmapFilesTest, TemporaryNamesNeverRunOut) {
    OpenSample();
    const std::string target = PathInTemp("image.bmp");
    // Process number and counter in hexadecimal, eight digits each: process 4242 and n = 24 give
    // ".lumatrove-0000109200000018".
    for (int n = 0; n < 512; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, ".lumatrove-%08x%08x", static_cast<unsigned>(getpid()), static_cast<unsigned>(n));
        WriteFileBytes(PathInTemp(name), {'x'});
    }
    // Taken before the save, since only a changed inode shows that a temporary file was made and
    // renamed.
    const ino_t before = InodeOf(target);
    ASSERT_EQ(SaveBitmapFile(App.WorkSurface, App.ImageBitmap, target.c_str()), 1);
    EXPECT_NE(InodeOf(target), before) << "written in place, not replaced";
    EXPECT_TRUE(SavingNames(folder()).empty());
}

// Without a temporary file (a read-only folder) the file is written in place: it is cut to its new
// length, and a disk without room for the new length fails before a byte of the old file is
// touched. Each save runs in a child: root gives up its rights there, and the file-size limit
// stands in for a full disk.
TEST_F(BitmapFilesTest, WhereNoTemporaryFileCanBeMadeTheFileIsWrittenInPlaceWithItsRoomReservedFirst) {
    HWND window = OpenSample();
    const std::string expectedPath = PathInTemp("expected.bmp");
    ASSERT_EQ(SaveBitmapFile(App.WorkSurface, App.ImageBitmap, expectedPath.c_str()), 1);
    const std::vector<std::uint8_t> expected = ReadFileBytes(expectedPath);
    // Headers of 54 bytes and two rows of 12. The limit of 40 below is chosen against this size.
    ASSERT_EQ(expected.size(), 78u);
    const std::string locked = PathInTemp("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    // Opens the test's folder to other users, since the child may give up root and must still
    // reach the file inside.
    ASSERT_EQ(chmod(folder().c_str(), 0755), 0);
    struct Case {
        const char* what;
        std::string path;
        std::vector<std::uint8_t> old;
        // RLIM_INFINITY leaves the size alone. The 40 of the second case is less than the 78 bytes
        // to be written, so no room can be reserved.
        rlim_t fileSizeLimit;
        bool saves;
    };
    const Case cases[] = {
        {"read-only folder, a longer old file", locked + "/image.bmp", std::vector<std::uint8_t>(5000, 'o'), RLIM_INFINITY, true},
        {"read-only folder, a full disk", locked + "/image.bmp", {'o', 'l', 'd'}, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: the folder is writable while the old file is made, the file is opened
        // to everyone, and only then is the folder locked. After that the file can be written but
        // nothing can be created beside it.
        chmod(locked.c_str(), 0755);
        WriteFileBytes(c.path, c.old);
        chmod(c.path.c_str(), 0666);
        chmod(locked.c_str(), 0555);
        const ino_t inode = InodeOf(c.path);
        // The child works on copies of the window, the image and the limits, so what it changes
        // does not reach the next case.
        pid_t pid = fork();
        if (pid == 0) {
            try {
                // Root could create files in the folder whatever its mode. Groups go first and the
                // user last, because after setuid the process may no longer change its groups.
                if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{c.fileSizeLimit, c.fileSizeLimit};
                if (c.fileSizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
                backend().ClearRecords();
                SaveAs(window, c.path, !c.saves);
                const auto& boxes = backend().MessageBoxes();
                // The first box is the question about replacing, so the failure has to be the
                // second.
                bool failureShown = boxes.size() == 2 && boxes[1].text == "保存エラー\n正常に保存できませんでした。" &&
                                    boxes[1].caption == "エラー" && boxes[1].type == MB_ICONERROR;
                // 0 is the expected outcome, 1 a save that went wrong and 2 a failure that was not
                // shown. The child also leaves with 3 when it cannot be prepared and with 4 on an
                // exception, which must not travel on into the test framework's copy.
                _exit(c.saves ? (boxes.size() == 1 && App.Modified == 0 ? 0 : 1) : (failureShown ? 0 : 2));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                _exit(4);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        EXPECT_EQ(ReadFileBytes(c.path), c.saves ? expected : c.old);
        // The same inode shows that the bytes went into the old file and that no rename took
        // place.
        EXPECT_EQ(InodeOf(c.path), inode);
        // Makes the folder writable again, as the next case and the removal of the test's files
        // need.
        chmod(locked.c_str(), 0755);
        EXPECT_TRUE(SavingNames(folder()).empty());
        EXPECT_TRUE(SavingNames(locked).empty());
    }
}

// Whoever else may read the saved file, nobody but its owner can read the new bytes before they
// take its place: another user tries to, mid-save. Then the file has its permissions and group
// again.
TEST_F(BitmapFilesTest, ASaveIsReadableByNobodyElseUntilItHasTheOldFilesPermissionsAndGroup) {
    const bool root = geteuid() == 0;
    // Only root may give a file to any group; another user has to stay with a group of their own,
    // so here that case uses the current one.
    const gid_t otherGroup = root ? 65534 : getegid();
    struct Case {
        const char* what;
        mode_t mode;
        gid_t group;
    } cases[] = {
        {"private", 0600, getegid()},
        {"readable by its group", 0640, otherGroup},
        {"readable by all", 0644, getegid()},
        {"set-group-ID and run by its group", 02750, otherGroup},
    };
    // Everyone may enter the folder, so when the other user cannot open the file below, the file's
    // own mode is the cause.
    ASSERT_EQ(chmod(folder().c_str(), 0755), 0);
    const std::string path = PathInTemp("picture.bmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(path, {'o', 'l', 'd'});
        // The -1 leaves the owner unchanged. The mode is set after the group because a change of
        // group can clear the set-group-ID bit.
        ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), c.group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        // The 3 matches the three bytes written below.
        SaveTarget target = BeginSave(path.c_str(), 3);
        ASSERT_EQ(target.way, SaveTarget::Way::Replacing);
        struct stat st;
        ASSERT_EQ(stat(target.temporary, &st), 0);
        // The temporary file is closed to others from the start, even when the old file is open to
        // all. Setting the mode only at the end would be too late for these bytes.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        // Only root can take on another user's identity, so other users skip this part and rely on
        // the check of the mode.
        if (root) {
            pid_t pid = fork();
            if (pid == 0) {
                bool other = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
                // 0 means that the open was refused, 1 that the file could be read, and 2 that the
                // child could not change its identity.
                _exit(other ? (open(target.temporary, O_RDONLY) >= 0 ? 1 : 0) : 2);
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another user read the save, status " << status;
        }
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(target.file, "new", 3, &written, nullptr));
        ASSERT_EQ(EndSave(target, 1), 1);
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The mask takes in the set-group-ID bit, so mode 02750 has to come back complete.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    }
    EXPECT_TRUE(SavingNames(folder()).empty());
}

// Another program removes or replaces the file while it is saved: the save still goes to the
// path the user chose, and through a link to the link's target.
TEST_F(BitmapFilesTest, AFileRemovedOrReplacedWhileItIsSavedGetsTheSavedBytes) {
    struct Case {
        const char* what;
        // Called between BeginSave and EndSave, with the path of the real file even when the save
        // goes through the link.
        void (*meanwhile)(const std::string& real);
    } cases[] = {
        {"removed", [](const std::string& real) { unlink(real.c_str()); }},
        {"replaced",
         [](const std::string& real) {
             // A new file is renamed over the old one, so the path then leads to another inode
             // than the one BeginSave saw.
             WriteFileBytes(real + ".other", {'x'});
             rename((real + ".other").c_str(), real.c_str());
         }},
    };
    const std::string real = PathInTemp("picture.bmp"), link = PathInTemp("link.bmp");
    // The target is relative, so the save has to resolve it from the link's folder.
    ASSERT_EQ(symlink("picture.bmp", link.c_str()), 0);
    for (const Case& c : cases)
        for (const std::string& path : {real, link}) {
            SCOPED_TRACE(std::string(c.what) + (path == link ? ", saved through a link" : ""));
            // Needed before each run, since the previous one removed or replaced the file.
            WriteFileBytes(real, {'o', 'l', 'd'});
            SaveTarget target = BeginSave(path.c_str(), 3);
            ASSERT_NE(target.file, INVALID_HANDLE_VALUE);
            c.meanwhile(real);
            DWORD written = 0;
            EXPECT_TRUE(WriteFile(target.file, "new", 3, &written, nullptr));
            EXPECT_EQ(EndSave(target, 1), 1);
            EXPECT_EQ(ReadFileBytes(real), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
            struct stat st;
            // A rename onto the link's own name would have turned it into an ordinary file.
            ASSERT_EQ(lstat(link.c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            EXPECT_TRUE(SavingNames(folder()).empty());
        }
}

// 81 kana and the extension fill 247 of a name's 255 bytes; no temporary name beside them would fit.
TEST_F(BitmapFilesTest, AFileOfALongNameIsReplacedWholeNotWrittenInPlace) {
    std::string name;
    // The three bytes of one character in UTF-8: 81 × 3 + 4 = 247, which leaves 8 bytes for any
    // addition to the name.
    for (int i = 0; i < 81; ++i) name += "\xe3\x81\x82";
    name += ".bmp";
    OpenSample();
    const std::string path = PathInTemp(name);
    WriteFileBytes(path, std::vector<std::uint8_t>(5000, 'o'));
    const ino_t before = InodeOf(path);
    ASSERT_EQ(SaveBitmapFile(App.WorkSurface, App.ImageBitmap, path.c_str()), 1);
    // Writing in place would also give the right bytes, so only the new inode shows that the file
    // was replaced.
    EXPECT_NE(InodeOf(path), before) << "written in place";
    EXPECT_EQ(ReadFileBytes(path).size(), 54u + 12u * 2u);
    EXPECT_TRUE(SavingNames(folder()).empty());
}

TEST_F(BitmapFilesTest, ALinkToAFileNotMadeYetStaysALinkAndTheSaveMakesItsTarget) {
    OpenSample();
    ASSERT_EQ(mkdir(PathInTemp("targets").c_str(), 0700), 0);
    // The third case goes through relative.bmp, the link that the first one makes, so the order of
    // the rows matters.
    struct Case {
        const char* what;
        std::string link, target, real;  // the link's name, what it names, the file at its end
    } cases[] = {
        {"relative", PathInTemp("relative.bmp"), "targets/relative.bmp", PathInTemp("targets/relative.bmp")},
        {"absolute", PathInTemp("absolute.bmp"), PathInTemp("targets/absolute.bmp"), PathInTemp("targets/absolute.bmp")},
        {"a link to a link", PathInTemp("chain.bmp"), "relative.bmp", PathInTemp("targets/relative.bmp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the first case left, so that the chain of links also ends at a name with no
        // file.
        unlink(c.real.c_str());
        ASSERT_EQ(symlink(c.target.c_str(), c.link.c_str()), 0);
        ASSERT_EQ(SaveBitmapFile(App.WorkSurface, App.ImageBitmap, c.link.c_str()), 1);
        struct stat st;
        ASSERT_EQ(lstat(c.link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // The text in the link is compared too: a link rewritten to the full path would still lead
        // to the right file.
        EXPECT_EQ(std::filesystem::read_symlink(c.link).string(), c.target);
        EXPECT_EQ(ReadFileBytes(c.real).size(), 54u + 12u * 2u);
        EXPECT_TRUE(SavingNames(PathInTemp("targets")).empty());
    }
}

// A save reported done lasts through a power cut: the file's bytes are flushed before the rename,
// and its folder after it.
TEST_F(BitmapFilesTest, ASaveFlushesTheFileThenTheFolderAroundTheRename) {
    using support::TracedCall;
    OpenSample();
    struct stat here;
    // The folder's inode identifies the last flush below.
    ASSERT_EQ(stat(folder().c_str(), &here), 0);
    for (bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "over a file" : "a new file");
        const std::string path = PathInTemp("flushed.bmp");
        if (existed)
            WriteFileBytes(path, {'o', 'l', 'd'});
        else
            unlink(path.c_str());
        // _exit reports a failed save by status alone, without running the exit handlers that
        // belong to the test process.
        auto traced = support::TraceRenamesAndFlushes([&] {
            if (!SaveBitmapFile(App.WorkSurface, App.ImageBitmap, path.c_str())) _exit(3);
        });
        if (!traced) GTEST_SKIP() << "the calls cannot be traced here";
        ASSERT_EQ(traced->size(), 3u);
        EXPECT_EQ((*traced)[0].kind, TracedCall::Kind::Flush);
        // This flush is only checked for not being the folder's, since the inode of the new file
        // is not known beforehand. It has to come before the rename, or after a power cut the name
        // could lead to a file without its data.
        EXPECT_FALSE((*traced)[0].folder);
        EXPECT_EQ((*traced)[1], (TracedCall{TracedCall::Kind::Rename, 0, false}));
        // The rename itself is a change to the folder, and without this flush it could be lost.
        EXPECT_EQ((*traced)[2], (TracedCall{TracedCall::Kind::Flush, here.st_ino, true}));
        EXPECT_EQ(ReadFileBytes(path).size(), 54u + 12u * 2u);
    }
}

TEST_F(BitmapFilesTest, AnOverlongPathFailsCleanly) {
    OpenSample();
    // The last part is 604 bytes, above the 255 that common Linux file systems allow for a name.
    std::string path = folder() + "/" + std::string(600, 'n') + ".bmp";
    EXPECT_EQ(SaveBitmapFile(App.WorkSurface, App.ImageBitmap, path.c_str()), 0);
}

TEST_F(BitmapFilesTest, SaveWithoutAnImageShowsTheNoticeAndNoDialog) {
    HWND window = StartWindow();
    backend().AnswerMessageBox(IDOK);
    DispatchCommand(window, ID_FILE_SAVE);
    EXPECT_TRUE(backend().FileDialogs().empty());
    ASSERT_EQ(backend().MessageBoxes().size(), 1u);
    EXPECT_EQ(backend().MessageBoxes()[0].text, "ファイルが開かれていません");
}

TEST_F(BitmapFilesTest, CopyPutsTheWholeImageOnTheClipboard) {
    HWND window = OpenSample();
    App.StartX = App.EndX = 1;  // the Selection plays no part
    DispatchCommand(window, ID_EDIT_COPY);
    DispatchCommand(window, ID_IMAGE_INVERT);  // the clipboard keeps its own copy
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle belongs to the clipboard. The test takes it back out of its device context but
    // does not delete it.
    auto copy = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(copy, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, copy);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(dc, x, y), Sample().At(x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    CloseClipboard();
    EXPECT_TRUE(backend().MessageBoxes().empty());
}

TEST_F(BitmapFilesTest, OpenAfterAChangeAsksFirst) {
    HWND window = OpenSample();
    DispatchCommand(window, ID_IMAGE_INVERT);
    backend().ClearRecords();
    // With No as the answer the command stops before the file dialog and the change stays unsaved.
    backend().AnswerMessageBox(IDNO);
    DispatchCommand(window, ID_FILE_OPEN);
    EXPECT_TRUE(backend().FileDialogs().empty());
    EXPECT_EQ(App.Modified, 1);
    backend().AnswerMessageBox(IDYES);
    // Yes goes on to the dialog, which is then cancelled, so each box and dialog is counted
    // without another file being opened.
    backend().CancelFileDialog();
    DispatchCommand(window, ID_FILE_OPEN);
    EXPECT_EQ(backend().FileDialogs().size(), 1u);
    ASSERT_EQ(backend().MessageBoxes().size(), 2u);
    EXPECT_EQ(backend().MessageBoxes()[1].caption, "Lumatrove");
}

TEST_F(BitmapFilesTest, GreyscaleMarksTheImageSoClosingAsks) {
    HWND window = OpenSample();
    DispatchCommand(window, ID_IMAGE_GRAYSCALE);
    EXPECT_EQ(App.Modified, 1);
    backend().AnswerMessageBox(IDNO);
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(backend().MessageBoxes().size(), 1u);
}

// Under address-space limits around the sizes of one and two pixel stores, opening the file by
// either command shows the image or the load failure box; nothing is thrown through the program.
TEST_F(BitmapFilesTest, ATinyFileDeclaringAHugeImageOpensOrShowsTheLoadFailureWhateverMemoryIsLeft) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limits leave";
#endif
    WriteFileBytes(PathInTemp("huge.bmp"), bmp_bytes::LargestImageInRle());
    OpenSettingsRoot(kRecentRoot);
    // Stored before OpenSample starts the window, because the program reads the list when it
    // starts.
    WriteSettingString("LastFile", "LastFile1", PathInTemp("huge.bmp").c_str());
    HWND window = OpenSample();
    rlimit previous{};
    getrlimit(RLIMIT_AS, &previous);
    long pages = 0;
    // The first number in this file is the size of the address space in pages. The limits are set
    // relative to it, as a fixed one could already be exceeded by the test process.
    std::ifstream("/proc/self/statm") >> pages;
    const std::uint64_t inUse = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    constexpr std::uint64_t kMiB = 1 << 20, kStore = 512 * kMiB;
    // The four amounts are 0, 256, 528 and 1056 MiB: nothing, half a store, one store and two, the
    // last two with a little to spare.
    const std::uint64_t extras[] = {0, kStore / 2, kStore + 16 * kMiB, 2 * kStore + 32 * kMiB};
    // Opening the sample pushed the huge file to the second entry.
    for (WORD command : {ID_FILE_OPEN, ID_RECENT_FILE2})
        for (std::uint64_t extra : extras) {
            SCOPED_TRACE(std::to_string(command) + " with " + std::to_string(extra / kMiB) + " MiB to spare");
            // The limit is set in a child, so the test process keeps its memory and each attempt
            // starts from the same state.
            pid_t pid = fork();
            if (pid == 0) {
                try {
                    rlimit limit{inUse + extra, previous.rlim_max};
                    setrlimit(RLIMIT_AS, &limit);
                    backend().ClearRecords();
                    if (command == ID_FILE_OPEN) backend().AnswerFileDialog(PathInTemp("huge.bmp"));
                    // Queued in case the load fails. The sample is unmodified, so no question
                    // about changes comes before it.
                    backend().AnswerMessageBox(IDOK);
                    DispatchCommand(window, command);
                    const auto& boxes = backend().MessageBoxes();
                    // Either outcome is accepted, but not a mixture: a new width together with a
                    // box, or neither of them, fails.
                    bool opened = App.ImageWidth == 8192 && boxes.empty();
                    bool refused = boxes.size() == 1 && boxes[0].text == "BMPファイル読みとりに失敗しました";
                    _exit(opened || refused ? 0 : 1);
                } catch (...) {
                    _exit(2);
                }
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            // A signal is told apart in the message below, since a crash for want of memory ends
            // the child without an exit status.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "wrong outcome");
        }
}

class RecentEntryTest : public BitmapFilesTest {
protected:
    // Stores a path as the newest recent file and starts the program, which reads it.
    HWND StartWithRecent(const std::string& path) {
        OpenSettingsRoot(kRecentRoot);
        WriteSettingString("LastFile", "LastFile1", path.c_str());
        return StartWindow();
    }
    // The depth the program holds the image in, which is also the depth it saves in.
    int HeldBitsPerPixel() {
        BITMAP record{};
        GetObjectA(App.ImageBitmap, sizeof(BITMAP), &record);
        return record.bmBitsPixel;
    }
};

TEST_F(RecentEntryTest, ADeletedFileShowsNotFoundWithThePathAsTitle) {
    HWND window = StartWithRecent(PathInTemp("gone.bmp"));
    // Needed before the command, because the box opens while the command is handled.
    backend().AnswerMessageBox(IDOK);
    DispatchCommand(window, ID_RECENT_FILE1);
    ASSERT_EQ(backend().MessageBoxes().size(), 1u);
    ExpectLastBox(nullptr, "ERROR:File Not Found", PathInTemp("gone.bmp").c_str(), MB_OK);
    EXPECT_EQ(App.ImageLoaded, 0);
    // The missing file keeps its place in the list.
    EXPECT_STREQ(App.RecentPaths[0], PathInTemp("gone.bmp").c_str());
}

TEST_F(RecentEntryTest, ATrueColourFileKeepsItsOwnDepthAndSavesInIt) {
    WriteBmp24(PathInTemp("three.bmp"), Sample());
    HWND window = StartWithRecent(PathInTemp("three.bmp"));
    DispatchCommand(window, ID_RECENT_FILE1);
    EXPECT_EQ(App.ImageLoaded, 1);
    // Opened from the list, the file keeps its 24 bits; through the dialog an image of this kind
    // is held in 32.
    EXPECT_EQ(HeldBitsPerPixel(), 24);
    EXPECT_EQ(ImageShown().pixels, Sample().pixels);
    SaveAs(window, PathInTemp("saved.bmp"));
    auto b = ReadFileBytes(PathInTemp("saved.bmp"));
    ASSERT_EQ(b.size(), 54u + 12u * 2u);  // 3 pixels of 3 bytes, rows rounded up to 12
    // The size cannot tell the depths apart, since three pixels fill 12 bytes at 32 bits as well
    // as at 24 with padding. This field can.
    EXPECT_EQ(U16(b, 28), 24u);
    EXPECT_EQ(U32(b, 34), 24u);
}

TEST_F(RecentEntryTest, APaletteFileLoadsInFullColourSoItCanBeEditedAndSaved) {
    WriteBmp8(PathInTemp("palette.bmp"), Sample());
    HWND window = StartWithRecent(PathInTemp("palette.bmp"));
    DispatchCommand(window, ID_RECENT_FILE1);
    // The palette is resolved while loading, since an image of 8 bits could not be saved by
    // SaveBitmapFile.
    EXPECT_EQ(HeldBitsPerPixel(), 32);
    DispatchCommand(window, ID_IMAGE_GRAYSCALE);
    // Pixel (1, 1) is the fifth of the sample, the dark grey of 2, 2, 2.
    EXPECT_EQ(ImageShown().At(1, 1), static_cast<COLORREF>(GrayscaleRule(PackColor(2, 2, 2))));
    SaveAs(window, PathInTemp("saved.bmp"));
    EXPECT_TRUE(backend().MessageBoxes().empty());
    EXPECT_EQ(App.Modified, 0);
}

// A 16-bit file of 5-6-5 fields, reopened from the list, is held and edited in those fields.
TEST_F(RecentEntryTest, ASixteenBitFileKeepsItsOwnFieldsThroughEdits) {
    // Green 33 of 63 (134 of 255) and 34 of 63 (138), with red and blue 0.
    WriteFileBytes(PathInTemp("fields.bmp"),
                   bmp_bytes::File(bmp_bytes::Cat({bmp_bytes::Info({.width = 2, .bitCount = 16, .compression = BI_BITFIELDS}),
                                                   bmp_bytes::Dwords({0xF800, 0x07E0, 0x001F})}),
                                   bmp_bytes::Words({33 << 5, 34 << 5})));
    HWND window = StartWithRecent(PathInTemp("fields.bmp"));
    DispatchCommand(window, ID_RECENT_FILE1);
    ASSERT_EQ(HeldBitsPerPixel(), 16);
    // Green occupies six bits above the five of blue, so the word 33 << 5 is 0x0420. Scaled up, 33
    // × 255 / 63 is 133.6 and rounds to 134.
    const std::vector<COLORREF> loaded = {RGB(0, 134, 0), RGB(0, 138, 0)};
    ASSERT_EQ(ImageShown().pixels, loaded);

    backend().OnDialog(IDD_COLORBALANCE, [&](HWND d) { backend().Click(d, IDCANCEL); });
    DispatchCommand(window, ID_IMAGE_COLORBALANCE);
    // These pixels must come back exactly. A detour through five bits of green would already have
    // moved them to other levels.
    EXPECT_EQ(ImageShown().pixels, loaded) << "a cancelled colour balance changed pixels";
    EXPECT_EQ(App.Modified, 0);

    // Inverted, green 121 and 117 lie on the 6-bit levels 30 and 29; 5 bits would make them 123 and 115.
    DispatchCommand(window, ID_IMAGE_INVERT);
    EXPECT_EQ(ImageShown().pixels, (std::vector<COLORREF>{RGB(255, 121, 255), RGB(255, 117, 255)}));
}

}  // namespace
