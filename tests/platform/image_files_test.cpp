// Opening PNG, JPEG, WebP, TIFF, GIF, HEIC and AVIF files through the platform's image loader:
// files written by the formats' own libraries, compared pixel by pixel with what they hold.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/support/core_inspection.h"
#include "platform/win32.h"
#include "tests/support/image_encoders.h"

using namespace win32;
using namespace support;

namespace {

// A test encodes an image in memory, stores it with Write, opens it with Load and compares the
// result with the pixels it expects. Every test has a directory of its own, so fixed names such as
// image.png cannot collide between tests.
class ImageFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lumatrove-images-XXXXXX";
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable array, and
        // dir_ can take the name only after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        core::ResetCoreState();
        std::filesystem::remove_all(dir_);
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir_ + "/" + name;
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before the caller opens it. Writing the same name again replaces the
        // old content.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The loaded image as R, G, B, 255; empty when the load failed, with the reason in *error.
    RgbaImage Load(const std::string& path, DWORD* error = nullptr) {
        HANDLE handle = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        // The error is read right after the load, before another API call can overwrite it.
        // Success is reported as 0.
        if (error) *error = handle ? 0 : GetLastError();
        RgbaImage image;
        BITMAP bm{};
        if (!handle || !GetObjectA(handle, sizeof bm, &bm)) return image;
        EXPECT_EQ(bm.bmBitsPixel, 32);
        image = {bm.bmWidth, bm.bmHeight, std::vector<std::uint8_t>(static_cast<std::size_t>(bm.bmWidth) * bm.bmHeight * 4)};
        HDC dc = CreateCompatibleDC(nullptr);
        // GetPixel reads through a device context, so the bitmap is selected into one. The
        // previous object is kept and put back below, because a bitmap should not be deleted while
        // a context still holds it.
        HGDIOBJ old = SelectObject(dc, handle);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                std::uint8_t* p = image.At(x, y);
                // A COLORREF keeps red in its lowest byte: 0x00281E0A becomes R 10, G 30, B 40. It
                // carries no alpha, hence the constant 255.
                p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF, p[3] = 255;
            }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(handle);
        return image;
    }
    std::string dir_;
};

// What the image shows with its alpha composited over white.
RgbaImage OverWhite(RgbaImage image) {
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        // A sample of 100 with alpha 128 gives 50.2 + 127.0, rounded to 177. With alpha 0 the
        // stored colour drops out and the result is plain white.
        const double a = image.rgba[i + 3] / 255.0;
        for (int c = 0; c < 3; ++c)
            image.rgba[i + c] = static_cast<std::uint8_t>(std::lround(image.rgba[i + c] * a + 255 * (1 - a)));
        // The result is opaque, so compositing it a second time would change nothing.
        image.rgba[i + 3] = 255;
    }
    return image;
}

// The first pixel that differs, for a readable failure.
::testing::AssertionResult SameImage(const RgbaImage& seen, const RgbaImage& expected) {
    // The sizes come first because the loops below index both images by the bounds of one. This
    // also makes a failed load, which has width 0, fail here instead of passing with no pixels
    // compared.
    if (seen.width != expected.width || seen.height != expected.height)
        return ::testing::AssertionFailure() << "size " << seen.width << "x" << seen.height << ", expected "
                                             << expected.width << "x" << expected.height;
    // Alpha is left out of the comparison, since Load reports 255 for every pixel. Callers
    // composite the expected image over white first where it has transparency.
    for (int y = 0; y < seen.height; ++y)
        for (int x = 0; x < seen.width; ++x)
            for (int c = 0; c < 3; ++c)
                if (seen.At(x, y)[c] != expected.At(x, y)[c])
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") channel " << c << " is "
                                                         << int{seen.At(x, y)[c]} << ", expected " << int{expected.At(x, y)[c]};
    return ::testing::AssertionSuccess();
}

// Reduces every sample to what `depth` bits hold and back, as a decoder expands them.
RgbaImage AtDepth(RgbaImage image, int depth, bool greyFromRed) {
    // The largest sample value at this depth: 1 for one bit, 3 for two bits, 15 for four.
    const int top = (1 << depth) - 1;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        // The integer divisions run left to right and truncate. At 2 bits a sample of 200 becomes
        // 200 * 3 / 255 = 2, then 2 * 255 / 3 = 170. At 1 bit only 255 stays white. Depths of 8
        // and 16 leave the samples as they are.
        for (int c = 0; c < 4; ++c)
            if (depth < 8) image.rgba[i + c] = static_cast<std::uint8_t>(image.rgba[i + c] * top / 255 * 255 / top);
        if (greyFromRed) image.rgba[i + 1] = image.rgba[i + 2] = image.rgba[i];
    }
    return image;
}

