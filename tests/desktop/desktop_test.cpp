// The real program on a private X display, driven as a user drives it: keys, menus and the toolbar,
// the file dialogs, the clipboard, and what the screen shows. Without Xvfb the tests are skipped.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "tests/desktop/x_session.h"

using namespace desktop;
using namespace std::chrono_literals;

namespace {

// Every wait is for something to happen, and these deadlines matter only when it never does: a
// machine busy with other builds and tests may take many seconds for what takes a blink alone.
constexpr auto kWindowTimeout = 60s;
// A start, the first on a fresh machine above all, may take longer than a window of the running program.
constexpr auto kStartTimeout = 120s;

// ---------------------------------------------------------------- an independent model of the files

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // top-down
    Rgb& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Image Pattern(int width, int height) {
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(Rgb{static_cast<std::uint8_t>(x * 7 + y * 3),
                                       static_cast<std::uint8_t>(x * 5 + y * 11),
                                       static_cast<std::uint8_t>(x * 13 + y * 2 + 40)});
    return image;
}

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t Get(const std::vector<std::uint8_t>& in, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    return value;
}

void WriteBmp24(const std::string& path, const Image& image) {
    std::uint32_t row = static_cast<std::uint32_t>((image.width * 3 + 3) / 4 * 4);
    std::vector<std::uint8_t> bytes{'B', 'M'};
    Put(bytes, 54 + row * image.height, 4);
    Put(bytes, 0, 4);
    Put(bytes, 54, 4);
    Put(bytes, 40, 4);
    Put(bytes, static_cast<std::uint32_t>(image.width), 4);
    Put(bytes, static_cast<std::uint32_t>(image.height), 4);
    Put(bytes, 1, 2);
    Put(bytes, 24, 2);
    for (int i = 0; i < 6; ++i) Put(bytes, 0, 4);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            Rgb p = image.At(x, y);
            bytes.insert(bytes.end(), {p.b, p.g, p.r});
        }
        bytes.resize(bytes.size() + (row - image.width * 3));
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The grey of every pixel, from thirds truncated one by one, then each channel inverted.
Image GreyThenInverted(Image image) {
    for (Rgb& p : image.pixels) {
        auto grey = static_cast<std::uint8_t>(p.r / 3 + p.g / 3 + p.b / 3);
        auto inverted = static_cast<std::uint8_t>(255 - grey);
        p = Rgb{inverted, inverted, inverted};
    }
    return image;
}

// The mean of the nine neighbours, each channel truncated toward zero and clamped; a neighbour
// outside the image counts as red -1, green 0, blue 0.
Image Blurred(const Image& image) {
    Image out = image;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) {
                        r -= 1;
                        continue;
                    }
                    Rgb n = image.At(nx, ny);
                    r += n.r;
                    g += n.g;
                    b += n.b;
                }
            auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v / 9, 0, 255)); };
            out.At(x, y) = Rgb{clamp(r), clamp(g), clamp(b)};
        }
    return out;
}

// ---------------------------------------------------------------- the fixture

class DesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { x_ = std::make_unique<XServer>(); }
    static void TearDownTestSuite() { x_.reset(); }

    void SetUp() override {
        if (!x_->Installed()) GTEST_SKIP() << "Xvfb is not installed here";
        ASSERT_TRUE(x_->Running()) << x_->Failure();
        folder_ =
            std::filesystem::temp_directory_path() / ("lumatrove-desktop-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        if (std::filesystem::exists(LUMATROVE_WAIT_ANI))
            std::filesystem::copy_file(LUMATROVE_WAIT_ANI, folder_ / "wait.ani");
    }
    void TearDown() override {
        program_.reset();
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // Starts the program and closes the splash with Enter; *main is the main window. The splash
    // comes after the main window, and the one is told from the other by the main window's title.
    void StartAndCloseSplash(std::string* main, const std::vector<std::string>& arguments = {},
                             const std::string& executable = LUMATROVE_PROGRAM) {
        program_ = std::make_unique<Program>(*x_, folder_.string(), arguments, executable, environment_);
        *main = program_->WindowNamed("Lumatrove", kStartTimeout);
        ASSERT_FALSE(main->empty()) << "the main window did not appear; " << Ending();
        std::string splash = program_->NewWindow({*main}, kWindowTimeout);
        ASSERT_FALSE(splash.empty()) << "the splash did not appear; " << Ending();
        ASSERT_TRUE(program_->PressUntilGone(splash, "Return", kWindowTimeout)) << "Enter did not close the splash";
        ASSERT_TRUE(program_->Alive()) << "the splash closed as " << Ending();
    }

    // What became of the program, where a step did not happen: that it still runs, or how it ended.
    std::string Ending() {
        std::string ending = program_->Ending();
        return ending.empty() ? "the program still runs" : ending;
    }

    // Opens a file through the open dialog, typing its full path.
    void OpenThroughDialog(const std::string& main, const std::string& path) {
        std::string dialog = program_->PressUntilNewWindow(main, "ctrl+o", {main}, kWindowTimeout);
        ASSERT_FALSE(dialog.empty()) << "Ctrl+O opened no file dialog; " << Ending();
        ASSERT_TRUE(program_->TypeInField(dialog, path, kWindowTimeout)) << "the path did not land in the dialog";
        ASSERT_TRUE(program_->PressUntilGone(dialog, "Return", kWindowTimeout)) << "Enter did not close the dialog";
        ASSERT_TRUE(WaitUntil([&] { return program_->NameOf(main) == path; }, kWindowTimeout))
            << "the title does not name the file: " << program_->NameOf(main) << "; " << Ending();
    }

    // Opens a menu of the bar with its mnemonic key; *menu is the menu's window.
    void OpenMenu(const std::string& main, const std::string& keys, std::string* menu) {
        ASSERT_TRUE(program_->Keys(main, keys)) << "the main window did not take the keyboard; " << Ending();
        *menu = program_->NewWindow({main}, kWindowTimeout);
        ASSERT_FALSE(menu->empty()) << keys << " opened no menu; " << Ending();
    }

    // Where image pixel (1, 1) is on the screen: row 0 and column 0 carry the marquee.
    static bool FindImage(const Screenshot& shot, const Image& image, int* left, int* top) {
        for (int y = 0; y + 2 < shot.height; ++y)
            for (int x = 0; x + 2 < shot.width; ++x)
                if (shot.At(x, y) == image.At(1, 1) && shot.At(x + 1, y) == image.At(2, 1) &&
                    shot.At(x, y + 1) == image.At(1, 2) && shot.At(x + 1, y + 1) == image.At(2, 2)) {
                    *left = x - 1;
                    *top = y - 1;
                    return true;
                }
        return false;
    }

    bool CanvasShows(const Image& image, int* left, int* top) {
        Screenshot shot = program_->Shoot();
        if (shot.width == 0 || !FindImage(shot, image, left, top)) return false;
        if (*left + image.width > shot.width || *top + image.height > shot.height) return false;
        for (int y = 1; y < image.height; ++y)
            for (int x = 1; x < image.width; ++x)
                if (shot.At(*left + x, *top + y) != image.At(x, y)) return false;
        last_ = shot;
        return true;
    }

    static std::unique_ptr<XServer> x_;
    std::vector<std::pair<std::string, std::string>> environment_;
    std::filesystem::path folder_;
    std::unique_ptr<Program> program_;
    Screenshot last_;
};

std::unique_ptr<XServer> DesktopTest::x_;

// The centres of the toolbar's pictures, left to right: the columns of the rows just above the
// image where something differs from the bar's background, in groups.
std::vector<int> ToolbarPictures(const Screenshot& shot, int left, int top) {
    const int firstRow = top - 18, lastRow = top - 6, span = 400;
    Rgb background = shot.At(left + span, top - 10);
    std::vector<int> centres;
    int start = -1, gap = 0;
    for (int x = left; x <= left + span; ++x) {
        bool ink = false;
        for (int y = firstRow; y <= lastRow && !ink; ++y) ink = !(shot.At(x, y) == background);
        if (ink) {
            if (start < 0) start = x;
            gap = 0;
        } else if (start >= 0 && ++gap > 3) {
            centres.push_back((start + x - gap) / 2);
            start = -1;
        }
    }
    return centres;
}

// A dashed edge: black and white in runs of four, period eight, at some phase.
bool IsDashed(const std::vector<Rgb>& edge) {
    const Rgb black{0, 0, 0}, white{255, 255, 255};
    for (int phase = 0; phase < 8; ++phase) {
        bool all = true;
        for (std::size_t i = 0; i < edge.size() && all; ++i) all = edge[i] == (((i + phase) % 8) < 4 ? black : white);
        if (all) return true;
    }
    return false;
}

// A selection's outline with its corners at (x0, y0) and (x1, y1): each edge dashed between them.
bool IsOutlined(const Screenshot& shot, int x0, int y0, int x1, int y1) {
    std::vector<Rgb> leftEdge, rightEdge, topEdge, bottomEdge;
    for (int y = y0 + 1; y < y1; ++y) {
        leftEdge.push_back(shot.At(x0, y));
        rightEdge.push_back(shot.At(x1, y));
    }
    for (int x = x0 + 1; x < x1; ++x) {
        topEdge.push_back(shot.At(x, y0));
        bottomEdge.push_back(shot.At(x, y1));
    }
    return IsDashed(leftEdge) && IsDashed(rightEdge) && IsDashed(topEdge) && IsDashed(bottomEdge);
}

// ---------------------------------------------------------------- the tests

TEST_F(DesktopTest, WithoutADisplayTheProgramNamesXvfbRunAndExits) {
    int status = 0;
    std::string said = desktop::Run(
        "", "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + Quoted(LUMATROVE_PROGRAM) + " 2>&1", &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(said.find("xvfb-run"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(DesktopTest, AUserOpensEditsSavesAndCopiesAnImageWithKeysMenusAndTheToolbar) {
    const Image original = Pattern(40, 30);
    WriteBmp24(Path("picture.bmp"), original);
    std::string main;
    ASSERT_NO_FATAL_FAILURE(StartAndCloseSplash(&main));
    std::string icons;
    WaitUntil(
        [&] {
            icons = program_->X("xprop -id " + main + " _NET_WM_ICON");
            return icons.find("Icon (33 x 33)") != std::string::npos &&
                   icons.find("Icon (16 x 16)") != std::string::npos;
        },
        kWindowTimeout);
    EXPECT_NE(icons.find("Icon (33 x 33)"), std::string::npos) << "the large icon is not the window's";
    EXPECT_NE(icons.find("Icon (16 x 16)"), std::string::npos) << "the small icon is not the window's";
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(main, Path("picture.bmp")));
    int left = 0, top = 0;
    ASSERT_TRUE(WaitUntil([&] { return CanvasShows(original, &left, &top); }, kWindowTimeout))
        << "the image is not on the screen";

    program_->Keys(main, "F3");
    program_->Keys(main, "alt+i i");
    const Image inverted = GreyThenInverted(original);
    ASSERT_TRUE(WaitUntil([&] { return CanvasShows(inverted, &left, &top); }, kWindowTimeout))
        << "F3 and the menu's inversion did not show as greyscale, then inverted";

    // Open, save, brightness, colour balance, blur, layer, undo, redo.
    std::vector<int> pictures = ToolbarPictures(last_, left, top);
    ASSERT_EQ(pictures.size(), 8u) << "the toolbar does not show its eight pictures";
    program_->X("xdotool mousemove " + std::to_string(pictures[4]) + " " + std::to_string(top - 12) + " click 1");
    const Image edited = Blurred(inverted);
    ASSERT_TRUE(WaitUntil([&] { return CanvasShows(edited, &left, &top); }, kWindowTimeout))
        << "the toolbar's blur button did not blur the image";

    // The whole-image selection: its top and left edges lie on the image's first row and column,
    // its right and bottom edges one pixel beyond the image. The left edge, drawn last, takes the
    // top-left corner with its own phase.
    std::vector<Rgb> topEdge, leftEdge, rightEdge;
    for (int x = 1; x < original.width; ++x) topEdge.push_back(last_.At(left + x, top));
    for (int y = 0; y < original.height; ++y) leftEdge.push_back(last_.At(left, top + y));
    for (int y = 0; y < original.height; ++y) rightEdge.push_back(last_.At(left + original.width, top + y));
    EXPECT_TRUE(IsDashed(topEdge));
    EXPECT_TRUE(IsDashed(leftEdge));
    EXPECT_TRUE(IsDashed(rightEdge));

    std::string dialog = program_->PressUntilNewWindow(main, "ctrl+s", {main}, kWindowTimeout);
    ASSERT_FALSE(dialog.empty()) << "Ctrl+S opened no file dialog";
    ASSERT_TRUE(program_->TypeInField(dialog, Path("saved.bmp"), kWindowTimeout)) << "the path did not land in the dialog";
    ASSERT_TRUE(program_->PressUntilGone(dialog, "Return", kWindowTimeout));
    const std::size_t size = 54 + static_cast<std::size_t>(original.width) * original.height * 4;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return std::filesystem::exists(Path("saved.bmp")) && std::filesystem::file_size(Path("saved.bmp")) == size;
        },
        kWindowTimeout));
    std::vector<std::uint8_t> saved = ReadFile(Path("saved.bmp"));
    EXPECT_EQ(Get(saved, 0, 2), 0x4D42u);
    EXPECT_EQ(Get(saved, 10, 4), 54u);
    EXPECT_EQ(Get(saved, 18, 4), static_cast<std::uint32_t>(original.width));
    EXPECT_EQ(Get(saved, 22, 4), static_cast<std::uint32_t>(original.height));
    EXPECT_EQ(Get(saved, 28, 2), 32u);
    int wrong = 0;
    for (int y = 0; y < original.height; ++y)
        for (int x = 0; x < original.width; ++x) {
            std::size_t at = 54 + (static_cast<std::size_t>(original.height - 1 - y) * original.width + x) * 4;
            Rgb p = edited.At(x, y);
            wrong += saved[at] != p.b || saved[at + 1] != p.g || saved[at + 2] != p.r;
        }
    EXPECT_EQ(wrong, 0) << "pixels of the saved file differ from the model";
    EXPECT_EQ(ReadFile(Path("picture.bmp")).size(), 54u + 120u * 30u) << "the original is untouched";

    program_->Keys(main, "ctrl+c");
    std::string png;
    ASSERT_TRUE(WaitUntil(
        [&] {
            png = program_->X(
                "xclip -selection clipboard -t image/png -o 2>/dev/null | convert png:- -depth 8 rgb:- 2>/dev/null");
            return png.size() == static_cast<std::size_t>(original.width) * original.height * 3;
        },
        kWindowTimeout))
        << "no PNG image on the clipboard";
    wrong = 0;
    for (int y = 0; y < original.height; ++y)
        for (int x = 0; x < original.width; ++x) {
            std::size_t at = (static_cast<std::size_t>(y) * original.width + x) * 3;
            Rgb p = edited.At(x, y);
            wrong += static_cast<std::uint8_t>(png[at]) != p.r || static_cast<std::uint8_t>(png[at + 1]) != p.g ||
                     static_cast<std::uint8_t>(png[at + 2]) != p.b;
        }
    EXPECT_EQ(wrong, 0) << "the clipboard's image differs from the edited image";
    EXPECT_NE(program_->X("xclip -selection clipboard -t TARGETS -o").find("image/bmp"), std::string::npos);
}

