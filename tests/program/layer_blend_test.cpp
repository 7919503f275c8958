// The layer command: a second BMP file blended into the Selection at equal weight.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/shell.h"
#include "imaging/color_rules.h"
#include "program/commands.h"
#include "tests/support/program.h"

using namespace win32;

using namespace support;

namespace {

// Blends a layer file into the open image through the layer command and checks the pixels, App
// fields, boxes and dialogs that result. A test opens an image, may set the Selection in App, then
// calls Blend, which queues the file dialog's answer and dispatches the command. Selecting has to
// follow opening, which sets the Selection itself. After a successful blend ImageShown gives the
// blended image while App.SourceSurface holds the layer picture; a filter puts the image back
// there.
COLORREF Rgb(int r, int g, int b) { return static_cast<COLORREF>(PackColor(r, g, b)); }
COLORREF Grey(int v) { return Rgb(v, v, v); }

constexpr const char* kLoadFailure = "BMPファイル読みとりに失敗しました";

// The end is inclusive: 1, 1, 2, 2 covers four pixels. An end equal to the image's size, such as 4
// on a 4 x 4 image, lies one past the last pixel and still takes in the whole image.
struct Rect {
    INT startX, startY, endX, endY;
};

class LayerBlendTest : public ProgramTest {
protected:
    // The splash of the first paint belongs to the canvas, not to these tests.
    void SetUp() override {
        ProgramTest::SetUp();
        // Set before the window starts, so that its first paint finds the splash already shown.
        App.SplashShown = 1;
        window_ = StartWindow();
    }
    // Opens the image through the dialog, agreeing to drop the previous blend's changes.
    void Open(const TestImage& image) {
        WriteBmp24(PathInTemp("image.bmp"), image);
        // A blend sets Modified, so opening the next case's image brings up the question about
        // unsaved changes.
        if (App.Modified == 1) backend().AnswerMessageBox(IDYES);
        OpenThroughDialog(window_, PathInTemp("image.bmp"));
    }
    std::string WriteLayer(const TestImage& layer) {
        std::string path = PathInTemp("layer.bmp");
        WriteBmp24(path, layer);
        return path;
    }
    void Select(const Rect& r) {
        App.StartX = r.startX;
        App.StartY = r.startY;
        App.EndX = r.endX;
        App.EndY = r.endY;
    }
    void Blend(const std::string& path, DWORD filterIndex = 0) {
        backend().AnswerFileDialog(path, filterIndex);
        DispatchCommand(window_, ID_IMAGE_LAYER);
    }
    // What SourceSurface holds, with CLR_INVALID just beyond its right and bottom edge.
    void ExpectSourceHolds(const TestImage& picture) {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) EXPECT_EQ(GetPixel(App.SourceSurface, x, y), picture.At(x, y));
        // GetPixel gives CLR_INVALID outside a bitmap, so these two checks pin the surface's size
        // as well: a 5 x 5 picture must have nothing at (5, 0) and (0, 5).
        EXPECT_EQ(GetPixel(App.SourceSurface, picture.width, 0), CLR_INVALID);
        EXPECT_EQ(GetPixel(App.SourceSurface, 0, picture.height), CLR_INVALID);
    }
    HWND window_ = nullptr;
};

