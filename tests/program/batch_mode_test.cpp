// The batch mode as a user runs it: the real program with no display, over files in a folder. Its
// results are compared pixel for pixel with the same commands run through the program's menus.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "program/commands.h"
#include "batch/command_line.h"
#include "imaging/adjustments.h"
#include "resources/resource_ids.h"
#include "tests/support/program.h"

using namespace win32;
using support::ReadFileBytes;
using support::TestImage;

namespace {

namespace fs = std::filesystem;

// The program started in folder with no display and its standard error on errorFd, in a process
// group of its own, so that a test can kill it with the processes it starts.
pid_t StartLumatrove(const std::string& folder, const std::vector<std::string>& arguments, int errorFd) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Parent and child both make this call because either may run first after the fork. The
        // group then exists before the parent can signal it and before the program starts
        // processes of its own.
        setpgid(0, 0);
        // The copy made by dup2 does not inherit close-on-exec, so standard error stays open
        // through execv even when errorFd itself closes there.
        dup2(errorFd, STDERR_FILENO);
        // _exit leaves without flushing the stdio buffers copied from the test process or running
        // its exit handlers. A plain exit could print the parent's pending output twice.
        if (chdir(folder.c_str()) != 0) _exit(127);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // The first argument is the program's own path, by convention. execv takes pointers to
        // non-const characters but does not change them, so the casts here and below are only for
        // its signature.
        std::vector<char*> argv{const_cast<char*>(LUMATROVE_PROGRAM)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(LUMATROVE_PROGRAM, argv.data());
        // Reached only when execv fails. Status 127 differs from the 0, 1 and 2 that the tests
        // expect of the program.
        _exit(127);
    }
    // This may fail once the child has reached execv, but by then the child has made the same call
    // itself, so the result is ignored.
    if (pid > 0) setpgid(pid, pid);
    return pid;
}

// All that can be read from fd until its writers are gone.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    // A pipe ends with a read of 0, and a pseudo-terminal whose other side is closed ends with -1
    // on Linux. Both stop the loop.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// The exit status, or -1 when the program did not exit.
int StatusOf(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Outcome {
    // Stays -1 when the pipe cannot be made, so a run that did not happen cannot pass for an exit
    // status.
    int status = -1;
    std::string errors;  // what it wrote on standard error
};

// The program run to its end, standard error read through a pipe (not a terminal).
Outcome RunLumatrove(const std::string& folder, const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    // Close-on-exec keeps the program from holding the pipe under extra descriptors: after execv
    // its only way into it is standard error.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    const pid_t pid = StartLumatrove(folder, arguments, pipeEnds[1]);
    // The parent's own write end has to go before the reading starts; while it is open the pipe
    // has a writer and ReadAll would not return.
    close(pipeEnds[1]);
    Outcome outcome;
    // Reading comes before waiting. A program that writes more than the pipe holds would block,
    // and a parent already in waitpid would then wait for it without end.
    outcome.errors = ReadAll(pipeEnds[0]);
    close(pipeEnds[0]);
    outcome.status = StatusOf(pid);
    return outcome;
}

// Pseudo-random pixels that depend only on the size and the seed, so a test can rebuild the same
// image and two seeds give different ones.
TestImage Noise(int width, int height, std::uint32_t seed) {
    TestImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        // The arithmetic is unsigned and wraps at 32 bits. Seed 0 becomes 1013904223, or
        // 0x3C6EF35F, and the shift below makes the first pixel 0x3C6EF3.
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low byte leaves 24 bits, so the top byte of each colour is zero. It also
        // discards the low bits, which repeat soonest in a generator of this kind.
        image.pixels.push_back(seed >> 8);
    }
    return image;
}

// An image file's pixels as the platform loads them, top row first; empty when it does not load.
std::vector<COLORREF> PixelsOf(const std::string& path) {
    std::vector<COLORREF> pixels;
    // A width and height of 0, without LR_DEFAULTSIZE, load the image at its own size.
    HANDLE bitmap = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    BITMAP record{};
    if (!bitmap || !GetObjectA(bitmap, sizeof record, &record)) return pixels;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < record.bmHeight; ++y)
        for (int x = 0; x < record.bmWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
    // The bitmap is taken out of the device context first, since a bitmap that is still selected
    // cannot be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return pixels;
}

