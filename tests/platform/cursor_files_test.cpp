// Icon, cursor and animated-cursor files decoded by the core: the pictures a desktop is handed,
// and an empty handle for every file that is missing, truncated or lies about its contents.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/core_inspection.h"
#include "tests/support/headless_test.h"
#include "tools/resource_files.h"

using namespace win32;
using namespace support;
using resource_files::Bytes;
using resource_files::Picture;

namespace {

constexpr std::uint32_t kClear = 0x00000000;

// A picture of `width` x `height` whose pixels cycle through the colours, with the top-left pixel
// transparent; widths that are not a multiple of 32 exercise the row padding of both masks.
Picture Pattern(int width, int height, const std::vector<std::uint32_t>& colours) {
    Picture p{width, height, {}};
    for (int i = 0; i < width * height; ++i) p.argb.push_back(colours[static_cast<std::size_t>(i) % colours.size()]);
    p.argb[0] = kClear;
    return p;
}

Bytes Icon(const Picture& p, int depth) { return resource_files::IconFile({{p, depth, 0, 0}}, false); }
Bytes Cursor(const Picture& p, int hotX, int hotY) { return resource_files::IconFile({{p, 4, hotX, hotY}}, true); }

void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Where a chunk's data begins in an animated cursor.
std::size_t ChunkData(const Bytes& b, const char* id) {
    for (std::size_t i = 12; i + 8 <= b.size(); ++i)
        if (std::memcmp(b.data() + i, id, 4) == 0) return i + 8;
    ADD_FAILURE() << "no chunk " << id;
    return 0;
}

// Three frames, shown 2, 0, 1, 0 for 6, 12, 3 and 60 jiffies.
Bytes Animation() {
    const Picture a = Pattern(32, 32, {0xFF000000}), b = Pattern(32, 32, {0xFFFFFFFF}), c = Pattern(32, 32, {0xFF808080});
    return resource_files::AnimatedCursor({Cursor(a, 1, 2), Cursor(b, 3, 4), Cursor(c, 5, 6)},
                                          {{2, 6}, {0, 12}, {1, 3}, {0, 60}});
}

class CursorFileTest : public HeadlessTest {
protected:
    std::string Write(const std::string& name, const Bytes& bytes) {
        std::string path = folder() + "/" + name;
        resource_files::WriteFile(path, bytes);
        return path;
    }
};

TEST(IconDecoderTest, EveryDepthGivesThePicturesColoursAndItsMask) {
    struct Case {
        int depth;
        std::vector<std::uint32_t> colours;
    };
    const Case cases[] = {
        {1, {0xFF000000, 0xFFFFFFFF}},
        {4, {0xFF102030, 0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}},
        {8, {0xFF123456, 0xFF654321, 0xFFABCDEF, 0xFF000001}},
        {24, {0xFF123456, 0xFF654321, 0xFFABCDEF, 0xFFFFFFFE}},
        {32, {0xFF123456, 0x80654321, 0x01ABCDEF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth));
        const Picture picture = Pattern(13, 7, c.colours);
        std::vector<core::IconImage> images;
        const Bytes file = Icon(picture, c.depth);
        ASSERT_TRUE(core::DecodeIconFile(file.data(), file.size(), &images));
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].width, 13);
        EXPECT_EQ(images[0].height, 7);
        EXPECT_EQ(images[0].argb, picture.argb);
    }
}

TEST(IconDecoderTest, TheImagesOfAFileComeInDirectoryOrderWithTheirHotSpots) {
    const Picture small = Pattern(16, 16, {0xFFFF0000}), large = Pattern(33, 33, {0xFF0000FF});
    const Bytes file = resource_files::IconFile({{small, 4, 3, 4}, {large, 24, 30, 40}}, true);
    std::vector<core::IconImage> images;
    ASSERT_TRUE(core::DecodeIconFile(file.data(), file.size(), &images));
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].argb, small.argb);
    EXPECT_EQ(images[1].argb, large.argb);
    EXPECT_EQ(images[0].hotX, 3);
    EXPECT_EQ(images[0].hotY, 4);
    EXPECT_EQ(images[1].hotX, 30);
    EXPECT_EQ(images[1].hotY, 32) << "a hot spot below the picture is kept on its last row";
}

