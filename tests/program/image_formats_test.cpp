// The program with today's files: PNG, JPEG, WebP and TIFF opened, blended and saved as a BMP is,
// and every failure told in its own words.
#include <gtest/gtest.h>

#include <cstdlib>

#include "program/commands.h"
#include "app/shell.h"
#include "imaging/color_rules.h"
#include "storage/settings_store.h"
#include "tests/support/image_encoders.h"
#include "tests/support/program.h"

using namespace win32;
using namespace support;

namespace {

// Drives the program through scripted dialogs and checks what opening and saving image files
// leaves in App, on the surfaces, in the settings and on disk. Picture makes a test image, and
// AsRgba turns it into opaque RGBA, red first, for the PNG encoder. The fixture's Open and SaveAs
// queue the answers to dialogs and boxes before they dispatch the command, since the tests look at
// the result as soon as it returns. App is shared state, and its Modified flag decides whether
// Open has a question to answer.
RgbaImage AsRgba(const TestImage& image) {
    RgbaImage out{image.width, image.height, {}};
    for (COLORREF c : image.pixels)
        for (std::uint8_t v : {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255u}) out.rgba.push_back(v);
    return out;
}

// Red ramps from 0 to 255 across and green from 0 to 255 down, so a mirrored picture or swapped
// channels show up. Both sides must be at least 2, or the division by width - 1 or height - 1 is
// by zero. At (22, 18) of a 23 x 19 picture, blue is (154 + 198) & 0xFF = 96.
TestImage Picture(int width, int height) {
    TestImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels.push_back(PackColor(x * 255 / (width - 1), y * 255 / (height - 1), (x * 7 + y * 11) & 0xFF));
    return image;
}

class ImageFormatsTest : public QuietProgramTest {
protected:
    void SetUp() override {
        QuietProgramTest::SetUp();
        window_ = StartWindow();
    }
    // Agrees to drop changes first; with `fails`, acknowledges the failure box after the dialog.
    void Open(const std::string& path, bool fails = false) {
        // The question about unsaved changes comes before any failure box, so its answer is queued
        // first.
        if (App.Modified == 1) backend().AnswerMessageBox(IDYES);
        backend().AnswerFileDialog(path);
        if (fails) backend().AnswerMessageBox(IDOK);
        DispatchCommand(window_, ID_FILE_OPEN);
    }
    // Agrees to replace the file saved to when it exists; with `fails`, acknowledges the error.
    void SaveAs(const std::string& typed, const std::string& saved, DWORD filterIndex = 0, bool fails = false) {
        backend().AnswerFileDialog(typed, filterIndex);
        // Looks for the name the file ends up with, not the typed one: "chosen" with type 5
        // becomes chosen.jpg. The look must come before the command, which creates the file.
        if (GetFileAttributesA(saved.c_str()) != INVALID_FILE_ATTRIBUTES) backend().AnswerMessageBox(IDYES);
        if (fails) backend().AnswerMessageBox(IDOK);
        DispatchCommand(window_, ID_FILE_SAVE);
    }
    const MessageBoxRecord* LastBox() { return backend().MessageBoxes().empty() ? nullptr : &backend().MessageBoxes().back(); }
    HWND window_ = nullptr;
};

TEST_F(ImageFormatsTest, APngOpensAsABmpDoesUnderItsPathAndIntoTheRecentList) {
    const TestImage picture = Picture(23, 19);
    const std::string path = PathInTemp("screenshot.png");
    WriteFileBytes(path, EncodePng(AsRgba(picture), {2, 8}));
    Open(path);
    EXPECT_EQ(App.ImageLoaded, 1);
    EXPECT_EQ(App.Modified, 0);
    EXPECT_EQ(ImageShown().pixels, picture.pixels);
    EXPECT_EQ(GetPixel(App.SourceSurface, 22, 18), picture.At(22, 18));
    // After opening, the Selection ends at the image's size, 23, not at its last column, 22.
    EXPECT_EQ(App.EndX, 23);
    EXPECT_EQ(App.EndY, 19);
    char title[300];
    GetWindowTextA(window_, title, sizeof title);
    EXPECT_EQ(std::string(title), path);
    OpenSettingsRoot(kRecentRoot);
    char last[kPathBytes];
    ReadSettingString("LastFile", "LastFile1", "", last, sizeof last);
    EXPECT_EQ(std::string(last), path);
    // The layer picture reads it the same way.
    backend().AnswerFileDialog(path);
    DispatchCommand(window_, ID_IMAGE_LAYER);
    EXPECT_EQ(GetPixel(App.SourceSurface, 5, 6), picture.At(5, 6));
    EXPECT_TRUE(backend().MessageBoxes().empty());
}

TEST_F(ImageFormatsTest, AFailedOpenSaysWhyAndABmpKeepsItsOwnWords) {
    const Bytes png = EncodePng(AsRgba(Picture(20, 20)), {2, 8});
    Bytes huge = png;
    // These are the top bytes of the big-endian width and height in the PNG header, so a width of
    // 20 becomes 0x7F000014, or 2130706452. The header's checksum is left as it was, yet the
    // answer must be that the image is too large.
    huge[16] = huge[20] = 0x7F;  // 2^31 - 1 columns, about as many rows
    struct Case {
        const char* name;
        Bytes bytes;
        const char* text;
    };
    // The first 60 bytes of a PNG keep its signature and header, 33 bytes, so the file is still
    // known as a PNG and counts as broken. Text without a known signature gets the same words as a
    // broken BMP.
    const Case cases[] = {
        {"huge.png", huge, "画像が大きすぎるため読みとれませんでした"},
        {"cut.png", Bytes(png.begin(), png.begin() + 60), "画像ファイルが壊れているため読みとれませんでした"},
        {"photo.jp2", {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n', 0, 0, 0, 0}, "この形式の画像ファイルには対応していません"},
        {"cut.bmp", {'B', 'M', 0, 0}, "BMPファイル読みとりに失敗しました"},
        {"notes.txt", {'h', 'e', 'l', 'l', 'o'}, "BMPファイル読みとりに失敗しました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(PathInTemp(c.name), c.bytes);
        Open(PathInTemp(c.name), true);
        ASSERT_NE(LastBox(), nullptr);
        EXPECT_EQ(LastBox()->text, c.text);
        EXPECT_EQ(LastBox()->caption, "エラー");
        EXPECT_EQ(LastBox()->type, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(LastBox()->owner, window_);
        EXPECT_EQ(App.ImageLoaded, 0);
    }
}

// The kind written, by the file's first bytes.
std::string KindOnDisk(const std::string& path) {
    const Bytes b = ReadFileBytes(path);
    // Also keeps b[8] in range, where a WebP file has the W of WEBP.
    if (b.size() < 12) return "none";
    if (b[0] == 'B' && b[1] == 'M') return "bmp";
    if (b[0] == 0x89 && b[1] == 'P') return "png";
    if (b[0] == 0xFF && b[1] == 0xD8) return "jpeg";
    if (b[0] == 'R' && b[8] == 'W') return "webp";
    if ((b[0] == 'I' && b[1] == 'I') || (b[0] == 'M' && b[1] == 'M')) return "tiff";
    return "other";
}

TEST_F(ImageFormatsTest, SavingFollowsTheTypedExtensionOrTheChosenTypeAndComesBackAsSaved) {
    const TestImage picture = Picture(37, 21);
    WriteBmp24(PathInTemp("image.bmp"), picture);
    Open(PathInTemp("image.bmp"));
    struct Case {
        const char* typed;
        DWORD filterIndex;  // 0: as the dialog had it
        const char* saved;
        const char* kind;
    };
    // A known typed extension wins over the chosen type, as typed.png with type 5 shows. A bare
    // name takes the extension of the chosen type, and .txt is kept with a BMP inside.
    const Case cases[] = {
        {"out.png", 0, "out.png", "png"},    {"OUT.PNG", 0, "OUT.PNG", "png"},   {"out.jpg", 0, "out.jpg", "jpeg"},
        {"out.jpeg", 0, "out.jpeg", "jpeg"}, {"out.webp", 0, "out.webp", "webp"}, {"out.tif", 0, "out.tif", "tiff"},
        {"out.tiff", 0, "out.tiff", "tiff"}, {"out.bmp", 0, "out.bmp", "bmp"},   {"bare", 1, "bare.bmp", "bmp"},
        {"notes.txt", 0, "notes.txt", "bmp"}, {"out.png", 2, "out.png", "png"},   {"chosen", 4, "chosen.png", "png"},
        {"chosen", 5, "chosen.jpg", "jpeg"}, {"chosen", 6, "chosen.webp", "webp"}, {"chosen", 7, "chosen.tif", "tiff"},
        {"typed.png", 5, "typed.png", "png"}, {"chosen", 2, "chosen.bmp", "bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SaveAs(PathInTemp(c.typed), PathInTemp(c.saved), c.filterIndex);
        // The last box may be a replace question, so the caption is compared.
        EXPECT_NE(LastBox() ? LastBox()->caption : "", "エラー");
        EXPECT_EQ(App.Modified, 0);
        EXPECT_STREQ(App.CurrentPath, PathInTemp(c.saved).c_str());
        EXPECT_EQ(KindOnDisk(PathInTemp(c.saved)), c.kind);
    }
    // A BMP is written as it always was, the 54-byte header and 32-bit rows.
    EXPECT_EQ(ReadFileBytes(PathInTemp("out.bmp")).size(), 54u + 37u * 21u * 4u);
    for (const char* lossless : {"out.png", "out.webp", "out.tiff"}) {
        SCOPED_TRACE(lossless);
        Open(PathInTemp(lossless));
        EXPECT_EQ(ImageShown().pixels, picture.pixels);
    }
    Open(PathInTemp("out.jpg"));
    const TestImage seen = ImageShown();
    ASSERT_EQ(seen.pixels.size(), picture.pixels.size());
    // Lossy, but close on average: the colours are where they belong, not swapped or shifted.
    double error = 0;
    for (std::size_t i = 0; i < seen.pixels.size(); ++i)
        for (int shift : {0, 8, 16}) error += std::abs(int(seen.pixels[i] >> shift & 0xFF) - int(picture.pixels[i] >> shift & 0xFF));
    // The mean is over 37 * 21 * 3 = 2331 channel values, so the summed difference must stay below
    // 18648.
    EXPECT_LT(error / (seen.pixels.size() * 3), 8.0);
}

TEST_F(ImageFormatsTest, ASaveThatCannotBeWrittenShowsTheSaveErrorAndAFileOfAnotherKindIsReplacedWhole) {
    WriteBmp24(PathInTemp("image.bmp"), Picture(8, 8));
    Open(PathInTemp("image.bmp"));
    // Sets Modified to 1, so the check after the failed save can tell that the flag was not
    // cleared.
    DispatchCommand(window_, ID_IMAGE_INVERT);
    SaveAs(PathInTemp("no/such/folder/out.png"), PathInTemp("no/such/folder/out.png"), 0, true);
    ASSERT_NE(LastBox(), nullptr);
    EXPECT_EQ(LastBox()->text, "保存エラー\n正常に保存できませんでした。");
    EXPECT_EQ(App.Modified, 1);
    // Replacing a file of another kind writes the new one whole.
    WriteFileBytes(PathInTemp("old.png"), {'o', 'l', 'd'});
    SaveAs(PathInTemp("old.png"), PathInTemp("old.png"));
    EXPECT_EQ(KindOnDisk(PathInTemp("old.png")), "png");
    EXPECT_EQ(App.Modified, 0);
}

}  // namespace