class BatchModeTest : public support::QuietProgramTest {
protected:
    void SetUp() override {
        QuietProgramTest::SetUp();
        // Rows of 37 pixels take 111 bytes at 24 bits and are padded to 112, so the row padding is
        // exercised too. The layer image has the same size but another seed, so its pixels differ.
        support::WriteBmp24(PathInTemp("photo.bmp"), Noise(37, 23, 1));
        support::WriteBmp24(PathInTemp("over.bmp"), Noise(37, 23, 2));
    }
    // The program starts inside the test's folder, so the relative names in the arguments, and in
    // its messages, are resolved from there.
    Outcome Run(const std::vector<std::string>& arguments) { return RunLumatrove(folder(), arguments); }
};

// ---------------------------------------------------------------- the same pixels as the menus

struct Chain {
    // Passed as it stands as the value of --apply; the commands beside it are the same steps in
    // the same order.
    const char* list;
    // The menu commands a user runs, each with the sliders of its dialog or the layer file.
    std::vector<std::pair<WORD, std::vector<std::pair<int, int>>>> commands;
};

// Both spellings of greyscale lead to one command, and "+40" must mean the same as 40. The longer
// rows check that steps run in the order written, and magic appears twice in one of them because
// its offsets carry on from one use to the next.
const Chain kChains[] = {
    {"red", {{ID_EXTRACT_RED, {}}}},
    {"green", {{ID_EXTRACT_GREEN, {}}}},
    {"blue", {{ID_EXTRACT_BLUE, {}}}},
    {"brightness=40", {{ID_IMAGE_BRIGHTNESS, {{IDC_BRIGHTNESS_SLIDER, 40}}}}},
    {"brightness=-255", {{ID_IMAGE_BRIGHTNESS, {{IDC_BRIGHTNESS_SLIDER, -255}}}}},
    {"balance=10:-5:0", {{ID_IMAGE_COLORBALANCE, {{IDC_RED_SLIDER, 10}, {IDC_GREEN_SLIDER, -5}, {IDC_BLUE_SLIDER, 0}}}}},
    {"invert", {{ID_IMAGE_INVERT, {}}}},
    {"greyscale", {{ID_IMAGE_GRAYSCALE, {}}}},
    {"grayscale", {{ID_IMAGE_GRAYSCALE, {}}}},
    {"sepia", {{ID_IMAGE_SEPIA, {}}}},
    {"layer=over.bmp", {{ID_IMAGE_LAYER, {}}}},
    {"blur", {{ID_FILTER_BLUR, {}}}},
    {"sharpen", {{ID_FILTER_SHARPEN, {}}}},
    {"edge", {{ID_FILTER_EDGE, {}}}},
    {"magic", {{ID_FILTER_MAGIC, {}}}},
    {"engrave", {{ID_FILTER_ENGRAVE, {}}}},
    {"greyscale,blur,magic,magic", {{ID_IMAGE_GRAYSCALE, {}}, {ID_FILTER_BLUR, {}}, {ID_FILTER_MAGIC, {}}, {ID_FILTER_MAGIC, {}}}},
    {"brightness=+40,balance=10:-5:0,layer=over.bmp",
     {{ID_IMAGE_BRIGHTNESS, {{IDC_BRIGHTNESS_SLIDER, 40}}},
      {ID_IMAGE_COLORBALANCE, {{IDC_RED_SLIDER, 10}, {IDC_GREEN_SLIDER, -5}, {IDC_BLUE_SLIDER, 0}}},
      {ID_IMAGE_LAYER, {}}}},
};

