// A window's framebuffer is laid out in rows for the desktop, yet draws exactly like a memory
// bitmap; the desktop is handed what changed; a repeated blit shows every change to its source; a
// paint that repeats the last one ends as a fresh paint would.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "tests/support/core_inspection.h"
#include "tests/support/headless_test.h"

using namespace win32;
using namespace support;

namespace {

// A memory DC with its own 32-bit bitmap, filled with a pattern that differs in every pixel.
struct Memory {
    // Every test bitmap lives and dies with its own DC. A bitmap still selected into a DC can't be
    // deleted, so the destructor first puts back the object that was there before, then deletes
    // the bitmap, then the DC.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ previous;
    // CLR_INVALID stands for "no fill given" and selects the pattern. It can't clash with a real
    // colour, since a COLORREF made of three bytes never has all 32 bits set.
    Memory(int width, int height, COLORREF fill = CLR_INVALID) {
        bitmap = CreateBitmap(width, height, 1, 32, nullptr);
        previous = SelectObject(dc, bitmap);
        // In the pattern, pixel (5, 3) gets 5 * 41 + 3 * 7919 = 23962. Two pixels could share a
        // value only if their columns were 7919 apart, and the largest bitmap here stays far below
        // the 24-bit mask, so a pixel copied from the wrong place shows up.
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                SetPixel(dc, x, y, fill != CLR_INVALID ? fill : static_cast<COLORREF>((x * 41 + y * 7919) & 0xFFFFFF));
    }
    ~Memory() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// A drawing step that takes its destination as a parameter, so the very same calls can run against
// the window and against a memory bitmap. The name goes into the failure trace.
struct Blit {
    const char* name;
    std::function<void(HDC dest, HDC src)> draw;
};

class WindowFrameTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The window is created and its pending messages are run before the records are cleared,
        // so a test sees only the frames that its own drawing hands over.
        window_ = CreateLoggedWindow();
        PumpUntilIdle();
        backend().ClearRecords();
    }
    // What the client area shows, as the memory bitmap a blit would fill the same way.
    void ExpectSameAs(HDC memory, int width, int height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (PixelAt(window_, x, y) != GetPixel(memory, x, y)) {
                    ADD_FAILURE() << "window and memory differ at (" << x << ", " << y << ")";
                    // Stops at the first difference, so one misplaced blit gives one failure and
                    // not one for each pixel.
                    return;
                }
    }
    HWND window_ = nullptr;
};