// Inverted, channel by channel.
Image Inverted(Image image) {
    for (Rgb& p : image.pixels)
        p = Rgb{static_cast<std::uint8_t>(255 - p.r), static_cast<std::uint8_t>(255 - p.g),
                static_cast<std::uint8_t>(255 - p.b)};
    return image;
}

// Undo and redo by keys, the edit menu and the toolbar, each showing the state before or after; back
// at the opened image, ending asks nothing.
TEST_F(DesktopTest, AUserUndoesAndRedoesWithKeysTheMenuAndTheToolbar) {
    const Image original = Pattern(30, 20);
    WriteBmp24(Path("picture.bmp"), original);
    std::string main;
    ASSERT_NO_FATAL_FAILURE(StartAndCloseSplash(&main));
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(main, Path("picture.bmp")));
    int left = 0, top = 0;
    ASSERT_TRUE(WaitUntil([&] { return CanvasShows(original, &left, &top); }, kWindowTimeout));
    program_->Keys(main, "alt+i i");
    const Image inverted = Inverted(original);
    ASSERT_TRUE(WaitUntil([&] { return CanvasShows(inverted, &left, &top); }, kWindowTimeout));
    program_->Keys(main, "ctrl+z");
    EXPECT_TRUE(WaitUntil([&] { return CanvasShows(original, &left, &top); }, kWindowTimeout)) << "Ctrl+Z";
    program_->Keys(main, "ctrl+y");
    EXPECT_TRUE(WaitUntil([&] { return CanvasShows(inverted, &left, &top); }, kWindowTimeout)) << "Ctrl+Y";
    program_->Keys(main, "alt+e u");
    EXPECT_TRUE(WaitUntil([&] { return CanvasShows(original, &left, &top); }, kWindowTimeout)) << "the menu's undo";
    program_->Keys(main, "ctrl+shift+z");
    EXPECT_TRUE(WaitUntil([&] { return CanvasShows(inverted, &left, &top); }, kWindowTimeout)) << "Ctrl+Shift+Z";
    std::vector<int> pictures = ToolbarPictures(last_, left, top);
    ASSERT_EQ(pictures.size(), 8u);
    program_->X("xdotool mousemove " + std::to_string(pictures[6]) + " " + std::to_string(top - 12) + " click 1");
    EXPECT_TRUE(WaitUntil([&] { return CanvasShows(original, &left, &top); }, kWindowTimeout)) << "the undo button";
    // The exit item, the last of the file menu, asks before dropping changes: here there are none.
    std::string fileMenu;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(main, "alt+f", &fileMenu));
    for (const char* key : {"Up", "Return"}) program_->Press(key);
    EXPECT_TRUE(program_->Gone(main, kWindowTimeout)) << "back at the opened image, the exit asked a question";
}