TEST_F(LayerBlendTest, EachPixelOfTheSelectionBecomesTheSumOfTheTwoHalves) {
    const TestImage odd = {3, 1, {Rgb(255, 254, 1), Rgb(0, 3, 128), Rgb(100, 101, 102)}};
    TestImage partly = SolidImage(3, 3, Grey(0));
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 2; ++x) partly.pixels[static_cast<std::size_t>(y) * 3 + x] = Grey(127);
    struct Case {
        const char* name;
        TestImage image;
        TestImage layer;
        std::optional<Rect> selection;  // none: as opening the image left it
        TestImage expected;
    };
    // Both sides are halved and rounded down before the sum, so 255 with itself gives 127 + 127 =
    // 254, and 1 gives 0. Under a white layer 200 becomes 100 + 127 = 227; where the layer has no
    // pixel nothing is added, and 200 becomes 100.
    const Case cases[] = {
        {"white over black gives 127", SolidImage(2, 2, Grey(0)), SolidImage(2, 2, Grey(255)), std::nullopt,
         SolidImage(2, 2, Grey(127))},
        {"beyond the layer picture the image is halved", SolidImage(3, 1, Rgb(200, 101, 3)), SolidImage(1, 1, Grey(255)),
         std::nullopt, {3, 1, {Rgb(227, 177, 128), Rgb(100, 50, 1), Rgb(100, 50, 1)}}},
        {"an image blended with itself loses one on odd channels", odd, odd, std::nullopt,
         {3, 1, {Rgb(254, 254, 0), Rgb(0, 2, 128), Rgb(100, 100, 102)}}},
        {"a larger layer picture changes only the Selection", SolidImage(3, 3, Grey(0)), SolidImage(5, 5, Grey(255)),
         Rect{1, 1, 2, 2}, partly},
        {"a reversed Selection changes nothing", SolidImage(2, 2, Grey(80)), SolidImage(2, 2, Grey(255)),
         Rect{2, 0, 0, 2}, SolidImage(2, 2, Grey(80))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.image);
        if (c.selection) Select(*c.selection);
        // Opening leaves records of its own, so they are cleared to show just what the blend does.
        backend().ClearRecords();
        Blend(WriteLayer(c.layer));
        EXPECT_EQ(ImageShown().pixels, c.expected.pixels);
        EXPECT_EQ(App.ImageWidth, c.image.width);
        EXPECT_EQ(App.ImageHeight, c.image.height);
        ExpectSourceHolds(c.layer);
        // Holds for the reversed Selection too, where no pixel changed.
        EXPECT_EQ(App.Modified, 1);
        // None of the long operations' steps: the next timer tick shows the result.
        EXPECT_TRUE(backend().Timers().empty());
        EXPECT_TRUE(StatusTexts().empty());
        EXPECT_TRUE(backend().Cursors().empty());
        EXPECT_TRUE(backend().Repaints().empty());
        EXPECT_TRUE(backend().MessageBoxes().empty());
    }
}

TEST_F(LayerBlendTest, AFilterAfterABlendReadsTheImageNotTheLayerPicture) {
    // Blending 90 with 90 gives 45 + 45, so the image stays even. If blur read the larger layer
    // picture instead, the image's edges would find grey neighbours there and would not darken.
    const TestImage image = SolidImage(4, 4, Grey(90));
    struct Case {
        const char* name;
        TestImage layer;
        Rect selection;  // where blending with the same grey leaves the image as it was
    };
    // The first Selection stops at 1, the last pixel of the 2 x 2 layer; past it the image would
    // be halved to 45.
    const Case cases[] = {
        {"a smaller layer picture", SolidImage(2, 2, Grey(90)), {0, 0, 1, 1}},
        {"a larger layer picture", SolidImage(6, 6, Grey(90)), {0, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(image);
        Select(c.selection);
        Blend(WriteLayer(c.layer));
        ASSERT_EQ(ImageShown().pixels, image.pixels);
        Select({0, 0, 4, 4});
        DispatchCommand(window_, ID_FILTER_BLUR);
        // Blur of an even grey, with every neighbour outside the image read as red -1.
        TestImage after = ImageShown();
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                int edges = (x == 0 || x == 3) + (y == 0 || y == 3);
                // The values are means of nine pixels, rounded down. A side pixel has three
                // neighbours outside: 540 / 9 = 60, and red is (540 - 3) / 9, so 59. A corner has
                // five outside: 360 / 9 = 40, and red is 355 / 9, so 39.
                COLORREF want = edges == 2 ? Rgb(39, 40, 40) : edges == 1 ? Rgb(59, 60, 60) : Grey(90);
                EXPECT_EQ(after.At(x, y), want) << "at (" << x << ", " << y << ")";
            }
        }
        ExpectSourceHolds(image);
    }
}

