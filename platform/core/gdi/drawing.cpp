// Every drawing call passes here: BitBlt, StretchBlt, FillRect and the pixels of a window's DC.
// This is where a bitmap is told it was written, and a window's framebuffer hears through its
// journal of everything drawn into it and read from it.
#include <memory>
#include <new>

#include "platform/core/gdi/frame_journal.h"
#include "platform/core/gdi/internal.h"
#include "platform/core/gdi/painters.h"

namespace win32::core::gdi {

namespace {

// Each framebuffer's journal gets this as its Painter, so it must stay free of bookkeeping: a
// redraw from the record would otherwise enter the journal again. src is dereferenced for
// everything but a fill, which passes null.
RECT Perform(const DcView& dest, const DcView* src, const Operation& op) {
    return op.kind == Operation::Kind::Fill ? FillArea(dest, op) : CopyBetween(dest, *src, op);
}

FrameJournal* JournalOf(const DcView& v) { return v.bitmap ? v.bitmap->journal.get() : nullptr; }

// A frame that is read holds what it shows, even in the middle of a paint that repeats the last.
void BeforeRead(const DcView& v) {
    if (FrameJournal* journal = JournalOf(v)) journal->BeforeRead(*v.bitmap);
}

// The order matters. The source is settled first, since it may itself be a framebuffer in the
// middle of a repeated paint. Skips comes before Perform because, when it returns false, it may
// just have drawn earlier skipped operations that this one must land on top of. A skipped
// operation returns before Touch, as it changes no pixel.
void Draw(const DcView& d, const DcView* s, const Operation& op) {
    if (s) BeforeRead(*s);
    FrameJournal* journal = JournalOf(d);
    if (journal && journal->Skips(*d.bitmap, op, d, s)) return;
    RECT written = Perform(d, s, op);
    if (journal) journal->Drew(*d.bitmap, op, d, s, written);
    Touch(*d.bitmap);
}

// The pixel of a window's DC at (x, y); null outside what the DC may draw.
std::uint32_t* WindowPixel(HDC hdc, int x, int y, DcView* view) {
    if (!ViewOf(hdc, view) || !view->bitmap) return nullptr;
    const RECT& r = view->drawable;
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return nullptr;
    // The drawable area is in DC coordinates with right and bottom exclusive; dx and dy shift it
    // onto the bitmap. With dx = 10, x = 5 is column 15.
    return &view->bitmap->At(x + view->dx, y + view->dy);
}

}  // namespace

HBITMAP AddFramebuffer(int width, int height) {
    try {
        auto frame = std::make_unique<Bitmap>();
        frame->width = width;
        frame->height = height;
        frame->layout = PixelLayout::Rows;
        // The cast comes first so that the product is computed in size_t rather than int.
        frame->pixels.assign(static_cast<std::size_t>(width) * height, 0);
        frame->journal.reset(new FrameJournal(Perform));
        return AddBitmap(std::move(frame));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void BeginSurfacePaint(HDC hdc) {
    DcView v;
    if (!ViewOf(hdc, &v)) return;
    if (FrameJournal* journal = JournalOf(v)) journal->BeginPaint(*v.bitmap);
}

void EndSurfacePaint(HDC hdc) {
    DcView v;
    if (!ViewOf(hdc, &v)) return;
    if (FrameJournal* journal = JournalOf(v)) journal->EndPaint(*v.bitmap);
}

// False means any pixel may have changed, or that the surface has no journal; spans is then empty.
// True with no spans means nothing changed. During a paint the answer is false and the damage is
// kept for a later call, while a successful call clears it.
bool TakeSurfaceDamage(HBITMAP surface, std::vector<RECT>* spans) {
    spans->clear();
    Bitmap* frame = BitmapOf(surface);
    FrameJournal* journal = frame ? frame->journal.get() : nullptr;
    if (!journal) return false;
    journal->BeforeRead(*frame);
    return journal->TakeDamage(*frame, spans);
}

}  // namespace win32::core::gdi

namespace win32::detail {

using namespace core::gdi;

COLORREF WindowGetPixel(HDC hdc, int x, int y) {
    DcView view;
    std::uint32_t* at = WindowPixel(hdc, x, y, &view);
    if (!at) return CLR_INVALID;
    // This may redraw skipped operations in place, so the pixel is loaded only afterwards; the
    // pointer stays valid.
    BeforeRead(view);
    return *at & 0x00FFFFFF;
}

COLORREF WindowSetPixel(HDC hdc, int x, int y, COLORREF color) {
    DcView view;
    std::uint32_t* at = WindowPixel(hdc, x, y, &view);
    if (!at) return CLR_INVALID;
    color = QuantiseTo(*view.bitmap, color);
    // The journal logs the value still at this address, so it must be told before the write.
    if (FrameJournal* journal = JournalOf(view)) journal->Pixel(*view.bitmap, at);
    *at = color;
    Touch(*view.bitmap);
    return color;
}

}  // namespace win32::detail

namespace win32 {

using namespace core;
using namespace core::gdi;

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    DcView d, s;
    if (rop != SRCCOPY || !ViewOf(dest, &d) || !ViewOf(src, &s) || width < 0 || height < 0) return FALSE;
    // A DC without a bitmap counts as success with nothing drawn.
    if (!d.bitmap || !s.bitmap) return TRUE;
    Draw(d, &s, Operation{Operation::Kind::Blit, x, y, width, height, srcX, srcY, width, height});
    return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
    // Equal sizes need no scaling, and BitBlt makes the remaining checks, including the one for
    // negative sizes.
    if (width == srcWidth && height == srcHeight) return BitBlt(dest, x, y, width, height, src, srcX, srcY, rop);
    DcView d, s;
    if (rop != SRCCOPY || !ViewOf(dest, &d) || !ViewOf(src, &s) || width < 0 || height < 0 || srcWidth < 0 ||
        srcHeight < 0)
        return FALSE;
    if (!d.bitmap || !s.bitmap || width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return TRUE;
    Operation stretch{Operation::Kind::Stretch, x, y, width, height, srcX, srcY, srcWidth, srcHeight};
    stretch.mode = DcOf(dest)->stretchMode;
    Draw(d, &s, stretch);
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    COLORREF colour = 0;
    DcView view;
    if (!rect || !BrushColour(brush, &colour) || !ViewOf(hdc, &view)) return 0;
    // A rect from -5 to 20 across, in a drawable area from 0 to 15, is passed on as x = 0, width
    // 15.
    RECT area = Intersect(*rect, view.drawable);
    if (!view.bitmap || IsEmpty(area)) return 1;
    Operation fill{Operation::Kind::Fill, area.left, area.top, area.right - area.left, area.bottom - area.top};
    fill.colour = QuantiseTo(*view.bitmap, colour);
    Draw(view, nullptr, fill);
    return 1;
}

}  // namespace win32
