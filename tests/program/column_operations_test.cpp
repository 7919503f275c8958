// Every operation that works on whole columns, against a plain per-pixel loop written here with
// GetPixel and SetPixel: random images, Selections that reach past the border, and surfaces below
// 32 bpp, where the operations must fall back to single pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/shell.h"
#include "imaging/adjustments.h"
#include "imaging/color_rules.h"
#include "imaging/pixel_surfaces.h"
#include "program/commands.h"
#include "resources/resource_ids.h"
#include "tests/support/program.h"

using namespace win32;

using namespace support;

namespace {

// Nine 24-bpp pixels take 27 bytes, so the rows carry padding and a stride worked out as width
// times three would be wrong.
constexpr int kWidth = 9;
constexpr int kHeight = 7;

// The same seed gives the same image, so a failure can be repeated. The mask keeps the top byte
// clear, which means no generated pixel can be mistaken for CLR_INVALID.
TestImage RandomImage(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    TestImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i) image.pixels.push_back(random() & 0xFFFFFF);
    return image;
}

struct Rect {
    const char* name;
    int startX, startY, endX, endY;
};
// Both ends are inclusive in the reference loop, so "whole image" already reaches one column and
// one row past the last pixel, while "touching the border" stops on it.
const Rect kSelections[] = {
    {"partial", 2, 1, 6, 5},
    {"reversed", 6, 5, 2, 1},
    {"touching the border", 0, 0, kWidth - 1, kHeight - 1},
    {"one column", 3, 0, 3, kHeight - 1},
    {"whole image", 0, 0, kWidth, kHeight},
    {"beyond every side", -2, -3, kWidth + 2, kHeight + 1},
};

// The reference loop's surfaces: its copy of WorkSurface, which it writes, an untouched copy of the
// image as the command found it, and SourceSurface as the command left it (the layer picture).
struct Reference {
    HDC work;
    HDC before;
    HDC source;
};
// What the per-pixel loop writes at (x, y) of the reference copy of WorkSurface.
using PixelRule = std::function<COLORREF(const Reference& r, int x, int y)>;

// One row describes everything a command is expected to do besides its pixels.
// ExpectSameAsPerPixelLoop checks each flag in both directions: an effect that is marked false
// must not occur.
struct Operation {
    const char* name;
    WORD command;
    PixelRule rule;
    const char* progressFormat;  // null: no progress texts
    bool waitText;
    bool longOperation;  // stops and restarts RefreshTimer
    bool busyCursor;
    bool repaint;
    bool setsModified;
};

// The cast turns CLR_INVALID into -1, the form in which the colour rules take a read outside the
// bitmap.
std::int32_t Read(HDC dc, int x, int y) { return static_cast<std::int32_t>(GetPixel(dc, x, y)); }

// Reading from the copy that is being written is fine here, because the loop visits each pixel
// once and the rule looks at no other pixel.
PixelRule Point(std::int32_t (*rule)(std::int32_t)) {
    return [rule](const Reference& r, int x, int y) { return static_cast<COLORREF>(rule(Read(r.work, x, y))); };
}

// The weights are captured by reference, so the array must outlive the returned rule; the tables
// below have static storage. The first index of the table is the row, dy.
PixelRule Kernel(const std::int32_t (&w)[3][3], std::int32_t divisor) {
    return [&w, divisor](const Reference& ref, int x, int y) {
        std::int32_t r = 0, g = 0, b = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                // Neighbours come from the untouched copy; read from the work copy, those to the
                // left and above would already be filtered. At the corner (0, 0) five of the nine
                // reads fall outside and each takes 1 from red: with the four inside at 100, a
                // blur gives (400 - 5) / 9 = 43 for red and 400 / 9 = 44 for the other channels.
                std::int32_t n = Read(ref.before, x + dx, y + dy);
                r += w[dy + 1][dx + 1] * RedOf(n);
                g += w[dy + 1][dx + 1] * GreenOf(n);
                b += w[dy + 1][dx + 1] * BlueOf(n);
            }
        return static_cast<COLORREF>(
            PackColor(ClampChannel(r / divisor), ClampChannel(g / divisor), ClampChannel(b / divisor)));
    };
}