class BatchChainTest : public BatchModeTest, public ::testing::WithParamInterface<Chain> {
protected:
    // The batch's output for photo.bmp against the image after the menu commands.
    bool BatchMatchesMenus(const Chain& chain) {
        // The batch runs in its own process and leaves its result in out/photo.bmp. The menu
        // commands then work on the unchanged photo.bmp in this process.
        const Outcome batch = Run({"--apply", chain.list, "-o", "out", "photo.bmp"});
        const std::vector<COLORREF> fromBatch = PixelsOf(PathInTemp("out/photo.bmp"));
        HWND window = StartWindow();
        OpenThroughDialog(window, PathInTemp("photo.bmp"));
        for (const auto& [command, sliders] : chain.commands) {
            // The answer has to be waiting before the command is sent, because the file dialog
            // opens and closes inside SendMessageA.
            if (command == ID_IMAGE_LAYER) backend().AnswerFileDialog(PathInTemp("over.bmp"));
            // Only meaningful for a command with sliders; for the others the value is computed but
            // no dialog handler is registered.
            const int dialog = command == ID_IMAGE_BRIGHTNESS ? IDD_BRIGHTNESS : IDD_COLORBALANCE;
            if (!sliders.empty())
                backend().OnDialog(dialog, [this, sliders](HWND d) {
                    // The positions are set before OK is clicked, since the click ends the dialog
                    // with whatever the sliders hold at that moment.
                    for (auto [slider, position] : sliders) SendDlgItemMessageA(d, slider, TBM_SETPOS, TRUE, position);
                    backend().Click(d, IDOK);
                });
            SendMessageA(window, WM_COMMAND, command, 0);
        }
        // Printed directly because this runs in the child of an exit test, where the parent sees
        // only the exit code and the error stream.
        if (batch.status != 0 || !batch.errors.empty())
            std::fprintf(stderr, "status %d, errors \"%s\"\n", batch.status, batch.errors.c_str());
        // An output that is missing or does not load gives an empty list, which differs from the
        // 37 × 23 = 851 pixels of the image shown.
        return batch.status == 0 && fromBatch == ImageShown().pixels;
    }
};