TEST(IconDecoderTest, AnAnimatedCursorGivesItsFramesInTheirSequenceAndRates) {
    const Bytes file = Animation();
    core::CursorAnimation cursor;
    ASSERT_TRUE(core::DecodeCursorFile(file.data(), file.size(), &cursor));
    ASSERT_EQ(cursor.frames.size(), 3u);
    EXPECT_EQ(cursor.frames[1].argb[1], 0xFFFFFFFFu);
    EXPECT_EQ(cursor.frames[2].hotX, 5);
    EXPECT_EQ(cursor.frames[2].hotY, 6);
    ASSERT_EQ(cursor.steps.size(), 4u);
    const int frames[] = {2, 0, 1, 0}, jiffies[] = {6, 12, 3, 60};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cursor.steps[i].frame, frames[i]) << i;
        EXPECT_EQ(cursor.steps[i].jiffies, jiffies[i]) << i;
    }
}

TEST(IconDecoderTest, NoPrefixOfAGoodFileDecodes) {
    const Bytes files[] = {Icon(Pattern(9, 5, {0xFF010203, 0xFFFFFFFF}), 8), Animation()};
    for (const Bytes& file : files)
        for (std::size_t n = 0; n < file.size(); ++n) {
            std::vector<core::IconImage> images;
            core::CursorAnimation cursor;
            EXPECT_FALSE(core::DecodeIconFile(file.data(), n, &images)) << n << " of " << file.size();
            EXPECT_FALSE(core::DecodeCursorFile(file.data(), n, &cursor)) << n << " of " << file.size();
        }
}

TEST(IconDecoderTest, FilesThatLieAboutTheirContentsDecodeToNothing) {
    const Bytes icon = Icon(Pattern(9, 5, {0xFF010203, 0xFFFFFFFF}), 8);
    const std::size_t image = 6 + 16;  // the one image's info header
    const Bytes ani = Animation();
    const std::size_t anih = ChunkData(ani, "anih");
    struct Case {
        const char* what;
        Bytes base;
        std::size_t at;
        std::uint32_t value;
        int bytes;  // 2 or 4
    };
    const Case cases[] = {
        {"reserved word set", icon, 0, 1, 2},
        {"a type that is neither icon nor cursor", icon, 2, 3, 2},
        {"no images", icon, 4, 0, 2},
        {"more entries than the file holds", icon, 4, 2, 2},
        {"image bytes past the end", icon, 6 + 8, 0x10000, 4},
        {"image offset past the end", icon, 6 + 12, 0x7FFFFFF0, 4},
        {"a header size past the image", icon, image, 0x1000, 4},
        {"a header too small", icon, image, 12, 4},
        {"no width", icon, image + 4, 0, 4},
        {"wider than an icon may be", icon, image + 4, 257, 4},
        {"negative height", icon, image + 8, 0xFFFFFFF6, 4},
        {"taller than its bytes", icon, image + 8, 400, 4},
        {"a depth icons do not have", icon, image + 14, 16, 2},
        {"compressed colours", icon, image + 16, 1, 4},
        {"a huge palette count is a full palette, past the bytes", icon, image + 32, 0xFFFFFFFF, 4},
        {"a RIFF form past the end", ani, 4, 0x7FFFFFF0, 4},
        {"an anih of another size", ani, anih, 32, 4},
        {"frames that are not icons", ani, anih + 32, 2, 4},
        {"more frames than the list holds", ani, anih + 4, 4, 4},
        {"no frames", ani, anih + 4, 0, 4},
        {"no steps", ani, anih + 8, 0, 4},
        {"more steps than the sequence holds", ani, anih + 8, 5, 4},
        {"more steps than any limit", ani, anih + 8, 0xFFFFFFFF, 4},
        {"a sequence naming a missing frame", ani, ChunkData(ani, "seq ") + 4, 3, 4},
        {"a chunk longer than the form", ani, ChunkData(ani, "rate") - 4, 0x100000, 4},
        {"a frame that is not an icon file", ani, ChunkData(ani, "icon") + 2, 7, 2},
    };
    for (const Case& c : cases) {
        Bytes bad = c.base;
        if (c.bytes == 2) {
            bad[c.at] = static_cast<std::uint8_t>(c.value);
            bad[c.at + 1] = static_cast<std::uint8_t>(c.value >> 8);
        } else {
            Set32(bad, c.at, c.value);
        }
        std::vector<core::IconImage> images;
        core::CursorAnimation cursor;
        EXPECT_FALSE(core::DecodeIconFile(bad.data(), bad.size(), &images)) << c.what;
        EXPECT_FALSE(core::DecodeCursorFile(bad.data(), bad.size(), &cursor)) << c.what;
    }
}