// At most `colours` colours: the gradient's red quantised.
RgbaImage FewColours(int width, int height, int colours) {
    RgbaImage image = Gradient(width, height);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        // With 4 colours a red of 200 falls to level 2 and comes back as 170, with green 85. Green
        // follows from red and blue is fixed, so the number of levels bounds the number of
        // colours.
        const int level = image.rgba[i] * (colours - 1) / 255;
        // With a single colour the level is 0 and the divisor would be 0 too, so it is held at 1
        // or more.
        image.rgba[i] = static_cast<std::uint8_t>(level * 255 / std::max(1, colours - 1));
        image.rgba[i + 1] = static_cast<std::uint8_t>(255 - image.rgba[i]);
        image.rgba[i + 2] = 40;
    }
    return image;
}

struct PngCase {
    const char* name;
    PngForm form;
};
// The values are the PNG colour type, the bit depth, interlacing, and whether the first pixel's
// colour is transparent. Every pairing of colour type and depth that PNG allows appears at least
// once.
constexpr PngCase kPngCases[] = {
    {"grey 1 bit", {0, 1}},
    {"grey 2 bits", {0, 2}},
    {"grey 4 bits", {0, 4}},
    {"grey 8 bits", {0, 8}},
    {"grey 16 bits", {0, 16}},
    {"grey 8 bits, interlaced", {0, 8, true}},
    {"RGB 8 bits", {2, 8}},
    {"RGB 16 bits", {2, 16}},
    {"RGB 8 bits, interlaced", {2, 8, true}},
    {"palette 1 bit", {3, 1}},
    {"palette 2 bits", {3, 2}},
    {"palette 4 bits, interlaced", {3, 4, true}},
    {"palette 8 bits", {3, 8}},
    {"grey and alpha 8 bits", {4, 8}},
    {"grey and alpha 16 bits", {4, 16}},
    {"RGBA 8 bits", {6, 8}},
    {"RGBA 16 bits, interlaced", {6, 16, true}},
    {"palette with a transparent entry", {3, 4, false, true}},
    {"RGB with a transparent colour", {2, 8, false, true}},
};

TEST_F(ImageFilesTest, PngOfEveryDepthAndColourTypeOpensAsItsPixelsOverWhite) {
    for (const PngCase& c : kPngCases) {
        SCOPED_TRACE(c.name);
        const PngForm& f = c.form;
        const bool alpha = f.colorType == 4 || f.colorType == 6;
        // A palette of n bits has room for 2^n entries, so the source is limited to that many
        // colours: 4 at 2 bits, 256 at 8 bits.
        RgbaImage source = f.colorType == 3 ? FewColours(37, 23, 1 << f.bitDepth) : Gradient(37, 23, alpha);
        // Palette entries are stored as full 8-bit RGB whatever the index depth, so palette images
        // expect their source colours unreduced. Other types lose precision with the depth, and
        // grey ones take their value from red.
        RgbaImage expected = f.colorType == 3 ? source : AtDepth(source, f.bitDepth, f.colorType == 0 || f.colorType == 4);
        // Transparency here belongs to a colour, not to a position: every pixel that shares the
        // top left pixel's colour gets alpha 0 and is expected as white.
        if (f.transparentFirst) {
            const std::vector<std::uint8_t> first(expected.At(0, 0), expected.At(0, 0) + 3);
            for (std::size_t i = 0; i < expected.rgba.size(); i += 4)
                if (std::equal(first.begin(), first.end(), &expected.rgba[i])) expected.rgba[i + 3] = 0;
        }
        EXPECT_TRUE(SameImage(Load(Write("image.png", EncodePng(source, f))), OverWhite(expected)));
    }
}

TEST_F(ImageFilesTest, TheKindIsReadFromTheContentNotTheName) {
    const RgbaImage source = Gradient(5, 4);
    const std::string path = Write("photo.bmp", EncodePng(source, {2, 8}));
    EXPECT_TRUE(SameImage(Load(path), source));
    EXPECT_TRUE(SameImage(Load(Write("no_extension", EncodeWebp(source, true))), source));
}