TEST_F(DesktopTest, WhileTheAboutBoxIsOpenTheMainWindowsMenuWorksButItsAcceleratorKeysDoNot) {
    const Image original = Pattern(30, 20);
    WriteBmp24(Path("picture.bmp"), original);
    std::string main;
    ASSERT_NO_FATAL_FAILURE(StartAndCloseSplash(&main));
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(main, Path("picture.bmp")));
    std::string helpMenu;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(main, "alt+h", &helpMenu));
    program_->Press("v");
    std::string about = program_->NewWindow({main, helpMenu}, kWindowTimeout);
    ASSERT_FALSE(about.empty()) << "the about box did not open";

    program_->Keys(main, "F3");
    program_->Keys(main, "alt+i i");
    int left = 0, top = 0;
    EXPECT_TRUE(WaitUntil([&] { return CanvasShows(Inverted(original), &left, &top); }, kWindowTimeout))
        << "the menu's inversion did not run while the about box was open, or F3 did";
    EXPECT_FALSE(program_->Gone(about, std::chrono::milliseconds(0))) << "the about box closed";
    EXPECT_TRUE(program_->PressUntilGone(about, "Return", kWindowTimeout));
}

TEST_F(DesktopTest, OnADesktopScaledTwiceTheCanvasIsPixelForPixelAndADragSelectsTheExactPixels) {
    environment_ = {{"QT_SCALE_FACTOR", "2"}};
    const Image original = Pattern(40, 30);
    WriteBmp24(Path("picture.bmp"), original);
    std::string main;
    ASSERT_NO_FATAL_FAILURE(StartAndCloseSplash(&main));
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(main, Path("picture.bmp")));
    int left = 0, top = 0;
    ASSERT_TRUE(WaitUntil([&] { return CanvasShows(original, &left, &top); }, kWindowTimeout))
        << "the image is not on the screen pixel for pixel";

    auto at = [&](int x, int y) { return std::to_string(left + x) + " " + std::to_string(top + y); };
    program_->X("xdotool mousemove " + at(5, 5) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " + at(10, 9) +
                " sleep 0.1 mousemove " + at(15, 12) + " sleep 0.1 mouseup 1");
    // The selection (5, 5) to (15, 12): its edges on those image columns and rows, corners aside.
    auto selected = [&] {
        Screenshot shot = program_->Shoot();
        return shot.width != 0 && IsOutlined(shot, left + 5, top + 5, left + 15, top + 12) &&
               shot.At(left + 16, top + 8) == original.At(16, 8) && shot.At(left + 4, top + 8) == original.At(4, 8);
    };
    EXPECT_TRUE(WaitUntil(selected, kWindowTimeout))
        << "the outline is not on the pixels the pointer pressed and released";
}

