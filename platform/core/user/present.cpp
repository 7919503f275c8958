// Presenting: a top-level window's framebuffer is compared with the frame the back end was last
// given, and only the few rectangles that changed are handed over. A paint redraws the whole
// canvas on every tick; comparing afterwards, not while drawing, sees through drawing that covers
// itself (the checker under the image) and finds the few pixels the marquee moved. When the GDI
// knows which parts of the frame were drawn since, only those are compared.
#include <algorithm>
#include <cstring>

#include "platform/core/gdi/internal.h"
#include "platform/core/user/model.h"

namespace win32::core::user {

namespace {

constexpr int kBlock = 8;
// Changes this close together, along a row or down a column, are handed over as one rectangle.
constexpr int kColumnGapBlocks = 2;
constexpr LONG kRowGap = 8;
// Beyond this many rectangles the bounding one is handed over instead.
constexpr std::size_t kMaxRectangles = 64;

bool BlockDiffers(const std::uint32_t* a, const std::uint32_t* b, int n) {
    std::uint32_t any = 0;
    for (int k = 0; k < n; ++k) any |= a[k] ^ b[k];
    return any != 0;
}

// The runs of pixels of one row that differ, a run swallowing equal stretches shorter than
// kColumnGapBlocks blocks.
template <typename Found>
void ChangedRuns(const std::uint32_t* now, const std::uint32_t* before, int left, int right, Found found) {
    int x = left;
    while (x < right) {
        constexpr int kStretch = 8 * kBlock;  // most of a repainted frame is what it was
        while (x + kStretch <= right && !BlockDiffers(now + x, before + x, kStretch)) x += kStretch;
        if (x >= right) break;
        int n = std::min(kBlock, right - x);
        if (!BlockDiffers(now + x, before + x, n)) {
            x += n;
            continue;
        }
        int start = x;
        while (now[start] == before[start]) ++start;
        int lastBlock = x, equalBlocks = 0;
        for (x += n; x < right && equalBlocks < kColumnGapBlocks; x += n) {
            n = std::min(kBlock, right - x);
            if (BlockDiffers(now + x, before + x, n)) {
                lastBlock = x;
                equalBlocks = 0;
            } else {
                ++equalBlocks;
            }
        }
        int end = std::min(lastBlock + kBlock, right);
        while (now[end - 1] == before[end - 1]) --end;
        found(start, end);
    }
}

// Joins each row's runs with runs of the same columns a few rows above.
class Rectangles {
public:
    void Add(LONG left, LONG right, LONG y) {
        bounds_ = list_.empty() && !overflow_ ? RECT{left, y, right, y + 1}
                                               : RECT{std::min(bounds_.left, left), std::min(bounds_.top, y),
                                                      std::max(bounds_.right, right), y + 1};
        if (overflow_) return;
        for (std::size_t i = list_.size(); i-- > 0;) {
            RECT& r = list_[i];
            if (r.bottom < y - kRowGap) continue;
            if (r.left == left && r.right == right) {
                r.bottom = y + 1;
                return;
            }
        }
        list_.push_back(RECT{left, y, right, y + 1});
        if (list_.size() > kMaxRectangles) {
            overflow_ = true;
            list_.clear();
        }
    }
    bool Empty() const { return list_.empty() && !overflow_; }
    std::vector<RECT> Take() { return overflow_ ? std::vector<RECT>{bounds_} : std::move(list_); }
    RECT Bounds() const { return bounds_; }

private:
    std::vector<RECT> list_;
    RECT bounds_{};
    bool overflow_ = false;
};

}  // namespace

void PresentChanges(HWND hwnd, const RECT& area) {
    Window* w = WindowOf(hwnd);
    Backend* backend = GetBackend();
    const Bitmap* frame = w && w->framebuffer ? gdi::BitmapOf(w->framebuffer) : nullptr;
    if (!frame || !backend) return;
    PresentedFrame& shown = w->presented;
    FrameUpdate update;
    RECT whole{0, 0, frame->width, frame->height};
    RECT clip = gdi::Intersect(area, whole);
    bool resized = shown.width != frame->width || shown.height != frame->height;
    std::vector<RECT> spans{clip};
    // Damage outside a smaller area must stay for a later present, so only a whole one takes it.
    if (std::vector<RECT> damage; (resized || gdi::SameRect(clip, whole)) &&
                                  gdi::TakeSurfaceDamage(w->framebuffer, &damage))
        spans = std::move(damage);
    if (resized) {
        shown.width = frame->width;
        shown.height = frame->height;
        shown.pixels.assign(frame->pixels.begin(), frame->pixels.end());
        update.bounds = RECT{0, 0, frame->width, frame->height};
        update.changed = {update.bounds};
    } else {
        Rectangles changed;
        for (std::size_t band = 0; band < spans.size();) {
            std::size_t end = band;
            while (end < spans.size() && spans[end].top == spans[band].top) ++end;
            for (LONG y = spans[band].top; y < spans[band].bottom; ++y) {
                const std::uint32_t* now = frame->pixels.data() + static_cast<std::size_t>(y) * frame->width;
                std::uint32_t* before = shown.pixels.data() + static_cast<std::size_t>(y) * frame->width;
                for (std::size_t s = band; s < end; ++s)
                    ChangedRuns(now, before, spans[s].left, spans[s].right, [&](int x0, int x1) {
                        std::memcpy(before + x0, now + x0, static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t));
                        changed.Add(x0, x1, y);
                    });
            }
            band = end;
        }
        if (changed.Empty()) return;
        update.bounds = changed.Bounds();
        update.changed = changed.Take();
    }
    if (gdi::IsEmpty(update.bounds)) return;
    update.pixels = shown.pixels.data();
    update.width = shown.width;
    update.height = shown.height;
    update.stride = shown.width;
    backend->Present(hwnd, update);
}

}  // namespace win32::core::user