TEST_F(ImageFilesTest, AnEmbeddedProfileIsConvertedToSrgb) {
    const RgbaImage source = Gradient(17, 18);
    const Bytes profile = WideGamutProfile();
    const RgbaImage expected = WideGamutToSrgb(source);
    // If the conversion left the pixels alone, a loader that ignored the profile would pass too,
    // so the test first makes sure the two images differ.
    ASSERT_FALSE(SameImage(expected, source));
    EXPECT_TRUE(SameImage(Load(Write("wide.png", EncodePng(source, {2, 8}, profile))), expected));
    Bytes iccSegment = profile;
    const char* kIccName = "ICC_PROFILE";
    iccSegment.insert(iccSegment.begin(), {0, 1, 1});  // the name's NUL, chunk 1 of 1
    // Both inserts go to the front, so the segment is built backwards: first the NUL and chunk
    // numbers, then the 11 letters of the name before them.
    iccSegment.insert(iccSegment.begin(), kIccName, kIccName + 11);
    const Bytes jpeg = EncodeJpeg(source, {.quality = 100});
    // JPEG is lossy, so the expected colours are converted from the reference decoding of the same
    // bytes, not from the source. Marker 0xE2 is APP2, where ICC profiles are kept.
    EXPECT_TRUE(SameImage(Load(Write("wide.jpg", WithJpegSegment(jpeg, 0xE2, iccSegment))), WideGamutToSrgb(DecodeJpegReference(jpeg))));
}

TEST_F(ImageFilesTest, BaselineProgressiveAndGreyJpegOpenAsLibjpegDecodesThem) {
    const RgbaImage source = Gradient(45, 33);
    // Each form is compared with a reference decoding of the very same bytes, so compression loss
    // cancels out and the match can be exact.
    for (JpegForm form : {JpegForm{}, JpegForm{.progressive = true}, JpegForm{.grey = true}}) {
        SCOPED_TRACE(form.progressive ? "progressive" : form.grey ? "grey" : "baseline");
        const Bytes jpeg = EncodeJpeg(source, form);
        EXPECT_TRUE(SameImage(Load(Write("photo.jpg", jpeg)), DecodeJpegReference(jpeg)));
    }
}

TEST_F(ImageFilesTest, AdobeCmykJpegOpensInItsColours) {
    RgbaImage source = Gradient(20, 20);
    // Adobe's CMYK files hold the inks inverted: the samples written are the colour itself.
    const RgbaImage seen = Load(Write("print.jpg", EncodeJpeg(source, {.quality = 100, .cmyk = true})));
    // A failed load gives an empty image, and the loop below would then index past its data, so
    // the test has to stop here.
    ASSERT_EQ(seen.width, 20);
    // The comparison is with the source itself, so a difference of up to 3 per channel is allowed
    // for compression loss.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(seen.At(x, y)[c], source.At(x, y)[c], 3) << x << "," << y;
}

TEST_F(ImageFilesTest, APhotoStandsUprightByItsExifOrientation) {
    const RgbaImage stored = DecodeJpegReference(EncodeJpeg(Gradient(6, 4), {.quality = 100}));
    const Bytes jpeg = EncodeJpeg(Gradient(6, 4), {.quality = 100});
    // Where the stored pixel (x, y) of a 6 x 4 image is seen.
    struct Turn {
        int orientation;
        int width;
        // Orientations 5 to 8 swap the axes, so the seen column comes from the stored row. For
        // orientation 6 the stored pixel (0, 0) lands at (3, 0), the top right of a 4 x 6 image,
        // and (5, 3) lands at (0, 5).
        int x(int sx, int sy) const {
            switch (orientation) {
            case 2: case 3: return 5 - sx;
            case 5: case 8: return sy;
            case 6: case 7: return 3 - sy;
            default: return sx;
            }
        }
        int y(int sx, int sy) const {
            switch (orientation) {
            case 3: case 4: return 3 - sy;
            case 5: case 6: return sx;
            case 7: case 8: return 5 - sx;
            default: return sy;
            }
        }
    };
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "orientation " << orientation << (bigEndian ? ", big-endian" : ""));
            const Turn turn{orientation, orientation >= 5 ? 4 : 6};
            // Both shapes hold 24 pixels of 4 bytes, so one buffer size serves upright and turned
            // images.
            RgbaImage expected{turn.width, orientation >= 5 ? 6 : 4, std::vector<std::uint8_t>(6 * 4 * 4)};
            // The mapping is one to one, so walking over the stored pixels fills every pixel of
            // the expected image exactly once.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 6; ++sx) std::copy_n(stored.At(sx, sy), 4, expected.At(turn.x(sx, sy), turn.y(sx, sy)));
            // Marker 0xE1 is APP1, the segment that carries Exif. Its numbers may be in either
            // byte order, so each orientation is tried in both.
            const Bytes file = WithJpegSegment(jpeg, 0xE1, ExifWithOrientation(orientation, bigEndian));
            EXPECT_TRUE(SameImage(Load(Write("phone.jpg", file)), expected));
        }
}