// The mean of each channel of the n x n block at (x, y), rounded to nearest, as a shrunk view shows it.
Rgb BlockMean(const Image& image, int n, int x, int y) {
    int sums[3] = {};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            Rgb p = image.At(x + i, y + j);
            sums[0] += p.r;
            sums[1] += p.g;
            sums[2] += p.b;
        }
    auto mean = [n](int sum) { return static_cast<std::uint8_t>((sum + n * n / 2) / (n * n)); };
    return Rgb{mean(sums[0]), mean(sums[1]), mean(sums[2])};
}

TEST_F(DesktopTest, ALargeImageScrolledToItsFarCornerShowsItsLastPixelThereAndADragSelectsThePixelsUnderThePointer) {
    const Image original = Pattern(4000, 3000);
    WriteBmp24(Path("large.bmp"), original);
    std::string main;
    ASSERT_NO_FATAL_FAILURE(StartAndCloseSplash(&main));
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(main, Path("large.bmp")));
    // The window's scroll bars are 17 pixels thick and the status bar 20 pixels high.
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(program_->Origin(main, &x, &y) && program_->Size(main, &width, &height)) << Ending();
    const int right = x + width - 17 - 1, bottom = y + height - 17 - 20 - 1;
    ASSERT_TRUE(x >= 0 && y >= 0 && right - 300 >= x && bottom - 300 >= y && x + width <= XServer::kWidth &&
                y + height <= XServer::kHeight)
        << "the main window is not a whole window on the screen: " << width << " x " << height << " at " << x
        << ", " << y;
    const struct {
        const char* keys;
        int divisor;  // 1: each image pixel shown as multiplier x multiplier window pixels
        int multiplier;
    } levels[] = {{"End", 1, 1}, {"ctrl+plus End", 1, 2}, {"ctrl+minus ctrl+minus End", 2, 1}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level.keys);
        ASSERT_TRUE(program_->Keys(main, level.keys)) << "the main window did not take the keyboard";
        // The last 24 x 24 window pixels of the canvas show the image's last pixels.
        auto shown = [&] {
            Screenshot shot = program_->Shoot();
            if (shot.width == 0) return false;
            for (int j = 0; j < 24; ++j)
                for (int i = 0; i < 24; ++i) {
                    int n = level.divisor, m = level.multiplier;
                    int ix = (4000 / n * m - 1 - i) / m * n, iy = (3000 / n * m - 1 - j) / m * n;
                    if (!(shot.At(right - i, bottom - j) == BlockMean(original, n, ix, iy))) return false;
                }
            last_ = shot;
            return true;
        };
        EXPECT_TRUE(WaitUntil(shown, kWindowTimeout)) << "the last pixel is not at the canvas's far corner";
    }

    // Scrolled to the far corner at 50 %: window pixel (right - i, bottom - j) shows the block
    // whose top-left pixel is (3998 - 2i, 2998 - 2j).
    auto at = [&](int i, int j) { return std::to_string(right - i) + " " + std::to_string(bottom - j); };
    program_->X("xdotool mousemove " + at(100, 80) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " + at(70, 50) +
                " sleep 0.1 mousemove " + at(40, 30) + " sleep 0.1 mouseup 1");
    auto selected = [&] {
        Screenshot shot = program_->Shoot();
        return shot.width != 0 && IsOutlined(shot, right - 100, bottom - 80, right - 40, bottom - 30) &&
               shot.At(right - 101, bottom - 50) == BlockMean(original, 2, 3998 - 202, 2998 - 100);
    };
    EXPECT_TRUE(WaitUntil(selected, kWindowTimeout))
        << "the outline is not on the pixels the pointer pressed and released";
    // Scrolled up by a notch of the wheel (96 window pixels), then down by the vertical bar's arrow (32).
    const std::string canvas = std::to_string(right - 300) + " " + std::to_string(bottom - 300);
    const std::string arrow = std::to_string(right + 9) + " " + std::to_string(bottom + 20 - 9);
    const struct {
        std::string pointer;
        int up;  // window rows the view is above its far end
    } scrolls[] = {{"mousemove " + canvas + " click 4", 96}, {"mousemove " + arrow + " click 1", 64}};
    for (const auto& scroll : scrolls) {
        SCOPED_TRACE(scroll.pointer);
        program_->X("xdotool " + scroll.pointer);
        auto moved = [&] {
            Screenshot shot = program_->Shoot();
            return shot.width != 0 && shot.At(right - 200, bottom - 200) ==
                                          BlockMean(original, 2, 3998 - 400, 2998 - 2 * (200 + scroll.up));
        };
        EXPECT_TRUE(WaitUntil(moved, kWindowTimeout));
    }
    program_->X("import -window root " + Quoted(Path("scrolled.png")));
    if (const char* pictures = std::getenv("LUMATROVE_PICTURES"))
        std::filesystem::copy_file(Path("scrolled.png"), std::string(pictures) + "/desktop-scrolled.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

// Keys go to whatever has the keyboard, as a user types without clicking first.
TEST_F(DesktopTest, AfterTheSplashAndAfterABoxTheMainWindowHasTheKeyboardAgain) {
    desktop::Run(x_->Display(), "xdotool mousemove " + std::to_string(XServer::kWidth - 2) + " " +
                                    std::to_string(XServer::kHeight - 2));
    std::string main;
    ASSERT_NO_FATAL_FAILURE(StartAndCloseSplash(&main));
    // The keyboard moves as the program gets to it: each key waits until the server gives it to
    // the window it is meant for, as a user waits to see it active.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(WaitUntil([&] { return program_->Focused() == main; }, kWindowTimeout))
            << "the main window did not get the keyboard back; it went to " << program_->Focused();
        program_->Press("F3");
        std::string notice = program_->NewWindow({main}, kWindowTimeout);
        ASSERT_FALSE(notice.empty()) << "F3 did not reach the main window; " << Ending();
        EXPECT_EQ(program_->NameOf(notice), "ERROR");
        ASSERT_TRUE(WaitUntil([&] { return program_->Focused() == notice; }, kWindowTimeout))
            << "the box did not get the keyboard; it went to " << program_->Focused();
        program_->Press("Return");
        ASSERT_TRUE(program_->Gone(notice, kWindowTimeout)) << "Enter did not reach the box";
    }
}

