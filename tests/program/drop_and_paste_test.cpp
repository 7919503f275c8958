// Images that arrive without the open dialog: files dropped from a file manager and what another
// program copied, both handed over by the desktop as the core holds them.
#include <gtest/gtest.h>

#include "program/commands.h"
#include "app/shell.h"
#include "imaging/color_rules.h"
#include "resources/resource_ids.h"
#include "tests/support/image_encoders.h"
#include "tests/support/program.h"

using namespace win32;
using namespace support;

namespace {

// Brings images in by file drop and by paste, and checks that they replace the current image,
// title, path and selection as opening a file would, asking first when there are unsaved changes.
// SetUp writes two pictures of different size and colour to disk, so a test can tell from the
// pixels which one arrived. Drop delivers files to the window and pumps messages; Paste sets the
// desktop's clipboard and dispatches the command.
TestImage Picture(int width, int height, int seed) {
    TestImage image{width, height, {}};
    // Pixels go in row by row. The masks keep red and green within a byte: with seed 200, x = 6
    // gives 240 + 200 = 440, which wraps to 184.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels.push_back(PackColor((x * 40 + seed) & 0xFF, (y * 30) & 0xFF, seed));
    return image;
}

// A COLORREF keeps red in its lowest byte, so shifts of 0, 8 and 16 yield the R, G, B order,
// followed by an opaque alpha of 255.
Bytes PngOf(const TestImage& image) {
    RgbaImage rgba{image.width, image.height, {}};
    for (COLORREF c : image.pixels)
        for (std::uint8_t v : {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255u}) rgba.rgba.push_back(v);
    return EncodePng(rgba, {2, 8});
}

class DropAndPasteTest : public QuietProgramTest {
protected:
    void SetUp() override {
        QuietProgramTest::SetUp();
        window_ = StartWindow();
        WriteBmp24(PathInTemp("first.bmp"), first_);
        WriteFileBytes(PathInTemp("second.png"), PngOf(second_));
    }
    std::string Title() {
        char text[300];
        GetWindowTextA(window_, text, sizeof text);
        return text;
    }
    // Insists that the window takes the drop, so a test that expects a refusal has to call
    // DropFiles itself.
    void Drop(std::vector<std::string> paths) {
        ASSERT_TRUE(backend().DropFiles(window_, std::move(paths)));
        PumpUntilIdle();
    }
    // The content holds the image bytes first and the list of copied files second. It replaces
    // whatever the desktop held before.
    void Paste(core::SystemClipboard content) {
        backend().SetSystemClipboard(std::move(content));
        DispatchCommand(window_, ID_EDIT_PASTE);
    }
    const TestImage first_ = Picture(5, 4, 1), second_ = Picture(7, 3, 200);
    HWND window_ = nullptr;
};

TEST_F(DropAndPasteTest, ADroppedFileOpensAsOpenOpensItAndOfSeveralTheFirst) {
    Drop({PathInTemp("second.png"), PathInTemp("first.bmp")});
    EXPECT_EQ(ImageShown().pixels, second_.pixels);
    EXPECT_EQ(Title(), PathInTemp("second.png"));
    EXPECT_EQ(App.ImageLoaded, 1);
    EXPECT_EQ(App.Modified, 0);
    EXPECT_TRUE(backend().MessageBoxes().empty());
    // A file that cannot be read says so, as Open does.
    WriteFileBytes(PathInTemp("bad.png"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
    backend().AnswerMessageBox(IDOK);
    // The file has a PNG signature but almost nothing after it, so it fails while being read. The
    // image is unmodified, so the error is the only box.
    Drop({PathInTemp("bad.png")});
    ASSERT_EQ(backend().MessageBoxes().size(), 1u);
    EXPECT_EQ(backend().MessageBoxes()[0].text, "画像ファイルが壊れているため読みとれませんでした");
}

TEST_F(DropAndPasteTest, ADropOnAChangedImageAsksFirstAndNoKeepsIt) {
    Drop({PathInTemp("first.bmp")});
    // Inverting sets Modified, which is what makes the next drop ask.
    DispatchCommand(window_, ID_IMAGE_INVERT);
    const TestImage changed = ImageShown();
    backend().AnswerMessageBox(IDNO);
    Drop({PathInTemp("second.png")});
    ASSERT_EQ(backend().MessageBoxes().size(), 1u);
    EXPECT_EQ(ImageShown().pixels, changed.pixels);
    EXPECT_EQ(App.Modified, 1);
    backend().AnswerMessageBox(IDYES);
    Drop({PathInTemp("second.png")});
    EXPECT_EQ(ImageShown().pixels, second_.pixels);
}

TEST_F(DropAndPasteTest, ADropOntoADialogOrOntoTheWindowItDisablesDoesNothing) {
    Drop({PathInTemp("first.bmp")});
    // Both start as true so that the checks fail if the dialog never opens and the drops are never
    // tried.
    bool mainTook = true, dialogTook = true;
    backend().OnDialog(IDD_BRIGHTNESS, [&](HWND dialog) {
        mainTook = backend().DropFiles(window_, {PathInTemp("second.png")});
        dialogTook = backend().DropFiles(dialog, {PathInTemp("second.png")});
        backend().Click(dialog, IDCANCEL);
    });
    DispatchCommand(window_, ID_IMAGE_BRIGHTNESS);
    PumpUntilIdle();
    EXPECT_FALSE(mainTook);
    EXPECT_FALSE(dialogTook);
    EXPECT_EQ(ImageShown().pixels, first_.pixels);
}

TEST_F(DropAndPasteTest, APastedImageBecomesTheImageWithNoFileNameSoSaveAsksForOne) {
    Drop({PathInTemp("first.bmp")});
    Paste({PngOf(second_), {}});
    EXPECT_EQ(ImageShown().pixels, second_.pixels);
    // The bottom right pixel of the 7 by 3 picture, read from the source surface to show that it
    // was replaced along with the image on show.
    EXPECT_EQ(GetPixel(App.SourceSurface, 6, 2), second_.At(6, 2));
    EXPECT_EQ(App.StartX, 0);
    EXPECT_EQ(App.EndX, 7);
    EXPECT_EQ(App.EndY, 3);
    EXPECT_EQ(App.Modified, 0);
    EXPECT_EQ(App.CurrentPath[0], '\0');
    EXPECT_EQ(Title(), "Lumatrove");
    backend().AnswerFileDialog(PathInTemp("pasted"));
    DispatchCommand(window_, ID_FILE_SAVE);
    ASSERT_EQ(backend().FileDialogs().size(), 1u);
    EXPECT_TRUE(backend().FileDialogs()[0].request.save);
    EXPECT_EQ(backend().FileDialogs()[0].request.initialPath, "");
    // The answer had no extension and .bmp was added. The size is 54 bytes of headers plus 21
    // pixels of 4 bytes, 138 in all.
    EXPECT_EQ(ReadFileBytes(PathInTemp("pasted.bmp")).size(), 54u + 7u * 3u * 4u);
}

TEST_F(DropAndPasteTest, WhatThePasteTakesFromTheSystemClipboard) {
    // A BMP as another program offers it, a file list, and our own copy.
    std::vector<std::uint8_t> bmp = WriteBmp24(PathInTemp("offered.bmp"), first_);
    Paste({bmp, {}});
    EXPECT_EQ(ImageShown().pixels, first_.pixels);
    // With no image bytes the file list is used: its first file is opened and, unlike pasted
    // pixels, gives the window its path as title.
    Paste({{}, {PathInTemp("second.png"), PathInTemp("first.bmp")}});
    EXPECT_EQ(ImageShown().pixels, second_.pixels);
    EXPECT_EQ(Title(), PathInTemp("second.png"));
    DispatchCommand(window_, ID_EDIT_COPY);
    Drop({PathInTemp("first.bmp")});
    // Dispatched without the Paste helper, which would overwrite the program's own copy. The drop
    // in between changed the image, so the second picture can only come back from that copy.
    DispatchCommand(window_, ID_EDIT_PASTE);
    EXPECT_EQ(ImageShown().pixels, second_.pixels);
    EXPECT_TRUE(backend().MessageBoxes().empty());
}

TEST_F(DropAndPasteTest, APasteOfNothingAsksNothingAndOnAChangedImageAsksFirst) {
    Drop({PathInTemp("first.bmp")});
    DispatchCommand(window_, ID_IMAGE_INVERT);
    // Neither an empty clipboard nor bytes that are no image may raise the question, although the
    // image is modified. No answer is queued for them.
    Paste({{}, {}});
    Paste({{'t', 'e', 'x', 't'}, {}});
    EXPECT_TRUE(backend().MessageBoxes().empty());
    backend().AnswerMessageBox(IDNO);
    Paste({PngOf(second_), {}});
    ASSERT_EQ(backend().MessageBoxes().size(), 1u);
    EXPECT_EQ(App.Modified, 1);
    EXPECT_STREQ(App.CurrentPath, PathInTemp("first.bmp").c_str());
}

TEST_F(DropAndPasteTest, PasteIsInTheEditMenuAfterCopyAndOnCtrlV) {
    HMENU edit = GetSubMenu(GetMenu(window_), 1);
    char text[64];
    GetMenuStringA(edit, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "クリップボードにコピー(&C)\tCtrl + C");
    ASSERT_EQ(GetMenuItemID(edit, 1), ID_EDIT_PASTE);
    GetMenuStringA(edit, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "貼り付け(&P)\tCtrl + V");
    backend().SetSystemClipboard({PngOf(second_), {}});
    backend().KeyDown(window_, 'V', true);
    // The accelerator table is passed to the pump so that the key press is translated into the
    // paste command.
    PumpUntilIdle(LoadAcceleratorsA(instance_, MAKEINTRESOURCEA(IDR_ACCELERATORS)));
    EXPECT_EQ(ImageShown().pixels, second_.pixels);
}

}  // namespace