TEST_F(WindowFrameTest, BlitsIntoAWindowGiveThePixelsTheyGiveInAMemoryBitmap) {
    Memory source(53, 37);
    // The cases cover a copy inside the 53 by 37 source, one that starts left of and above it and
    // runs past its far edges, exact doubling and halving, and ratios that don't divide evenly,
    // such as 5 columns to 2 and 37 rows to 7.
    const Blit blits[] = {
        {"copy", [&](HDC d, HDC s) { BitBlt(d, 3, 4, 40, 30, s, 5, 2, SRCCOPY); }},
        {"copy from beyond the source", [&](HDC d, HDC s) { BitBlt(d, 0, 0, 80, 60, s, -7, -3, SRCCOPY); }},
        {"doubled", [&](HDC d, HDC s) { StretchBlt(d, 1, 2, 106, 74, s, 0, 0, 53, 37, SRCCOPY); }},
        {"halved", [&](HDC d, HDC s) { StretchBlt(d, 0, 0, 26, 18, s, 0, 0, 52, 36, SRCCOPY); }},
        {"five to two", [&](HDC d, HDC s) { StretchBlt(d, 2, 1, 2, 7, s, 0, 0, 5, 37, SRCCOPY); }},
        {"shrunk unevenly", [&](HDC d, HDC s) { StretchBlt(d, 0, 0, 17, 11, s, 3, 1, 50, 36, SRCCOPY); }},
        {"filled", [&](HDC d, HDC) {
             // FillRect leaves out the right and bottom edges, so this covers columns 4 to 29 and
             // rows 5 to 11.
             RECT r{4, 5, 30, 12};
             FillRect(d, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         }},
    };
    for (const Blit& b : blits) {
        SCOPED_TRACE(b.name);
        // White stands for the window's erased background, so pixels that a case leaves untouched
        // are compared too.
        Memory expected(120, 90, 0xFFFFFF);
        b.draw(expected.dc, source.dc);
        // TRUE asks BeginPaint to erase, which removes the previous case's pixels. Without an
        // invalid area BeginPaint would also clip away everything the case draws.
        InvalidateRect(window_, nullptr, TRUE);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        b.draw(dc, source.dc);
        EndPaint(window_, &ps);
        ExpectSameAs(expected.dc, 120, 90);
    }
}

TEST_F(WindowFrameTest, AWindowReadsBackAndScrollsWithinItselfLikeABitmap) {
    Memory source(60, 40);
    HDC dc = GetDC(window_);
    BitBlt(dc, 0, 0, 60, 40, source.dc, 0, 0, SRCCOPY);
    // Filled with black and not with the pattern, so that pixels the copy out of the window fails
    // to write don't match the source by accident.
    Memory back(60, 40, 0);
    BitBlt(back.dc, 0, 0, 60, 40, dc, 0, 0, SRCCOPY);
    for (int x = 0; x < 60; x += 7)
        for (int y = 0; y < 40; y += 3) EXPECT_EQ(GetPixel(back.dc, x, y), GetPixel(source.dc, x, y)) << x << "," << y;
    Memory scrolled(60, 40);
    // Source and destination overlap, so the blit must act as if the source were read in full
    // before anything is written. Pixel (10, 6) must get the old (5, 3), which is 23962; a plain
    // forward copy would have overwritten that with the old (0, 0), which is 0.
    BitBlt(scrolled.dc, 5, 3, 50, 30, scrolled.dc, 0, 0, SRCCOPY);
    BitBlt(dc, 5, 3, 50, 30, dc, 0, 0, SRCCOPY);
    Memory halved(30, 20, 0), halvedBack(30, 20, 0);
    // Shrinking with the window as source must give what shrinking from the equally scrolled
    // bitmap gives, so reading is checked through StretchBlt as well as BitBlt.
    StretchBlt(halved.dc, 0, 0, 30, 20, scrolled.dc, 0, 0, 60, 40, SRCCOPY);
    StretchBlt(halvedBack.dc, 0, 0, 30, 20, dc, 0, 0, 60, 40, SRCCOPY);
    ReleaseDC(window_, dc);
    ExpectSameAs(scrolled.dc, 60, 40);
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 20; ++y) ASSERT_EQ(GetPixel(halvedBack.dc, x, y), GetPixel(halved.dc, x, y)) << x << "," << y;
}