TEST_F(ImageFilesTest, WebpLossyLosslessAndAnimatedOpen) {
    const RgbaImage source = Gradient(30, 19, true);
    EXPECT_TRUE(SameImage(Load(Write("lossless.webp", EncodeWebp(source, true))), OverWhite(source)));
    const Bytes lossy = EncodeWebp(source, false);
    // Lossless data must match the source exactly, while lossy data can only be held against a
    // reference decoding.
    EXPECT_TRUE(SameImage(Load(Write("lossy.webp", lossy)), OverWhite(DecodeWebpReference(lossy))));
    // The second frame differs from the first, so opening the wrong one would fail the comparison.
    const RgbaImage second = FewColours(30, 19, 3);
    EXPECT_TRUE(SameImage(Load(Write("moving.webp", EncodeAnimatedWebp({source, second}))), OverWhite(source)));
}

TEST_F(ImageFilesTest, TiffInStripsOrTilesOpensItsFirstPage) {
    // TIFF tile sides are multiples of 16, and neither 37 nor 21 is one, so the tiles at the right
    // and bottom edges are only partly filled by the image.
    const RgbaImage first = Gradient(37, 21, true), second = FewColours(37, 21, 4);
    for (bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "tiled" : "strips");
        EXPECT_TRUE(SameImage(Load(Write("pages.tif", EncodeTiff({first, second}, tiled, true))), OverWhite(first)));
        EXPECT_TRUE(SameImage(Load(Write("page.tif", EncodeTiff({second}, tiled, false))), second));
    }
}

TEST_F(ImageFilesTest, GifOpensItsFirstFrameWithTransparencyWhite) {
    RgbaImage first = FewColours(19, 17, 5), second = FewColours(19, 17, 2);
    // One pixel inside the image and the very last one are made transparent; both are expected as
    // white.
    first.At(3, 4)[3] = 0;
    first.At(18, 16)[3] = 0;
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "progressive");
        EXPECT_TRUE(SameImage(Load(Write("moving.gif", EncodeGif({first, second}, interlaced))), OverWhite(first)));
    }
}

TEST_F(ImageFilesTest, HeicAndAvifOpenAsLibheifDecodesThem) {
    const RgbaImage source = Gradient(32, 24);
    for (const char* format : {"heic", "avif"}) {
        SCOPED_TRACE(format);
        const Bytes file = EncodeHeif(source, format);
        // An empty result skips this format only; the loop goes on to the next one.
        if (file.empty()) continue;  // no encoder on this machine
        EXPECT_TRUE(SameImage(Load(Write(std::string("photo.") + format, file)), DecodeHeifReference(file)));
    }
}