TEST_F(LayerBlendTest, CancellingTheDialogChangesNoPixelButMarksTheImageModified) {
    const TestImage image = {2, 1, {Rgb(1, 2, 3), Rgb(200, 100, 50)}};
    Open(image);
    backend().ClearRecords();
    backend().CancelFileDialog();
    DispatchCommand(window_, ID_IMAGE_LAYER);
    EXPECT_EQ(ImageShown().pixels, image.pixels);
    ExpectSourceHolds(image);
    // Set even though the dialog was cancelled, which is why the open command below asks its
    // question.
    EXPECT_EQ(App.Modified, 1);
    EXPECT_TRUE(backend().MessageBoxes().empty());
    backend().AnswerMessageBox(IDNO);
    DispatchCommand(window_, ID_FILE_OPEN);
    ASSERT_EQ(backend().MessageBoxes().size(), 1u);
    EXPECT_EQ(backend().MessageBoxes()[0].text, "画像は変更されています。\n保存をせずに画像を閉じますか？");
    EXPECT_EQ(backend().MessageBoxes()[0].caption, "Lumatrove");
    EXPECT_EQ(backend().FileDialogs().size(), 1u) << "No leaves the image and opens no dialog";
}

TEST_F(LayerBlendTest, ALayerFileThatCannotBeLoadedShowsTheFailureWithoutOwner) {
    const TestImage image = {2, 1, {Rgb(1, 2, 3), Rgb(200, 100, 50)}};
    Open(image);
    backend().ClearRecords();
    const std::string path = PathInTemp("notes.bmp");
    WriteFileBytes(path, {'h', 'e', 'l', 'l', 'o'});
    backend().AnswerFileDialog(path);
    backend().AnswerMessageBox(IDOK);
    DispatchCommand(window_, ID_IMAGE_LAYER);
    ASSERT_EQ(backend().MessageBoxes().size(), 1u);
    const MessageBoxRecord& box = backend().MessageBoxes()[0];
    // Unlike the failure box of the open command, this one has no owner window.
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.text, kLoadFailure);
    EXPECT_EQ(box.caption, "エラー");
    EXPECT_EQ(box.type, MB_ICONWARNING);
    EXPECT_EQ(App.Modified, 1);
    EXPECT_EQ(ImageShown().pixels, image.pixels);
    ExpectSourceHolds(image);
    EXPECT_STREQ(App.LayerPath, path.c_str());
}

TEST_F(LayerBlendTest, EveryLayerDialogStartsAtTheBitmapFilterAndProposesTheLastLayerFile) {
    Open(SolidImage(2, 2, Grey(10)));
    const std::string first = WriteLayer(SolidImage(2, 2, Grey(20)));
    backend().ClearRecords();
    Blend(first, 2);  // the user switches to "all files"
    // The structure keeps the user's choice, so a filterIndex of 1 in the second request shows
    // that the command sets it anew.
    ASSERT_EQ(App.LayerFileDialog.nFilterIndex, 2u);
    backend().CancelFileDialog();
    DispatchCommand(window_, ID_IMAGE_LAYER);
    ASSERT_EQ(backend().FileDialogs().size(), 2u);
    for (const FileDialogRecord& dialog : backend().FileDialogs()) {
        const auto& request = dialog.request;
        EXPECT_EQ(request.owner, window_);
        EXPECT_TRUE(dialog.ownerWasDisabled);
        EXPECT_FALSE(request.save);
        // The index counts from 1, so this is filters[0], the entry that includes *.png.
        EXPECT_EQ(request.filterIndex, 1u);
        ASSERT_GE(request.filters.size(), 3u);
        EXPECT_NE(request.filters[0].second.find("*.png"), std::string::npos);
        EXPECT_EQ(request.filters[1].first, "Bitmap ファイル(*.bmp;*.BMP)");
        EXPECT_EQ(request.filters[1].second, "*.bmp;*.BMP");
        EXPECT_EQ(request.filters[2].first, "全てのファイル(*.*)");
        EXPECT_EQ(request.filters[2].second, "*.*");
        EXPECT_EQ(request.defaultExtension, "bmp");
        EXPECT_EQ(request.flags, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_OVERWRITEPROMPT);
        EXPECT_EQ(request.maxFile, static_cast<DWORD>(kPathBytes));
    }
    // No layer file has been chosen before the first dialog. The second proposes the first one's
    // path, and cancelling it leaves LayerPath as it was.
    EXPECT_EQ(backend().FileDialogs()[0].request.initialPath, "");
    EXPECT_EQ(backend().FileDialogs()[1].request.initialPath, first);
    EXPECT_STREQ(App.LayerPath, first.c_str());
}

}  // namespace