// The same blit again after its source changed, by every way a source can change, shows the change.
TEST_F(WindowFrameTest, ARepeatedBlitShowsWhatChangedInItsSource) {
    // All the changes fall between pixels 8 and 12 of the 100 by 100 source, inside the area that
    // each blit below reads.
    const struct {
        const char* name;
        std::function<void(HDC source)> change;
    } changes[] = {
        {"SetPixel", [](HDC s) { SetPixel(s, 10, 10, 0x0000FF); }},
        {"SetPixelV", [](HDC s) { SetPixelV(s, 11, 10, 0x00FF00); }},
        {"a blit into it", [](HDC s) {
             Memory other(4, 4, 0x123456);
             BitBlt(s, 8, 8, 4, 4, other.dc, 0, 0, SRCCOPY);
         }},
        {"FillRect", [](HDC s) {
             RECT r{9, 9, 13, 13};
             FillRect(s, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         }},
    };
    const Blit blits[] = {
        {"copy", [](HDC d, HDC s) { BitBlt(d, 0, 0, 100, 100, s, 0, 0, SRCCOPY); }},
        {"doubled", [](HDC d, HDC s) { StretchBlt(d, 0, 0, 200, 200, s, 0, 0, 100, 100, SRCCOPY); }},
        {"halved", [](HDC d, HDC s) { StretchBlt(d, 0, 0, 50, 50, s, 0, 0, 100, 100, SRCCOPY); }},
    };
    for (const Blit& b : blits)
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(b.name) + " after " + c.name);
            // A new source for each pair of blit and change keeps one change from carrying over
            // into the next round.
            Memory source(100, 100);
            HDC dc = GetDC(window_);
            RECT all{0, 0, 200, 200};
            // The area is as large as the doubled blit, so that for the smaller ones the rest of
            // the window matches the white bitmap it is compared with.
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            // The repeats come before the change on purpose: anything remembered from them is out
            // of date when the blit is drawn once more.
            for (int i = 0; i < 3; ++i) b.draw(dc, source.dc);  // seen, then kept
            c.change(source.dc);
            b.draw(dc, source.dc);
            ReleaseDC(window_, dc);
            // The expected picture is drawn from the changed source into a new bitmap, which has
            // seen no earlier blit.
            Memory expected(200, 200, 0xFFFFFF);
            b.draw(expected.dc, source.dc);
            ExpectSameAs(expected.dc, 200, 200);
        }
}

TEST_F(WindowFrameTest, TheDesktopIsHandedWhatChangedAndNothingWhenNothingDid) {
    // Runs one drawing between GetDC and ReleaseDC and returns the frames recorded since the
    // clear. No messages are pumped, so the frame has to be handed over by the time the DC is
    // released. The records come back by value, so a later clear doesn't empty them.
    auto changedOnce = [&](std::function<void(HDC)> draw) {
        backend().ClearRecords();
        HDC dc = GetDC(window_);
        draw(dc);
        ReleaseDC(window_, dc);
        return backend().Presents();
    };
    auto one = changedOnce([](HDC dc) { SetPixel(dc, 15, 16, 0x010203); });
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(one[0].changed.size(), 1u);
    const RECT& r = one[0].changed[0];
    // Right and bottom are exclusive, so the single pixel (15, 16) is the rectangle 15, 16, 16,
    // 17.
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{15, 16, 16, 17}));

    EXPECT_TRUE(changedOnce([](HDC dc) { SetPixel(dc, 15, 16, 0x010203); }).empty()) << "the same pixel again";
    EXPECT_TRUE(changedOnce([](HDC dc) {
                    // The pixel goes from white to black and back within one DC, so the test asks
                    // for a comparison of contents, not a count of drawing calls.
                    SetPixel(dc, 40, 40, 0x000000);
                    SetPixel(dc, 40, 40, 0xFFFFFF);
                }).empty())
        << "drawn over with what was there";

    // The last drawing above left no records, so whatever is found after this comes from the
    // resize. The size given includes the window's borders, which is why the expected rectangle is
    // read from GetClientRect.
    MoveWindow(window_, 0, 0, 300, 200, TRUE);
    PumpUntilIdle();
    ASSERT_FALSE(backend().Presents().empty());
    RECT client;
    GetClientRect(window_, &client);
    const RECT& all = backend().Presents().back().changed.front();
    EXPECT_EQ((std::vector<LONG>{all.left, all.top, all.right, all.bottom}),
              (std::vector<LONG>{0, 0, client.right, client.bottom}))
        << "a resized frame is handed over whole";
}