TEST_F(DesktopTest, APngAnotherProgramCopiedIsPastedWithCtrlV) {
    const Image original = Pattern(30, 20);
    WriteBmp24(Path("copied.bmp"), original);
    std::string main;
    ASSERT_NO_FATAL_FAILURE(StartAndCloseSplash(&main));
    program_->X("convert " + Quoted(Path("copied.bmp")) + " " + Quoted(Path("copied.png")));
    program_->X("xclip -selection clipboard -t image/png -i " + Quoted(Path("copied.png")) + " >/dev/null 2>&1");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return program_->X("xclip -selection clipboard -t TARGETS -o 2>/dev/null").find("image/png") !=
                   std::string::npos;
        },
        kWindowTimeout))
        << "the other program's PNG is not on the clipboard";
    program_->Keys(main, "ctrl+v");
    int left = 0, top = 0;
    EXPECT_TRUE(WaitUntil([&] { return CanvasShows(original, &left, &top); }, kWindowTimeout))
        << "the pasted image is not on the screen";
    EXPECT_TRUE(WaitUntil([&] { return program_->NameOf(main) == "Lumatrove"; }, kWindowTimeout));
}

TEST_F(DesktopTest, CopyingWithoutAnImageEmptiesTheSystemClipboard) {
    std::string main;
    ASSERT_NO_FATAL_FAILURE(StartAndCloseSplash(&main));
    std::ofstream(Path("other.txt")) << "other";
    program_->X("xclip -selection clipboard -i " + Quoted(Path("other.txt")) + " >/dev/null 2>&1");
    ASSERT_TRUE(
        WaitUntil([&] { return program_->X("xclip -selection clipboard -o 2>/dev/null") == "other"; }, kWindowTimeout));
    program_->Keys(main, "ctrl+c");
    EXPECT_TRUE(
        WaitUntil([&] { return program_->X("xclip -selection clipboard -o 2>/dev/null").empty(); }, kWindowTimeout))
        << "what another program copied is still on the clipboard";
}