TEST_F(CursorFileTest, LoadCursorFromFileHandsTheDesktopFramesInMilliseconds) {
    const Picture arrow = Pattern(32, 32, {0xFF000000, 0xFFFFFFFF});
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t frames;
        std::vector<core::user::CursorShape::Step> steps;
    };
    const Case cases[] = {
        {"busy.ani", Animation(), 3, {{2, 100}, {0, 200}, {1, 50}, {0, 1000}}},
        {"arrow.cur", Cursor(arrow, 7, 9), 1, {{0, 0}}},
        {"picture.ico", Icon(arrow, 32), 1, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HCURSOR cursor = LoadCursorFromFileA(Write(c.name, c.bytes).c_str());
        core::user::CursorShape shape;
        ASSERT_TRUE(core::user::CursorShapeOf(cursor, &shape));
        EXPECT_EQ(shape.systemId, 0);
        EXPECT_EQ(shape.frames.size(), c.frames);
        ASSERT_EQ(shape.steps.size(), c.steps.size());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(shape.steps[i].frame, c.steps[i].frame);
            EXPECT_EQ(shape.steps[i].ms, c.steps[i].ms);
        }
    }
    core::user::CursorShape shape;
    ASSERT_TRUE(core::user::CursorShapeOf(LoadCursorFromFileA(Write("hot.cur", Cursor(arrow, 7, 9)).c_str()), &shape));
    EXPECT_EQ(shape.frames[0].hotX, 7);
    EXPECT_EQ(shape.frames[0].hotY, 9);
    EXPECT_EQ(shape.frames[0].argb, arrow.argb);
    ASSERT_TRUE(core::user::CursorShapeOf(LoadCursorA(nullptr, IDC_WAIT), &shape));
    EXPECT_EQ(shape.systemId, 32514);
    EXPECT_TRUE(shape.frames.empty());
}

TEST_F(CursorFileTest, UnreadableCursorFilesGiveAnEmptyHandle) {
    Bytes truncated = Animation();
    truncated.resize(truncated.size() / 2);
    const Bytes bmp = resource_files::Bmp(Pattern(4, 4, {0xFF000000}), 24);
    EXPECT_EQ(LoadCursorFromFileA(Write("half.ani", truncated).c_str()), nullptr);
    EXPECT_EQ(LoadCursorFromFileA(Write("picture.bmp", bmp).c_str()), nullptr);
    EXPECT_EQ(LoadCursorFromFileA(Write("wave.riff", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}).c_str()), nullptr);
    EXPECT_EQ(LoadCursorFromFileA(Write("empty.ani", {}).c_str()), nullptr);
    EXPECT_EQ(LoadCursorFromFileA((folder() + "/missing.ani").c_str()), nullptr);
    EXPECT_EQ(LoadCursorFromFileA(folder().c_str()), nullptr);
    EXPECT_EQ(LoadCursorFromFileA(nullptr), nullptr);
}

TEST_F(CursorFileTest, DestroyingTheShownCursorHidesThePointer) {
    Write("wait.ani", Animation());
    HCURSOR busy = LoadCursorFromFileA("wait.ani");
    ASSERT_NE(busy, nullptr);
    SetCursor(busy);
    EXPECT_TRUE(DestroyCursor(busy));
    EXPECT_FALSE(DestroyCursor(busy));
    EXPECT_EQ(core::user::CurrentCursor(), nullptr);
    EXPECT_EQ(backend().Cursors().back(), nullptr);
    core::user::CursorShape shape;
    EXPECT_FALSE(core::user::CursorShapeOf(busy, &shape));
}

TEST_F(CursorFileTest, AnIconResourceGivesOneSharedHandleOfTheNearestSize) {
    static const Bytes two = resource_files::IconFile(
        {{Pattern(16, 16, {0xFFFF0000}), 4, 0, 0}, {Pattern(33, 33, {0xFF0000FF}), 24, 0, 0}}, false);
    static const BYTE bmp[14] = {'B', 'M'};
    static const EmbeddedFile files[] = {{104, IMAGE_ICON, two.data(), two.size()}, {105, IMAGE_ICON, bmp, sizeof bmp}};
    static const ResourceScript script{nullptr, 0, nullptr, 0, nullptr, 0, files, 2};
    HINSTANCE instance = CreateModuleInstance(&script);
    HICON large = LoadIconA(instance, MAKEINTRESOURCEA(104));
    HICON small = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(104), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(large, small);
    EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(104)), large);
    EXPECT_FALSE(DestroyCursor(large)) << "resource icons are shared";
    core::IconImage image;
    ASSERT_TRUE(core::user::IconImageOf(large, &image));
    EXPECT_EQ(image.width, 33);
    ASSERT_TRUE(core::user::IconImageOf(small, &image));
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.argb[0], kClear);
    EXPECT_EQ(image.argb[1], 0xFFFF0000u);
    EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(105)), nullptr) << "not an icon file";
    EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(106)), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(104)), nullptr);
    EXPECT_FALSE(core::user::IconImageOf(LoadCursorA(nullptr, IDC_ARROW), &image));
}

}  // namespace