// A canvas-like paint: tiles from a source loaded afresh each time, an image over them, then an
// outline of single pixels whose dashes move with the phase.
class RepeatedPaintTest : public WindowFrameTest {
protected:
    void SetUp() override {
        WindowFrameTest::SetUp();
        // The image needs the platform that the base SetUp prepares, so it is made after it, and
        // TearDown releases it before the base takes the platform down.
        image_ = std::make_unique<Memory>(150, 100);
    }
    void TearDown() override {
        image_.reset();
        WindowFrameTest::TearDown();
    }
    // The tile bitmap is created and deleted within each call, so no two paints blit from the same
    // bitmap object even when the pixels are equal. 12 by 9 tiles cover 192 by 144 pixels, which
    // leaves a strip at the right and bottom of the 200 by 150 canvas untouched.
    static void Tiles(HDC dc, COLORREF colour = 0xC0C0C0) {
        Memory tile(16, 16, colour);
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 9; ++j) BitBlt(dc, 16 * i, 16 * j, 16, 16, tile.dc, 0, 0, SRCCOPY);
    }
    // By default it covers columns 10 to 159 and rows 10 to 109, so the outline's row 12 runs
    // across it while its column 8 passes to its left.
    void Image(HDC dc, int x = 10) { BitBlt(dc, x, 10, 150, 100, image_->dc, 0, 0, SRCCOPY); }
    static void Outline(HDC dc, int phase) {
        // Dashes are four black pixels, then four white, and move one pixel left for each step of
        // phase. At phase 0 pixel (8, 12) is first set black as part of the row, since 8 % 8 is 0,
        // then white as part of the column, since 12 % 8 is 4; the later write counts.
        for (int x = 5; x < 170; ++x) SetPixel(dc, x, 12, (x + phase) % 8 < 4 ? 0x000000 : 0xFFFFFF);
        for (int y = 5; y < 148; ++y) SetPixel(dc, 8, y, (y + phase) % 8 < 4 ? 0x000000 : 0xFFFFFF);
    }
    void Canvas(HDC dc, int phase) {
        Tiles(dc);
        Image(dc);
        Outline(dc, phase);
    }
    // Paints directly, without waiting for a paint message. FALSE means that BeginPaint doesn't
    // erase, so a draw that wants a clean ground must fill it itself. With a part given,
    // BeginPaint clips the drawing to it; null means the whole client area.
    void Paint(const std::function<void(HDC)>& draw, const RECT* part = nullptr) {
        InvalidateRect(window_, part, FALSE);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        draw(dc);
        EndPaint(window_, &ps);
    }
    void OutsideAPaint(const std::function<void(HDC)>& draw) {
        HDC dc = GetDC(window_);
        draw(dc);
        ReleaseDC(window_, dc);
    }
    std::vector<std::uint32_t> Frame() {
        const core::Bitmap* frame = core::user::ClientSurface(window_);
        // Copies the pixels, so the result stays as it was when later drawing changes the surface.
        return std::vector<std::uint32_t>(frame->pixels.data(), frame->pixels.data() + frame->pixels.size());
    }
    std::vector<std::uint32_t> OnScreen() {
        const headless::Screen* screen = backend().ScreenOf(window_);
        // Without a screen for the window the result is empty, so a comparison with a frame that
        // has pixels fails instead of reading through null.
        return screen ? screen->pixels : std::vector<std::uint32_t>{};
    }
    std::unique_ptr<Memory> image_;
};