// Divided by the divisor used in the filter test (9 for this table, 1 for the others), the weights
// of each table add up to 1, so an evenly coloured area away from the border keeps its colour.
constexpr std::int32_t kOnes[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
constexpr std::int32_t kSharpen[3][3] = {{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}};
constexpr std::int32_t kEdge[3][3] = {{0, 1, 0}, {1, -3, 1}, {0, 1, 0}};
constexpr std::int32_t kEngrave[3][3] = {{2, 1, 0}, {1, 1, -1}, {0, -1, -2}};

class ColumnOperationsTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // A bare RIFF header: the length 4 covers just the form type ACON, with no frames after
        // it. It is written before the window starts.
        WriteFileBytes(PathInTemp("wait.ani"), {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'C', 'O', 'N'});
        App.SplashShown = 1;
        window_ = StartWindow();
        WriteBmp24(PathInTemp("image.bmp"), RandomImage(kWidth, kHeight, 1));
        OpenThroughDialog(window_, PathInTemp("image.bmp"));
        // Narrower and taller than the image, so the blend reads past the layer on two sides.
        WriteBmp24(PathInTemp("layer.bmp"), RandomImage(kWidth - 3, kHeight + 2, 2));
    }

    // Both surfaces get fresh random pixels in bitmaps of the depth.
    void FreshSurfaces(int depth, unsigned seed) {
        TestImage image = RandomImage(kWidth, kHeight, seed);
        HBITMAP work = Filled(depth, image);
        // SelectObject hands back the bitmap it displaces, which can be deleted only once it is
        // out of the DC. App.ImageBitmap must follow at once, since LikeImage takes the depth from
        // it.
        DeleteObject(SelectObject(App.WorkSurface, work));
        App.ImageBitmap = work;
        // The next seed gives the two surfaces different pixels, so an operation that read the
        // wrong one would not pass by chance.
        ReplaceSourceBitmap(Filled(depth, RandomImage(kWidth, kHeight, seed + 1)));
        App.Modified = 0;
    }
    // Goes through SetPixel so that GDI converts each colour to the depth, rounding at 16 bpp. The
    // bitmap is deselected before it is returned, because it can be selected into only one DC at a
    // time; the caller owns it.
    static HBITMAP Filled(int depth, const TestImage& image) {
        HBITMAP bitmap = CreateBitmap(image.width, image.height, 1, static_cast<UINT>(depth), nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) SetPixel(dc, x, y, image.At(x, y));
        SelectObject(dc, previous);
        DeleteDC(dc);
        return bitmap;
    }
    // A copy of WorkSurface in a bitmap of the same depth, so the reference stores what it stores.
    struct Copy {
        // Members are initialised in the order they are declared, so dc has to stay first: the
        // initialiser of previous already selects into it. The struct takes over the bitmap it is
        // given and deletes it after selecting the old one back.
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap;
        HGDIOBJ previous;
        explicit Copy(HBITMAP b) : bitmap(b), previous(SelectObject(dc, b)) {
            BitBlt(dc, 0, 0, kWidth, kHeight, App.WorkSurface, 0, 0, SRCCOPY);
        }
        ~Copy() {
            SelectObject(dc, previous);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
    };
    static HBITMAP LikeImage() {
        BITMAP record{};
        GetObjectA(App.ImageBitmap, sizeof record, &record);
        return CreateBitmap(kWidth, kHeight, 1, record.bmBitsPixel, nullptr);
    }
    // Includes a ring of one pixel around the image, 11 by 9 reads in all. The ring reads as
    // CLR_INVALID as long as the bitmap has the expected size, so a surface that grew would differ
    // from the reference.
    static std::vector<COLORREF> PixelsOf(HDC dc) {
        std::vector<COLORREF> pixels;
        for (int x = -1; x <= kWidth; ++x)
            for (int y = -1; y <= kHeight; ++y) pixels.push_back(GetPixel(dc, x, y));
        return pixels;
    }

    // The command, then the plain loop over the region it visited on a copy of the image as it was.
    void ExpectSameAsPerPixelLoop(const Operation& op, const std::function<void()>& run, bool wholeImage = false) {
        // Both copies must be taken before the command runs: one is written by the loop, the other
        // keeps the original neighbours for the kernels.
        Copy copy(LikeImage()), before(LikeImage());
        HDC reference = copy.dc;
        INT modifiedBefore = App.Modified;
        // Drops what the setup recorded, so the texts, timers, cursors and repaints compared below
        // belong to this run alone.
        backend().ClearRecords();
        run();
        // The bounds are read after the run, so the loop covers the Selection as the command left
        // it. With wholeImage the Selection is ignored and the loop goes from 0 up to and
        // including kWidth and kHeight.
        int sx = wholeImage ? 0 : App.StartX, sy = wholeImage ? 0 : App.StartY;
        int ex = wholeImage ? kWidth : App.EndX, ey = wholeImage ? kHeight : App.EndY;
        std::vector<std::string> texts;
        if (op.waitText) texts.push_back("Please wait...");
        for (int x = sx; x <= ex; ++x) {
            for (int y = sy; y <= ey; ++y)
                SetPixel(reference, x, y, op.rule({reference, before.dc, App.SourceSurface}, x, y));
            if (!op.progressFormat) continue;
            char text[64];
            // One text per column, including columns outside the image, where SetPixel changes
            // nothing. Columns 2 to 6 give 0, 25, 50, 75 and 100; a single column would divide by
            // zero and reports 100 instead.
            wsprintfA(text, op.progressFormat, ex == sx ? 100 : (x - sx) * 100 / (ex - sx));
            texts.push_back(text);
        }
        EXPECT_EQ(PixelsOf(App.WorkSurface), PixelsOf(reference));
        EXPECT_EQ(StatusTexts(), texts);
        std::vector<UINT> timers;
        for (const TimerRecord& t : backend().Timers()) timers.push_back(t.interval);
        // The whole list is compared, so a long operation must make exactly these two timer
        // records in this order, and any other operation none.
        EXPECT_EQ(timers, (op.longOperation ? std::vector<UINT>{0, 100} : std::vector<UINT>{}));
        // The dialogs of the adjustments set cursors and repaint windows of their own.
        const auto& cursors = backend().Cursors();
        EXPECT_EQ(std::count(cursors.begin(), cursors.end(), App.BusyCursor), op.busyCursor ? 1 : 0);
        int repaints = 0;
        // Counts only erasing repaints of the main window; a second one fails the test just as a
        // missing one does.
        for (const RepaintRecord& r : backend().Repaints()) repaints += r.hwnd == window_ && r.erase;
        EXPECT_EQ(repaints, op.repaint ? 1 : 0);
        EXPECT_EQ(App.Modified, op.setsModified ? 1 : modifiedBefore);
    }

    // Every Selection of the table on each depth: 24 bpp holds the same colours as 32 but has no
    // columns to hand out, 16 bpp rounds every write.
    void ForEachCase(const std::function<void(const Rect&)>& body, std::vector<int> depths = {32, 24, 16}) {
        // Three depths and six Selections make 18 cases by default. Each starts from fresh
        // surfaces, as the case before has changed the image.
        for (int depth : depths) {
            for (const Rect& s : kSelections) {
                SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(depth) + " bpp");
                // The sum can be negative, as with -62 + 8 + 32 = -22 for "beyond every side" at
                // 32 bpp; the cast wraps it to a valid seed that is the same on every run.
                FreshSurfaces(depth, static_cast<unsigned>(s.startX * 31 + s.endY + depth));
                App.StartX = s.startX;
                App.StartY = s.startY;
                App.EndX = s.endX;
                App.EndY = s.endY;
                body(s);
            }
        }
    }

    HWND window_ = nullptr;
};