const Bytes kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A PNG whose header declares the given size, with a few pixels of data.
Bytes PngDeclaring(std::uint32_t width, std::uint32_t height) {
    // The IHDR data is 13 bytes: width, height, bit depth, colour type, then compression, filter
    // and interlace methods, which stay 0.
    Bytes header(13);
    // PNG numbers are big-endian: 30000 is written as 0, 0, 0x75, 0x30.
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        header[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    header[8] = 8, header[9] = 2;  // RGB, 8 bits
    Bytes png = kPngSignature;
    // The IDAT data is a zlib header followed by a final stored block of length 0, so it unpacks
    // to no pixel bytes at all.
    for (const Bytes& chunk : {PngChunk("IHDR", header), PngChunk("IDAT", {0x78, 0x01, 0x01, 0, 0, 0xFF, 0xFF}), PngChunk("IEND", {})})
        png.insert(png.end(), chunk.begin(), chunk.end());
    return png;
}

TEST_F(ImageFilesTest, EachFailureSaysWhetherTheFileIsTooLargeDamagedOrOfAnotherKind) {
    const Bytes png = EncodePng(Gradient(40, 30), {2, 8});
    Bytes truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    Bytes jpeg = EncodeJpeg(Gradient(40, 30), {});
    Bytes hugeJpeg = jpeg;
    // The search starts after the two-byte start marker and stops at the first FF C0. Marker,
    // segment length and sample precision take 5 bytes, so the height is at i + 5 and the width at
    // i + 7. The bound keeps i + 8 inside the data.
    for (std::size_t i = 2; i + 8 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {  // the frame header's height and width
            hugeJpeg[i + 5] = hugeJpeg[i + 6] = hugeJpeg[i + 7] = hugeJpeg[i + 8] = 0xFF;
            break;
        }
    Bytes cutJpeg(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() - 40));
    // 60000 x 2000 is within the limit, but the data is that of 40 x 30.
    Bytes bombJpeg = jpeg;
    for (std::size_t i = 2; i + 8 < bombJpeg.size(); ++i)
        if (bombJpeg[i] == 0xFF && bombJpeg[i + 1] == 0xC0) {
            // Both numbers are stored high byte first: 2000 as 07 D0 and 60000 as EA 60.
            bombJpeg[i + 5] = 2000 >> 8, bombJpeg[i + 6] = 2000 & 0xFF;
            bombJpeg[i + 7] = 60000 >> 8, bombJpeg[i + 8] = 60000 & 0xFF;
            break;
        }
    Bytes gif = EncodeGif({FewColours(8, 8, 4)}, false);
    Bytes hugeGif = gif;
    // The screen's width and height follow the 6-byte signature, two bytes each.
    hugeGif[6] = hugeGif[7] = hugeGif[8] = hugeGif[9] = 0xFF;  // a 65535 x 65535 screen
    struct Case {
        const char* name;
        Bytes bytes;
        DWORD error;
    };
    // Four outcomes are told apart: declared dimensions that are too large, a supported kind with
    // broken content, a recognised kind that is not opened, and everything else. A damaged BMP
    // belongs to the last group, together with plain text.
    const Case cases[] = {
        {"PNG declaring 30000 x 30000", PngDeclaring(30000, 30000), ERROR_FILE_TOO_LARGE},
        {"PNG declaring 2^31 - 1 columns", PngDeclaring(0x7FFFFFFF, 1), ERROR_FILE_TOO_LARGE},
        {"PNG cut in half", truncated, ERROR_INVALID_DATA},
        {"PNG signature alone", Bytes(png.begin(), png.begin() + 8), ERROR_INVALID_DATA},
        {"JPEG declaring 65535 x 65535", hugeJpeg, ERROR_FILE_TOO_LARGE},
        {"JPEG cut before its end", cutJpeg, ERROR_INVALID_DATA},
        {"JPEG declaring 60000 x 2000 with a few rows of data", bombJpeg, ERROR_INVALID_DATA},
        {"GIF declaring a 65535 x 65535 screen", hugeGif, ERROR_FILE_TOO_LARGE},
        {"GIF cut short", Bytes(gif.begin(), gif.begin() + 20), ERROR_INVALID_DATA},
        {"WebP header alone", Bytes{'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'}, ERROR_INVALID_DATA},
        {"TIFF header alone", Bytes{'I', 'I', 42, 0, 8, 0, 0, 0}, ERROR_INVALID_DATA},
        {"JPEG 2000", Bytes{0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n', 0, 0, 0, 0}, ERROR_NOT_SUPPORTED},
        {"Photoshop", Bytes{'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3}, ERROR_NOT_SUPPORTED},
        {"text, as a BMP would fail", Bytes{'h', 'e', 'l', 'l', 'o'}, ERROR_BAD_FORMAT},
        {"damaged BMP", Bytes{'B', 'M', 1, 2, 3}, ERROR_BAD_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD error = 0;
        // The file has no extension, so only its content can decide the error. Width 0 is how Load
        // shows that nothing was opened.
        EXPECT_EQ(Load(Write("bad", c.bytes), &error).width, 0);
        EXPECT_EQ(error, c.error);
    }
}

// Image data that never comes to an end: a megabyte of empty deflate blocks, no pixel, no IEND.
TEST_F(ImageFilesTest, APngWhoseDataNeverEndsFailsAsDamaged) {
    Bytes idat = {0x78, 0x01};
    // Each group of five bytes is a stored block that is not marked final and has length 0, with
    // FF FF as the complement of that length. A decoder consumes input without producing output.
    for (int i = 0; i < 200000; ++i)
        for (std::uint8_t b : {0, 0, 0, 0xFF, 0xFF}) idat.push_back(b);
    Bytes png = PngDeclaring(2, 2);
    // The IHDR chunk takes 25 bytes: 4 of length, 4 of type, 13 of data and 4 of checksum. Cutting
    // here drops the IDAT and IEND that PngDeclaring added.
    png.resize(kPngSignature.size() + 25);  // signature and header
    for (int i = 0; i < 4; ++i) {
        const Bytes chunk = PngChunk("IDAT", idat);
        png.insert(png.end(), chunk.begin(), chunk.end());
    }
    DWORD error = 0;
    EXPECT_EQ(Load(Write("endless.png", png), &error).width, 0);
    EXPECT_EQ(error, ERROR_INVALID_DATA);
}

}  // namespace