TEST_F(RepeatedPaintTest, APaintAfterOneLikeItEndsAsAFreshPaintWouldAndTheDesktopShowsIt) {
    // The part lies inside the image and touches neither line of the outline, so the phase 0
    // dashes must survive outside it although the paint draws phase 1.
    const RECT part{30, 20, 90, 70};
    const struct {
        const char* name;
        std::function<void(HDC)> draw;
        const RECT* part;
        // Entries that leave this out get a function that does nothing, so it can be called
        // without a check; calling an empty std::function would throw.
        std::function<void(HDC)> before = [](HDC) {};  // drawn outside the paints, just before it
    } paints[] = {
        {"the same", [&](HDC dc) { Canvas(dc, 0); }, nullptr},
        {"the outline moved on", [&](HDC dc) { Canvas(dc, 1); }, nullptr},
        {"no outline", [&](HDC dc) { Tiles(dc), Image(dc); }, nullptr},
        {"tiles of another colour", [&](HDC dc) { Tiles(dc, 0x808080), Image(dc), Outline(dc, 2); }, nullptr},
        {"the image edited", [&](HDC dc) {
             SetPixel(image_->dc, 40, 30, 0x0000FF);
             Canvas(dc, 3);
         }, nullptr},
        {"the image elsewhere", [&](HDC dc) { Tiles(dc), Image(dc, 14), Outline(dc, 1); }, nullptr},
        {"the image copied from above its top", [&](HDC dc) {
             Tiles(dc);
             // Row 0 of the window asks for source row -10, so the image's first row lands in row
             // 10. The width of 190 also runs past the image's 150 columns.
             BitBlt(dc, 12, 0, 190, 150, image_->dc, 0, -10, SRCCOPY);
             Outline(dc, 1);
         }, nullptr},
        {"the image halved", [&](HDC dc) {
             Tiles(dc);
             StretchBlt(dc, 10, 10, 75, 50, image_->dc, 0, 0, 150, 100, SRCCOPY);
             Outline(dc, 1);
         }, nullptr},
        {"tiles only", [&](HDC dc) { Tiles(dc), Outline(dc, 1); }, nullptr},
        {"the image only", [&](HDC dc) { Image(dc), Outline(dc, 1); }, nullptr},
        {"a blit more, before the outline", [&](HDC dc) {
             Tiles(dc), Image(dc);
             BitBlt(dc, 100, 90, 40, 30, image_->dc, 0, 0, SRCCOPY);
             Outline(dc, 1);
         }, nullptr},
        {"a blit more, after the outline", [&](HDC dc) {
             Canvas(dc, 1);
             BitBlt(dc, 100, 90, 40, 30, image_->dc, 0, 0, SRCCOPY);
         }, nullptr},
        {"pixels before a blit", [&](HDC dc) {
             // The tiles and then the image cover this pixel, so it must not be seen at the end.
             SetPixel(dc, 50, 50, 0x00FF00);
             Canvas(dc, 1);
         }, nullptr},
        {"pixels among the tiles", [&](HDC dc) {
             Tiles(dc);
             SetPixel(dc, 50, 50, 0x00FF00);
             // This pixel lies on the tiles but outside the image, so it must stay, while the one
             // at (50, 50) is covered.
             SetPixel(dc, 180, 140, 0x00FF00);
             Image(dc), Outline(dc, 1);
         }, nullptr},
        {"a fill between tiles and image", [&](HDC dc) {
             Tiles(dc);
             // The image covers only the upper left of this fill; black must remain from column
             // 160 and from row 110 on.
             RECT r{60, 40, 190, 140};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
             Image(dc), Outline(dc, 1);
         }, nullptr},
        {"nothing", [](HDC) {}, nullptr},
        {"more pixels than a paint's log holds, and no blit", [&](HDC dc) {
             // The writes all hit one pixel, and the last one decides: 69999 & 0xFF is 111. As no
             // blit follows, the rest of the previous picture must stay under the new outline,
             // unless it was erased first.
             for (int i = 0; i < 70000; ++i) SetPixel(dc, 100, 100, static_cast<COLORREF>(i & 0xFF));
             Outline(dc, 1);
         }, nullptr},
        {"a part", [&](HDC dc) { Canvas(dc, 1); }, &part},
        {"after a pixel drawn outside a paint", [&](HDC dc) { Canvas(dc, 0); }, nullptr,
         [](HDC dc) { SetPixel(dc, 60, 60, 0x00FF00); }},
        {"after a fill outside a paint", [&](HDC dc) { Canvas(dc, 0); }, nullptr, [](HDC dc) {
             // The paint that follows is the same as the ones before it, yet it must cover this
             // rectangle and not assume that the window still shows the last paint.
             RECT r{50, 50, 70, 60};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         }},
    };
    const RECT all{0, 0, 200, 150};
    auto white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // Each paint erased first or not, as the program erases after an edit and not on a tick.
    for (bool erase : {false, true})
        for (const auto& p : paints) {
            SCOPED_TRACE(std::string(p.name) + (erase ? ", erased first" : ""));
            auto erased = [&](const std::function<void(HDC)>& draw) {
                // The drawing is captured by value because the argument is often a temporary made
                // from a lambda. The flag and the rectangle are captured by reference, as they
                // outlive the wrapper.
                return [&, draw](HDC dc) {
                    if (erase) FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                    draw(dc);
                };
            };
            // The same drawing into a bitmap, which keeps no record; a part is drawn into a copy.
            Memory expected(200, 150, 0xFFFFFF), drawn(200, 150);
            erased([&](HDC dc) { Canvas(dc, 0); })(expected.dc);
            p.before(expected.dc);
            BitBlt(drawn.dc, 0, 0, 200, 150, expected.dc, 0, 0, SRCCOPY);
            erased(p.draw)(drawn.dc);
            const RECT& r = p.part ? *p.part : all;
            // Copying back only this rectangle does for the bitmap what BeginPaint's clipping does
            // for the window; without a part the whole picture is taken over.
            BitBlt(expected.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, drawn.dc, r.left, r.top, SRCCOPY);

            // Puts the window on the same white ground as the expected bitmap and clears what the
            // previous case left, also in the strip that the tiles don't reach.
            OutsideAPaint([&](HDC dc) { FillRect(dc, &all, white); });
            for (int i = 0; i < 3; ++i) Paint(erased([&](HDC dc) { Canvas(dc, 0); }));  // recorded, then repeated
            OutsideAPaint(p.before);
            Paint(erased(p.draw), p.part);
            ExpectSameAs(expected.dc, 200, 150);
            // The frame holds what was drawn and the screen what the desktop was handed, so this
            // catches a change that was drawn but not reported.
            EXPECT_TRUE(OnScreen() == Frame());
            // Phase 5 is used by none of the cases, so this paint differs from the unusual one
            // just drawn. Only agreement between screen and frame is checked here.
            Paint(erased([&](HDC dc) { Canvas(dc, 5); }));
            EXPECT_TRUE(OnScreen() == Frame()) << "the paint after it";
        }
}