TEST_F(ColumnOperationsTest, PointOperationsMatchThePerPixelLoop) {
    // Inversion is the one command here that reports progress and stops the timer; the others only
    // repaint and mark the image as modified.
    const Operation ops[] = {
        {"inversion", ID_IMAGE_INVERT, Point(InvertRule), "色の反転... %d%%", false, true, false, true, true},
        {"greyscale", ID_IMAGE_GRAYSCALE, Point(GrayscaleRule), nullptr, false, false, false, true, true},
        {"sepia", ID_IMAGE_SEPIA, Point(SepiaRule), nullptr, false, false, false, true, true},
        {"extract red", ID_EXTRACT_RED, Point(ExtractRedRule), nullptr, false, false, false, true, true},
        {"extract green", ID_EXTRACT_GREEN, Point(ExtractGreenRule), nullptr, false, false, false, true, true},
        {"extract blue", ID_EXTRACT_BLUE, Point(ExtractBlueRule), nullptr, false, false, false, true, true},
    };
    for (const Operation& op : ops) {
        SCOPED_TRACE(op.name);
        ForEachCase([&](const Rect&) { ExpectSameAsPerPixelLoop(op, [&] { DispatchCommand(window_, op.command); }); });
    }
}

TEST_F(ColumnOperationsTest, TheMagicFilterMatchesThePerPixelLoopWithTheOffsetItDrew) {
    ForEachCase([&](const Rect& s) {
        // The offset is the command's own draw, read back from a black pixel; a 16-bpp surface would
        // round it.
        std::int32_t offset = 0;
        // The rule holds offset by reference because its value is known only after the command has
        // run. The reference loop calls the rule after that, so it sees the drawn value and not
        // the initial 0.
        const Operation op{"magic", ID_FILTER_MAGIC,
                           [&offset](const Reference& r, int x, int y) {
                               return static_cast<COLORREF>(MagicRule(Read(r.work, x, y), offset));
                           },
                           nullptr, false, false, false, true, true};
        // Clamping keeps the probe inside the bitmap: a start of (-2, -3) becomes (0, 0), which
        // that Selection still covers.
        int x = std::clamp(s.startX, 0, kWidth - 1), y = std::clamp(s.startY, 0, kHeight - 1);
        // Has to happen before the reference copies are taken, so that both sides start from the
        // same black pixel. Black is 0, so the filtered pixel is the offset itself: a draw of 41
        // reads back as 41.
        SetPixel(App.WorkSurface, x, y, 0);
        ExpectSameAsPerPixelLoop(op, [&] {
            DispatchCommand(window_, ID_FILTER_MAGIC);
            offset = Read(App.WorkSurface, x, y);
        });
    }, {32, 24});
}