// The program's menus in a fresh process, since the magic filter's offsets run on from the start
// of a process, as they do in the batch's process for each file.
TEST_P(BatchChainTest, EachFileGetsThePixelsTheMenuCommandsGiveIt) {
    // In this style the test binary is started again for the child, instead of the child going on
    // from a fork of a process that may already have used the filter.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child leaves through std::exit, which does not run the fixture's clean-up, so it removes
    // its folder itself. The comparison comes back as exit code 0 or 1.
    EXPECT_EXIT(
        {
            const bool same = BatchMatchesMenus(GetParam());
            std::error_code ignored;
            fs::remove_all(folder(), ignored);
            std::exit(same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, BatchChainTest, ::testing::ValuesIn(kChains),
                         [](const ::testing::TestParamInfo<Chain>& info) {
                             // Test names may hold only letters, digits and underscores. Different
                             // lists can turn into the same text, so the index keeps the names
                             // apart: "brightness=40" becomes "brightness_40_3".
                             std::string name;
                             for (const char* c = info.param.list; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name + "_" + std::to_string(info.index);
                         });

// ---------------------------------------------------------------- the command line

struct BadLine {
    std::vector<std::string> arguments;
    const char* says;  // part of the message
};

TEST(BatchCommandLine, NamesAndValuesOffTheFormAreRefusedWithWhatIsWrong) {
    // The numeric rows sit just outside the range: 256 and -256 are refused, while -255 is
    // accepted in kChains. A value with trailing letters or an empty part is refused as well, not
    // read as far as it goes.
    const BadLine cases[] = {
        {{"--apply", "blurr", "-o", "d", "f"}, "「blurr」"},
        {{"--apply", "blur,,sepia", "-o", "d", "f"}, "操作の名前がありません"},
        {{"--apply", "brightness", "-o", "d", "f"}, "-255 から 255"},
        {{"--apply", "brightness=", "-o", "d", "f"}, "-255 から 255"},
        {{"--apply", "brightness=4x", "-o", "d", "f"}, "「brightness=4x」"},
        {{"--apply", "brightness=256", "-o", "d", "f"}, "-255 から 255"},
        {{"--apply", "brightness=-256", "-o", "d", "f"}, "-255 から 255"},
        {{"--apply", "balance=1:2", "-o", "d", "f"}, "赤:緑:青"},
        {{"--apply", "balance=1:2:3:4", "-o", "d", "f"}, "赤:緑:青"},
        {{"--apply", "balance=1::3", "-o", "d", "f"}, "赤:緑:青"},
        {{"--apply", "balance=1:2:300", "-o", "d", "f"}, "赤:緑:青"},
        {{"--apply", "invert=1", "-o", "d", "f"}, "値はとりません"},
        {{"--apply", "layer=", "-o", "d", "f"}, "重ねる画像"},
        {{"--apply", "", "-o", "d", "f"}, "操作の名前がありません"},
        {{"--apply"}, "--apply の後に値がありません"},
        {{"--apply", "blur", "--apply", "sepia", "-o", "d", "f"}, "一度だけ"},
        {{"-o", "d", "f", "--help=x"}, "知らないオプション"},
        {{"--apply", "blur", "f"}, "-o で出力フォルダを指定するか"},
        {{"--apply", "blur", "-o", "d", "--in-place", "f"}, "一緒に使えません"},
        {{"--apply", "blur", "-o", "", "f"}, "空です"},
        {{"--apply", "blur", "-o", "d"}, "ファイルがありません"},
        {{"--apply", "blur", "-j", "0", "-o", "d", "f"}, "1 以上"},
        {{"--apply", "blur", "--jobs=two", "-o", "d", "f"}, "1 以上"},
        {{"--apply", "blur", "--frobnicate", "-o", "d", "f"}, "知らないオプション"},
    };
    for (const BadLine& c : cases) {
        std::string line;
        // The brackets keep an empty argument visible in the trace, as "[] ".
        for (const std::string& a : c.arguments) line += "[" + a + "] ";
        SCOPED_TRACE(line);
        BatchOptions options;
        std::string error;
        EXPECT_FALSE(ParseBatchCommandLine(c.arguments, &options, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(BatchCommandLine, OperationsKeepTheirOrderAndValuesAndFilesMayLookLikeOptionsAfterDoubleDash) {
    BatchOptions options;
    std::string error;
    // Only the first '=' separates an option from its value, and again only the first separates a
    // step from its own. So "layer=a=b.bmp" keeps "a=b.bmp" as its path. After "--" even "--apply"
    // is a file name.
    ASSERT_TRUE(ParseBatchCommandLine({"--apply=brightness=-40,balance=10:-5:+0,layer=a=b.bmp,grayscale", "--jobs=3",
                                       "--in-place", "one.bmp", "--", "-two.bmp", "--apply"},
                                      &options, &error))
        << error;
    ASSERT_EQ(options.steps.size(), 4u);
    EXPECT_STREQ(options.steps[0].operation->name, "brightness");
    EXPECT_EQ(options.steps[0].offsets[0], -40);
    // Three offsets belong to a balance step, in the order red, green, blue; "+0" reads as 0.
    EXPECT_EQ(std::vector<int>(options.steps[1].offsets, options.steps[1].offsets + 3), (std::vector<int>{10, -5, 0}));
    EXPECT_EQ(options.steps[2].layerPath, "a=b.bmp");
    EXPECT_EQ(options.steps[3].operation->command, ID_IMAGE_GRAYSCALE);
    EXPECT_EQ(options.jobs, 3);
    EXPECT_TRUE(options.inPlace);
    EXPECT_EQ(options.files, (std::vector<std::string>{"one.bmp", "-two.bmp", "--apply"}));
    // A plain file name must not select batch mode, or opening an image from the desktop would not
    // reach the window. The search for options also stops at "--".
    EXPECT_FALSE(NamesBatchMode({"photo.bmp"})) << "the desktop opens a file";
    EXPECT_FALSE(NamesBatchMode({"--", "--apply"})) << "a file named --apply";
    EXPECT_TRUE(NamesBatchMode({"--help"}));
}

TEST_F(BatchModeTest, HelpListsEveryOperationAndABadLineExitsWithTwoAndWritesNothing) {
    const Outcome bad = Run({"--apply", "blur,nosuch", "-o", "out", "photo.bmp"});
    // Status 2 means that the command line was refused as a whole, before the output folder was
    // made, although "blur" and the file were valid.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.errors.find("「nosuch」"), std::string::npos) << bad.errors;
    EXPECT_FALSE(fs::exists(PathInTemp("out")));
    const std::string helpFile = PathInTemp("help.txt");
    const int fd = open(helpFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // RunLumatrove redirects only standard error, and the child inherits standard output from this
    // process. So the test's own standard output is pointed at a file for the one run, then put
    // back before any check can print.
    const int saved = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    const Outcome help = Run({"--help"});
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(fd);
    EXPECT_EQ(help.status, 0);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(helpFile);
    const std::string text(bytes.begin(), bytes.end());
    // The spaces around the name make it match as a whole entry of the list, not as a part of a
    // longer word.
    for (const OperationName& op : OperationNames()) EXPECT_NE(text.find(std::string("  ") + op.name + " "), std::string::npos) << op.name;
}

// ---------------------------------------------------------------- files

TEST_F(BatchModeTest, AFailingFileIsNamedWithItsReasonAndTheOthersGoOn) {
    support::WriteBmp24(PathInTemp("second.bmp"), Noise(5, 7, 3));
    // Five bytes are fewer than the 14 of a BMP file header, so this file opens but cannot be
    // loaded.
    support::WriteFileBytes(PathInTemp("text.bmp"), {'h', 'e', 'l', 'l', 'o'});
    fs::create_directory(PathInTemp("folder.bmp"));
    const std::string longName = std::string(200, 'd') + "/" + std::string(51, 'n') + ".bmp";  // 256 bytes
    const Outcome run = Run({"--apply", "invert", "-o", "out", "photo.bmp", "text.bmp", "missing.bmp", "folder.bmp",
                             longName, "second.bmp"});
    // Status 1 means that the batch ran and at least one file failed, unlike the 2 of a refused
    // command line.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("lumatrove: text.bmp: BMPファイル読みとりに失敗しました\n"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("lumatrove: missing.bmp: No such file or directory\n"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("lumatrove: folder.bmp: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("lumatrove: " + longName + ": パスが長すぎます"), std::string::npos) << run.errors;
    // The photo succeeded, so its name must not appear among the errors at all.
    EXPECT_EQ(run.errors.find("photo.bmp"), std::string::npos) << run.errors;
    EXPECT_EQ(PixelsOf(PathInTemp("out/photo.bmp")).size(), 37u * 23u);
    EXPECT_EQ(PixelsOf(PathInTemp("out/second.bmp")).size(), 5u * 7u);
    EXPECT_FALSE(fs::exists(PathInTemp("out/text.bmp")));
    // The layer file exists here, so the batch starts and each image fails on its own at the layer
    // step, after its blur was done. A layer that is missing, as in the third run, refuses the
    // whole command.
    const Outcome layer = Run({"--apply", "blur,layer=text.bmp", "-o", "out2", "photo.bmp", "second.bmp"});
    EXPECT_EQ(layer.status, 1);
    EXPECT_NE(layer.errors.find("lumatrove: second.bmp: layer: BMPファイル読みとりに失敗しました\n"), std::string::npos)
        << layer.errors;
    EXPECT_FALSE(fs::exists(PathInTemp("out2/photo.bmp"))) << "a file whose operations failed is not saved";
    const Outcome noLayer = Run({"--apply", "blur,layer=nothing.bmp", "-o", "out3", "photo.bmp"});
    EXPECT_EQ(noLayer.status, 2);
    EXPECT_NE(noLayer.errors.find("重ねる画像 nothing.bmp を開けません: No such file or directory"), std::string::npos)
        << noLayer.errors;
}

TEST_F(BatchModeTest, OutputsNeverReplaceAnInputNorOneAnother) {
    fs::create_directory(PathInTemp("sub"));
    support::WriteBmp24(PathInTemp("sub/photo.bmp"), Noise(5, 7, 4));
    fs::create_directory(PathInTemp("out"));
    // Following this link, the output path of over.bmp is the input itself, although the two paths
    // differ as text.
    fs::create_symlink(PathInTemp("over.bmp"), PathInTemp("out/over.bmp"));
    const auto photo = ReadFileBytes(PathInTemp("photo.bmp"));
    const auto over = ReadFileBytes(PathInTemp("over.bmp"));
    const Outcome here = Run({"--apply", "invert", "-o", ".", "photo.bmp"});
    EXPECT_EQ(here.status, 1);
    EXPECT_NE(here.errors.find("入力のファイルです"), std::string::npos) << here.errors;
    // The first file is saved. The second would get the same output name from another folder, and
    // the third would write through the link into its own input.
    const Outcome run = Run({"--apply", "invert", "-o", "out", "photo.bmp", "sub/photo.bmp", "over.bmp"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("lumatrove: sub/photo.bmp: 出力先 out/photo.bmp には"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("lumatrove: over.bmp: 出力先 out/over.bmp は入力のファイルです"), std::string::npos)
        << run.errors;
    EXPECT_EQ(ReadFileBytes(PathInTemp("photo.bmp")), photo);
    EXPECT_EQ(ReadFileBytes(PathInTemp("over.bmp")), over);
    EXPECT_TRUE(fs::is_symlink(PathInTemp("out/over.bmp")));
    // 37 × 23 pixels are those of photo.bmp; sub/photo.bmp would have left 5 × 7.
    EXPECT_EQ(PixelsOf(PathInTemp("out/photo.bmp")).size(), 37u * 23u) << "the first of the two names is saved";
}

TEST_F(BatchModeTest, InPlaceReplacesEachFileWithItsResultAndAFailureLeavesItAsItWas) {
    // A run into a separate folder supplies the expected bytes, while the originals stay as they
    // are for the run in place.
    ASSERT_EQ(Run({"--apply", "sepia,sharpen", "-o", "out", "photo.bmp", "over.bmp"}).status, 0);
    fs::create_symlink(PathInTemp("over.bmp"), PathInTemp("link.bmp"));
    chmod(PathInTemp("photo.bmp").c_str(), 0640);
    const Outcome run = Run({"--apply", "sepia,sharpen", "--in-place", "photo.bmp", "link.bmp", "over.bmp"});
    EXPECT_EQ(run.status, 1) << "over.bmp is link.bmp's file, named twice";
    EXPECT_NE(run.errors.find("lumatrove: over.bmp: 同じファイルがすでに指定されています"), std::string::npos) << run.errors;
    EXPECT_EQ(ReadFileBytes(PathInTemp("photo.bmp")), ReadFileBytes(PathInTemp("out/photo.bmp")));
    // The change reached over.bmp through link.bmp, and only once: a second pass over the same
    // file would give other bytes than the reference run.
    EXPECT_EQ(ReadFileBytes(PathInTemp("over.bmp")), ReadFileBytes(PathInTemp("out/over.bmp")));
    EXPECT_TRUE(fs::is_symlink(PathInTemp("link.bmp")));
    // Mode 0640 set above has to survive, though the file's content is replaced.
    EXPECT_EQ(fs::status(PathInTemp("photo.bmp")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const auto before = ReadFileBytes(PathInTemp("photo.bmp"));
    support::WriteFileBytes(PathInTemp("text.bmp"), {'h', 'e', 'l', 'l', 'o'});
    // The inversion succeeds and the layer then fails, so the half-finished result must not reach
    // the file.
    EXPECT_EQ(Run({"--apply", "invert,layer=text.bmp", "--in-place", "photo.bmp"}).status, 1);
    EXPECT_EQ(ReadFileBytes(PathInTemp("photo.bmp")), before);
    // No file with ".saving-" in its name may be left in the folder, neither after the successes
    // nor after the failure.
    for (const auto& entry : fs::directory_iterator(folder()))
        EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
}

TEST_F(BatchModeTest, ManyFilesOnEveryCoreEachGetTheirOwnResultQuietlyOffATerminal) {
    std::vector<std::string> arguments = {"--apply", "magic,blur", "-o", "out"};
    for (int i = 0; i < 40; ++i) {
        const std::string name = "many" + std::to_string(i) + ".bmp";
        // The widths run from 3 to 42 and the heights from 2 to 6, so neighbouring files differ in
        // size. The last one has 42 × 6 = 252 pixels.
        support::WriteBmp24(PathInTemp(name), Noise(3 + i, 2 + i % 5, static_cast<std::uint32_t>(i)));
        arguments.push_back(name);
    }
    const Outcome run = Run(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "") << "no progress bar where standard error is no terminal";
    // One worker takes the files in the opposite order. With magic in the list, offsets carried
    // over from a previous file would change the bytes compared below.
    const Outcome one = Run({"--apply", "magic,blur", "-j", "1", "-o", "one", "many39.bmp", "many0.bmp"});
    EXPECT_EQ(one.status, 0);
    for (const char* name : {"many0.bmp", "many39.bmp"})
        EXPECT_EQ(ReadFileBytes(PathInTemp(std::string("out/") + name)), ReadFileBytes(PathInTemp(std::string("one/") + name)))
            << name << ": a file's result depends on no other file";
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(PixelsOf(PathInTemp("out/many" + std::to_string(i) + ".bmp")).size(),
                  static_cast<std::size_t>((3 + i) * (2 + i % 5)));
}

TEST_F(BatchModeTest, OnATerminalABarShowsTheFilesDoneAndTheRate) {
    int terminal = -1;
    char name[256];
    int follower = -1;
    ASSERT_EQ(openpty(&terminal, &follower, name, nullptr, nullptr), 0);
    const pid_t pid = StartLumatrove(folder(), {"--apply", "invert", "-o", "out", "photo.bmp", "over.bmp"}, follower);
    // The test's copy of this side has to be closed, otherwise the reading below would still have
    // a possible writer and would not end.
    close(follower);
    const std::string shown = ReadAll(terminal);
    close(terminal);
    EXPECT_EQ(StatusOf(pid), 0);
    EXPECT_NE(shown.find("0/2 枚"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[##############################] 2/2 枚"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" 枚/秒"), std::string::npos) << shown;
}

// Killed at any moment with every process it started, a batch in place leaves each file as it was
// or as its result: never a part of one.
TEST_F(BatchModeTest, AKilledBatchLeavesEveryFileWhole) {
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        names.push_back("big" + std::to_string(i) + ".bmp");
        // At 24 bits each file is about a megabyte, 700 × 3 × 500 bytes, which gives the kills
        // below work to interrupt.
        support::WriteBmp24(PathInTemp(names.back()), Noise(700, 500, static_cast<std::uint32_t>(i)));
    }
    std::vector<std::string> arguments = {"--apply", "blur,sharpen", "-j", "3", "-o", "results"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    // A complete run into another folder gives the bytes that a finished file must have.
    ASSERT_EQ(Run(arguments).status, 0);
    std::vector<std::vector<std::uint8_t>> before, after;
    for (const std::string& n : names) {
        before.push_back(ReadFileBytes(PathInTemp(n)));
        after.push_back(ReadFileBytes(PathInTemp("results/" + n)));
    }
    arguments = {"--apply", "blur,sharpen", "-j", "3", "--in-place"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    for (int delayMs : {5, 40, 90, 150}) {
        SCOPED_TRACE(delayMs);
        const pid_t pid = StartLumatrove(folder(), arguments, STDERR_FILENO);
        usleep(static_cast<useconds_t>(delayMs) * 1000);
        // The negative number sends the signal to the whole group that StartLumatrove set up, so
        // the program's own processes die with it.
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        usleep(20000);  // what the group's processes were writing when they died is all they wrote
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto now = ReadFileBytes(PathInTemp(names[i]));
            const bool whole = now == before[i] || now == after[i];
            EXPECT_TRUE(whole) << names[i];
            // Restores the input for the next delay. A file already finished would otherwise be
            // filtered a second time and match neither version.
            if (whole) support::WriteFileBytes(PathInTemp(names[i]), before[i]);
        }
    }
}

}  // namespace