// A paint that repeats the last one reads from its window, at its start or between its blits, what
// the window shows then: the last paint's outline, then the tiles drawn over it.
TEST_F(RepeatedPaintTest, WhatAPaintReadsFromItsWindowIsWhatTheWindowShows) {
    // In each entry the two halves add up to the same canvas at phase 1, and only the place of the
    // read moves.
    const struct {
        const char* name;
        std::function<void(HDC)> before;  // drawn before the read
        std::function<void(HDC)> after;   // the rest of the paint
    } moments[] = {
        {"at the start", [](HDC) {}, [&](HDC dc) { Canvas(dc, 1); }},
        {"after the tiles", [&](HDC dc) { Tiles(dc); }, [&](HDC dc) { Image(dc), Outline(dc, 1); }},
        {"after the tiles and the image", [&](HDC dc) { Tiles(dc), Image(dc); }, [&](HDC dc) { Outline(dc, 1); }},
    };
    const struct {
        const char* name;
        std::function<std::vector<COLORREF>(HDC)> read;
    } reads[] = {
        {"GetPixel", [](HDC dc) {
             std::vector<COLORREF> seen;
             for (int x = 0; x < 200; ++x) seen.push_back(GetPixel(dc, x, 12));
             // The tiles end at row 143, so after them rows 144 to 147 of this column must still
             // show the last paint's outline, black at phase 0.
             for (int y = 0; y < 150; ++y) seen.push_back(GetPixel(dc, 8, y));
             return seen;
         }},
        {"a blit from the window", [](HDC dc) {
             Memory copy(200, 150, 0);
             BitBlt(copy.dc, 0, 0, 200, 150, dc, 0, 0, SRCCOPY);
             std::vector<COLORREF> seen;
             for (int x = 0; x < 200; ++x)
                 for (int y = 0; y < 150; ++y) seen.push_back(GetPixel(copy.dc, x, y));
             return seen;
         }},
    };
    const RECT all{0, 0, 200, 150};
    for (const auto& m : moments)
        for (const auto& r : reads) {
            SCOPED_TRACE(std::string(r.name) + " " + m.name);
            Memory expected(200, 150, 0xFFFFFF);
            Canvas(expected.dc, 0);
            m.before(expected.dc);
            // The bitmap is read at the same point in the drawing as the window will be, between
            // the two halves; reading after the second half would show the new outline.
            std::vector<COLORREF> shown = r.read(expected.dc);
            m.after(expected.dc);

            OutsideAPaint([&](HDC dc) { FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))); });
            for (int i = 0; i < 3; ++i) Paint([&](HDC dc) { Canvas(dc, 0); });  // recorded, then repeated
            std::vector<COLORREF> seen;
            Paint([&](HDC dc) {
                m.before(dc);
                seen = r.read(dc);
                m.after(dc);
            });
            EXPECT_TRUE(seen == shown);
            // The read must not disturb the paint around it, so the finished picture is compared
            // as well.
            ExpectSameAs(expected.dc, 200, 150);
            EXPECT_TRUE(OnScreen() == Frame());
        }
}