// Offsets at both ends of the sliders and across the clamps, one channel up while another goes down.
TEST_F(ColumnOperationsTest, BrightnessAndColourBalanceMatchThePerPixelLoop) {
    // Brightness adds r to all three channels, while balance uses g, b and r for red, green and
    // blue. For {70, 120, -40} that is 70 everywhere, then 120, -40 and 70.
    struct Offsets {
        int r, g, b;
    };
    for (const Offsets o : {Offsets{70, 120, -40}, Offsets{-255, 255, 1}, Offsets{255, -1, -255}, Offsets{-1, 0, 0}}) {
        SCOPED_TRACE("brightness " + std::to_string(o.r) + ", balance " + std::to_string(o.g) + ":" +
                     std::to_string(o.b) + ":" + std::to_string(o.r));
        const Operation brightness{"brightness", ID_IMAGE_BRIGHTNESS,
                                   [o](const Reference& r, int x, int y) {
                                       return static_cast<COLORREF>(OffsetRule(Read(r.work, x, y), o.r, o.r, o.r));
                                   },
                                   "明るさの調整中... %d%%", true, true, true, true, true};
        const Operation balance{"colour balance", ID_IMAGE_COLORBALANCE,
                                [o](const Reference& r, int x, int y) {
                                    return static_cast<COLORREF>(OffsetRule(Read(r.work, x, y), o.g, o.b, o.r));
                                },
                                "カラーバランス... %d%%", true, true, true, true, true};
        ForEachCase([&](const Rect&) {
            ExpectSameAsPerPixelLoop(brightness, [&] {
                // The handler is registered before the command is sent, since the dialog opens
                // while the command runs. The slider position is the signed offset itself, with no
                // shift.
                backend().OnDialog(IDD_BRIGHTNESS, [&](HWND d) {
                    SendDlgItemMessageA(d, IDC_BRIGHTNESS_SLIDER, TBM_SETPOS, TRUE, o.r);
                    backend().Click(d, IDOK);
                });
                DispatchCommand(window_, ID_IMAGE_BRIGHTNESS);
            });
            // Brightness is expected to work on the Selection, which the flag confirms. It must be
            // 1 again after the next case's brightness run, although the balance run here starts
            // from 0. A failed ASSERT leaves only this lambda, so the remaining cases still run.
            ASSERT_EQ(App.ApplyToSelection, 1);
            App.ApplyToSelection = 0;  // the whole image, one column and one row beyond it
            // Brightness has just set this to 1; without the reset, the check that balance marks
            // the image as modified would prove nothing.
            App.Modified = 0;
            // Balance works on the pixels brightness left behind; the helper takes new copies at
            // its start, so the two runs are compared separately.
            ExpectSameAsPerPixelLoop(
                balance,
                [&] {
                    backend().OnDialog(IDD_COLORBALANCE, [&](HWND d) {
                        SendDlgItemMessageA(d, IDC_RED_SLIDER, TBM_SETPOS, TRUE, o.g);
                        SendDlgItemMessageA(d, IDC_GREEN_SLIDER, TBM_SETPOS, TRUE, o.b);
                        SendDlgItemMessageA(d, IDC_BLUE_SLIDER, TBM_SETPOS, TRUE, o.r);
                        backend().Click(d, IDOK);
                    });
                    DispatchCommand(window_, ID_IMAGE_COLORBALANCE);
                },
                true);
        });
    }
}