TEST_F(DesktopTest, AFileNamedOnTheCommandLineOpensAfterTheSplashUnderItsFullPath) {
    const Image original = Pattern(20, 10);
    WriteBmp24(Path("named.bmp"), original);
    std::string main;
    ASSERT_NO_FATAL_FAILURE(StartAndCloseSplash(&main, {"named.bmp"}));
    EXPECT_TRUE(WaitUntil([&] { return program_->NameOf(main) == Path("named.bmp"); }, kWindowTimeout))
        << "the relative name opens as the file in the working folder";
    int left = 0, top = 0;
    EXPECT_TRUE(WaitUntil([&] { return CanvasShows(original, &left, &top); }, kWindowTimeout));
}

TEST_F(DesktopTest, TheInstalledProgramRunsInItsDataFolderAndOpensAFileNamedFromAnother) {
    const std::string prefix = Path("prefix");
    int status = -1;
    desktop::Run("",
                 Quoted(LUMATROVE_CMAKE) + " --install " + Quoted(LUMATROVE_BUILD_DIR) + " --prefix " + Quoted(prefix) +
                     " >/dev/null",
                 &status);
    ASSERT_EQ(status, 0) << "make install's step failed";
    for (const char* file : {"bin/lumatrove", "share/lumatrove/wait.ani"})
        EXPECT_TRUE(std::filesystem::exists(prefix + "/" + file)) << file;
    // Every size of the icon theme, each drawn at its size: a PNG that says so in its header.
    std::set<std::string> pictures;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(side);
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        std::vector<std::uint8_t> png = ReadFile(prefix + "/share/icons/hicolor/" + size + "/apps/lumatrove.png");
        ASSERT_GE(png.size(), 24u);
        auto u32 = [&](std::size_t at) {
            return static_cast<int>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
        };
        EXPECT_EQ(u32(16), side);
        EXPECT_EQ(u32(20), side);
        pictures.insert(std::string(png.begin(), png.end()));
    }
    EXPECT_EQ(pictures.size(), 8u);
    std::vector<std::uint8_t> svg = ReadFile(prefix + "/share/icons/hicolor/scalable/apps/lumatrove.svg");
    EXPECT_NE(std::string(svg.begin(), svg.end()).find("<svg "), std::string::npos) << "a scalable icon";
    std::vector<std::uint8_t> entry = ReadFile(prefix + "/share/applications/lumatrove.desktop");
    std::string text(entry.begin(), entry.end());
    EXPECT_NE(text.find("\nMimeType=image/bmp;"), std::string::npos);
    for (const char* type : {"image/png;", "image/jpeg;", "image/webp;", "image/tiff;", "image/gif;", "image/heic;", "image/avif;"})
        EXPECT_NE(text.find(type), std::string::npos) << type;
    EXPECT_NE(text.find("\nExec=lumatrove %f"), std::string::npos);

    const Image original = Pattern(12, 8);
    WriteBmp24(Path("named.bmp"), original);
    std::string main;
    ASSERT_NO_FATAL_FAILURE(StartAndCloseSplash(&main, {"named.bmp"}, prefix + "/bin/lumatrove"));
    EXPECT_TRUE(WaitUntil([&] { return program_->NameOf(main) == Path("named.bmp"); }, kWindowTimeout));
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(program_->Pid()) + "/cwd"),
              std::filesystem::canonical(prefix + "/share/lumatrove"))
        << "the program runs where wait.ani is";
}

// The pointer as the X server shows it: its shape, and each cursor it shows in turn, however briefly.
class Pointer {
public:
    explicit Pointer(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
        int error = 0;
        if (display_ && XFixesQueryExtension(display_, &eventBase_, &error))
            XFixesSelectCursorInput(display_, DefaultRootWindow(display_), XFixesDisplayCursorNotifyMask);
    }
    ~Pointer() {
        if (display_) XCloseDisplay(display_);
    }
    bool Open() const { return display_ != nullptr && eventBase_ >= 0; }
    std::vector<unsigned long> Shape(unsigned long* serial = nullptr) {
        XFixesCursorImage* image = XFixesGetCursorImage(display_);
        if (!image) return {};
        std::vector<unsigned long> shape(image->pixels, image->pixels + image->width * image->height);
        shape.push_back(image->width);
        shape.push_back(image->height);
        if (serial) *serial = image->cursor_serial;
        XFree(image);
        return shape;
    }
    void ForgetChanges() {
        XSync(display_, False);
        for (XEvent event; XPending(display_);) XNextEvent(display_, &event);
    }
    // The serial of the next cursor the server shows, 0 if it shows none in time.
    unsigned long NextCursor(std::chrono::milliseconds timeout) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            for (XEvent event; XPending(display_);) {
                XNextEvent(display_, &event);
                if (event.type == eventBase_ + XFixesCursorNotify)
                    return reinterpret_cast<XFixesCursorNotifyEvent*>(&event)->cursor_serial;
            }
            std::this_thread::sleep_for(1ms);
        }
        return 0;
    }