// What a paint drew is what its frame reports as changed since the last paint; a repeated one draws
// only its outline again, erased with the class brush first or not.
TEST_F(RepeatedPaintTest, APaintWithOrWithoutEraseRepeatsAndDrawsAgainOnlyItsOutline) {
    const RECT all{0, 0, 200, 150};
    // Works on a framebuffer without a window, so the damage is read straight from the surface and
    // not from what a desktop was handed.
    HBITMAP framebuffer = core::gdi::AddFramebuffer(200, 150);
    HDC dc = core::gdi::CreateSurfaceDC(framebuffer, POINT{0, 0}, all);
    for (bool erase : {false, true}) {
        SCOPED_TRACE(erase ? "with erase" : "without erase");
        auto paint = [&](int phase) {
            core::gdi::BeginSurfacePaint(dc);
            if (erase) FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            Canvas(dc, phase);
            core::gdi::EndSurfacePaint(dc);
        };
        for (int i = 0; i < 3; ++i) paint(i);
        std::vector<RECT> changed;
        // Takes away the damage of the first three paints, so that the next call reports the
        // fourth alone.
        core::gdi::TakeSurfaceDamage(framebuffer, &changed);
        paint(3);
        ASSERT_TRUE(core::gdi::TakeSurfaceDamage(framebuffer, &changed));
        long area = 0;
        for (const RECT& r : changed) area += (r.right - r.left) * (r.bottom - r.top);
        // The row from 5 to 169 crosses 11 cells of 16 pixels, 176 wide, and the column from 5 to
        // 147 crosses 10, 160 high. That allows 5376 pixels, against 30000 for the whole surface.
        EXPECT_LE(area, 16 * (176 + 160)) << "the tiles the outline crosses";
    }
    // The DC draws into the framebuffer, so it goes first.
    DeleteDC(dc);
    DeleteObject(framebuffer);
}

// The checker tile is deleted after its blits and a new one loaded next time; the image stays.
TEST_F(RepeatedPaintTest, ARepeatedPaintDrawsOnlyWhatItsPixelsChanged) {
    // The phase differs in each paint, so these are paints alike in their blits but not in their
    // pixels.
    for (int i = 0; i < 3; ++i) Paint([&](HDC dc) { Canvas(dc, i); });
    backend().ClearRecords();
    Paint([&](HDC dc) { Canvas(dc, 3); });
    ASSERT_EQ(backend().Presents().size(), 1u);
    long area = 0;
    for (const RECT& r : backend().Presents()[0].changed) area += (r.right - r.left) * (r.bottom - r.top);
    // The outline has 165 + 143 = 308 pixels, so the limit is 616, far less than the tiles or the
    // image would add. One step of phase really changes only about two pixels in eight.
    EXPECT_LE(area, 2 * (165 + 143)) << "only the outline's pixels";
    EXPECT_TRUE(OnScreen() == Frame());
}

}  // namespace