TEST_F(ColumnOperationsTest, FiltersMatchThePerPixelLoop) {
    const struct {
        const char* name;
        WORD command;
        PixelRule rule;
        const char* format;
    } filters[] = {
        {"blur", ID_FILTER_BLUR, Kernel(kOnes, 9), "ぼかし... %d%%"},
        {"sharpen", ID_FILTER_SHARPEN, Kernel(kSharpen, 1), "シャープ... %d%%"},
        {"edge emphasis", ID_FILTER_EDGE, Kernel(kEdge, 1), "エッジ浮かし... %d%%"},
        {"engrave", ID_FILTER_ENGRAVE, Kernel(kEngrave, 1), "彫り... %d%%"},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f.name);
        // The four filters share their flags: the wait text comes first, the timer stops and
        // restarts, the busy cursor is set once and the image is marked as modified, but no
        // erasing repaint of the main window is expected.
        const Operation op{f.name, f.command, f.rule, f.format, true, true, true, false, true};
        ForEachCase([&](const Rect&) { ExpectSameAsPerPixelLoop(op, [&] { DispatchCommand(window_, op.command); }); });
    }
}

TEST_F(ColumnOperationsTest, TheLayerBlendMatchesThePerPixelLoop) {
    const Operation op{"layer", ID_IMAGE_LAYER,
                       [](const Reference& r, int x, int y) {
                           // The source is read after the command has loaded the layer into it.
                           // The layer is six pixels wide, so columns 6 to 8 read -1, which halves
                           // to 0 and leaves half the image: red 200 becomes 100.
                           return static_cast<COLORREF>(BlendRule(Read(r.source, x, y), Read(r.work, x, y)));
                       },
                       nullptr, false, false, false, false, true};
    ForEachCase([&](const Rect&) {
        ExpectSameAsPerPixelLoop(op, [&] {
            backend().AnswerFileDialog(PathInTemp("layer.bmp"));
            DispatchCommand(window_, ID_IMAGE_LAYER);
        });
    });
}

// Columns long enough for the loops that take many pixels at once, every offset of a slider's
// range once, against the rule pixel by pixel.
class TallColumnsTest : public QuietProgramTest {};

TEST_F(TallColumnsTest, EveryBrightnessAndBalanceOffsetGivesTheRulesPixelsOnLongColumns) {
    // 301 is odd, so a loop that takes 2, 4, 8 or 16 pixels at a time is left with a remainder at
    // the end of each column.
    const TestImage image = RandomImage(2, 301, 7);
    WriteBmp24(PathInTemp("tall.bmp"), image);
    HWND window = StartWindow();
    for (int offset = -255; offset <= 255; ++offset) {
        SCOPED_TRACE(offset);
        App.Modified = 0;  // nothing to ask about before opening it afresh
        // Every offset must start from the original pixels; without reopening the file the
        // adjustments would add up.
        OpenThroughDialog(window, PathInTemp("tall.bmp"));
        // Compared with 0 because the remainder of a negative odd number is -1 in C++. Odd offsets
        // test balance and even ones brightness.
        const bool balance = offset % 2 != 0;
        // Offset 7 gives 7, -7 and 3, so the channels move by different amounts and a mixed-up
        // pair of sliders would show.
        const int r = offset, g = balance ? -offset : offset, b = balance ? offset / 2 : offset;
        if (balance) {
            backend().OnDialog(IDD_COLORBALANCE, [&](HWND d) {
                SendDlgItemMessageA(d, IDC_RED_SLIDER, TBM_SETPOS, TRUE, r);
                SendDlgItemMessageA(d, IDC_GREEN_SLIDER, TBM_SETPOS, TRUE, g);
                SendDlgItemMessageA(d, IDC_BLUE_SLIDER, TBM_SETPOS, TRUE, b);
                backend().Click(d, IDOK);
            });
            DispatchCommand(window, ID_IMAGE_COLORBALANCE);
        } else {
            backend().OnDialog(IDD_BRIGHTNESS, [&](HWND d) {
                SendDlgItemMessageA(d, IDC_BRIGHTNESS_SLIDER, TBM_SETPOS, TRUE, offset);
                backend().Click(d, IDOK);
            });
            DispatchCommand(window, ID_IMAGE_BRIGHTNESS);
        }
        std::vector<COLORREF> expected;
        // Computed from the generated image and not from the screen, for all 602 pixels, so the
        // adjustment has to reach the whole image.
        for (COLORREF c : image.pixels) expected.push_back(static_cast<COLORREF>(OffsetRule(static_cast<std::int32_t>(c), r, g, b)));
        // ASSERT stops at the first offset that fails, which the trace names.
        ASSERT_EQ(ImageShown().pixels, expected);
    }
}

}  // namespace