private:
    Display* display_;
    int eventBase_ = -1;
};

TEST_F(DesktopTest, TheBusyCursorShowsWhileALongOperationRunsAndTheCrosshairAfterIt) {
    ASSERT_TRUE(std::filesystem::exists(Path("wait.ani"))) << "the build makes the busy cursor " LUMATROVE_WAIT_ANI;
    WriteBmp24(Path("large.bmp"), Pattern(4000, 3000));
    std::string main;
    ASSERT_NO_FATAL_FAILURE(StartAndCloseSplash(&main));
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(main, Path("large.bmp")));
    program_.reset();
    // Reopened from the recent list, the image is held in its file's 24 bits, where a blur
    // takes long enough for the busy cursor's frames to move on.
    ASSERT_NO_FATAL_FAILURE(StartAndCloseSplash(&main));
    std::string fileMenu;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(main, "alt+f", &fileMenu));
    for (const char* key : {"Down", "Down", "Right", "Return"}) program_->Press(key);
    ASSERT_TRUE(WaitUntil([&] { return program_->NameOf(main) == Path("large.bmp"); }, kWindowTimeout))
        << "the first entry of the recent list did not open the image";
    Pointer pointer(x_->Display());
    ASSERT_TRUE(pointer.Open());
    int x = 0, y = 0;
    ASSERT_TRUE(program_->Origin(main, &x, &y)) << Ending();
    // Over the menu bar the pointer is the arrow, over the canvas the crosshair.
    program_->X("xdotool mousemove " + std::to_string(x + 600) + " " + std::to_string(y + 5));
    std::vector<unsigned long> arrow;
    unsigned long arrowSerial = 0, crosshairSerial = 0;
    ASSERT_TRUE(WaitUntil([&] { return !(arrow = pointer.Shape(&arrowSerial)).empty(); }, kWindowTimeout));
    program_->X("xdotool mousemove " + std::to_string(x + 300) + " " + std::to_string(y + 300));
    std::vector<unsigned long> crosshair;
    ASSERT_TRUE(WaitUntil(
        [&] { return !(crosshair = pointer.Shape(&crosshairSerial)).empty() && crosshair != arrow; }, kWindowTimeout))
        << "the pointer over the canvas is not the crosshair";

    // Blur, from the filter menu: the zoom menu opens with its mnemonic, the one to its left is
    // the filter menu, open at its first item, blur. The pointer stays over the canvas.
    Screenshot unblurred = program_->Shoot();
    ASSERT_NE(unblurred.width, 0);
    std::string zoomMenu;
    ASSERT_NO_FATAL_FAILURE(OpenMenu(main, "alt+z", &zoomMenu));
    program_->Press("Left");
    std::string filterMenu = program_->NewWindow({main, zoomMenu}, kWindowTimeout);
    ASSERT_FALSE(filterMenu.empty()) << "Left opened no menu";
    pointer.ForgetChanges();
    program_->Press("Return");
    // The cursors the server shows are followed as it reports them, so none is missed however
    // briefly it shows; each picture the busy cursor shows is kept.
    bool busyShown = false;
    std::vector<std::vector<unsigned long>> busy;
    for (unsigned long shown; (shown = pointer.NextCursor(kWindowTimeout)) != 0;) {
        bool known = shown == crosshairSerial || shown == arrowSerial;
        if (busyShown && known) break;
        if (known) continue;
        busyShown = true;
        unsigned long serial = 0;
        std::vector<unsigned long> now = pointer.Shape(&serial);
        if (serial == shown && std::find(busy.begin(), busy.end(), now) == busy.end()) busy.push_back(now);
    }
    // Where the pattern wraps round, a blur changes it: a block of the canvas holds many such edges.
    auto blurred = [&] {
        Screenshot shot = program_->Shoot();
        for (int j = 100; j < 600 && shot.width != 0; ++j)
            for (int i = 100; i < 700; ++i)
                if (!(shot.At(x + i, y + j) == unblurred.At(x + i, y + j))) return true;
        return false;
    };
    EXPECT_TRUE(WaitUntil(blurred, kWindowTimeout)) << "Enter on the filter menu did not blur the image";
    EXPECT_TRUE(busyShown) << "the server showed no other pointer while the blur ran";
    int step = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            program_->X("xdotool mousemove " + std::to_string(x + 300 + ++step % 2) + " " + std::to_string(y + 300));
            return pointer.Shape() == crosshair;
        },
        kWindowTimeout))
        << "the crosshair did not come back over the canvas after the blur";
    EXPECT_GE(busy.size(), 2u) << "the busy cursor of wait.ani did not move on to its next frame";
}

}  // namespace
