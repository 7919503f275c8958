// A canvas repainted on every tick draws the same blits from the same sources into its window, and
// then a few pixels of its own; only those few differ from the last paint. So each framebuffer
// keeps a record of its last paint: its blits, with copies of their small sources (a checker tile
// is loaded afresh for each paint), and what its SetPixel calls overwrote where the blits draw.
// The next paint puts those pixels back at BeginPaint, which leaves the frame as the record's
// blits leave it, and skips its blits for as long as they match the record. One that differs
// takes the frame back to how it was and draws the skipped ones after all. A read of the frame
// during such a paint sees it as the record's blits leave it.
//
// The same bookkeeping tells the presenter which parts of the frame may have changed.
#include "platform/core/gdi/repeated_paints.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/core/gdi/internal.h"
#include "platform/core/world.h"

namespace win32::core::gdi {

namespace {

using detail::PixelLogEntry;

// Far more than the outline of a selection in any window.
constexpr std::size_t kLogCapacity = std::size_t{1} << 16;
// Sources up to this many pixels are kept by their contents, larger ones by their version.
constexpr std::int64_t kSmallSource = 128 * 128;
constexpr int kTile = 16;  // of the damage map
constexpr int kCell = 64;  // of the coverage index

// Where a blit's DCs lie on their bitmaps, which decides what it draws.
struct Placement {
    int destDx = 0, destDy = 0;
    RECT destBounds{}, drawable{};
    int srcDx = 0, srcDy = 0;
    RECT srcBounds{};
    bool operator==(const Placement& o) const {
        return destDx == o.destDx && destDy == o.destDy && SameRect(destBounds, o.destBounds) &&
               SameRect(drawable, o.drawable) && srcDx == o.srcDx && srcDy == o.srcDy &&
               SameRect(srcBounds, o.srcBounds);
    }
};

Placement PlacementOf(const DcView& d, const DcView& s) {
    return Placement{d.dx, d.dy, d.bounds, d.drawable, s.dx, s.dy, s.bounds};
}

struct RecordedBlit {
    SurfaceBlit blit;
    Placement placement;
    int snapshot = -1;               // the kept copy of a small source
    const Bitmap* source = nullptr;  // a large source, known by its version; only ever the last blit
    std::uint64_t version = 0;
    RECT written{};  // frame pixels
};

struct Snapshot {
    Bitmap pixels;
    std::uint64_t sameAs = 0;  // the version of a live bitmap known to hold the same pixels
};

// The rectangles of a paint's blits, by the cells of the frame they reach.
class Coverage {
public:
    void Build(const std::vector<RecordedBlit>& blits, int width, int height) {
        columns_ = (width + kCell - 1) / kCell;
        rows_ = (height + kCell - 1) / kCell;
        first_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
        auto cells = [&](const RECT& r, auto each) {
            for (LONG cy = r.top / kCell; cy <= (r.bottom - 1) / kCell; ++cy)
                for (LONG cx = r.left / kCell; cx <= (r.right - 1) / kCell; ++cx) each(cy * columns_ + cx);
        };
        for (const RecordedBlit& b : blits)
            if (!IsEmpty(b.written)) cells(b.written, [&](LONG cell) { ++first_[cell + 1]; });
        for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
        rects_.resize(first_.back());
        std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
        for (const RecordedBlit& b : blits)
            if (!IsEmpty(b.written)) cells(b.written, [&](LONG cell) { rects_[next[cell]++] = b.written; });
    }
    bool Covers(LONG x, LONG y) const {
        std::size_t cell = static_cast<std::size_t>(y / kCell) * columns_ + x / kCell;
        return std::any_of(rects_.begin() + first_[cell], rects_.begin() + first_[cell + 1], [&](const RECT& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
    }

private:
    int columns_ = 0, rows_ = 0;
    std::vector<std::uint32_t> first_;
    std::vector<RECT> rects_;
};

enum class Mode : std::uint8_t {
    Idle,       // no paint in progress
    Repeating,  // the frame is as the record's blits leave it; `matched` of them given again
    Recording,  // the blits are drawn and recorded
};

struct SurfaceMemo {
    SurfaceMemo() = default;
    SurfaceMemo(const SurfaceMemo&) = delete;  // the fast paths point at the log

    // Left unwritten: the pages a log never reaches cost nothing, and a dialog's frame needs none.
    std::unique_ptr<PixelLogEntry[]> entries = std::make_unique_for_overwrite<PixelLogEntry[]>(kLogCapacity);
    detail::PixelLog log{entries.get(), 0, kLogCapacity};
    // The frame as the memo knows it: a version it did not see means a write it did not see.
    int width = -1, height = -1;
    std::uint64_t version = 0;

    bool damagedAll = true;
    std::vector<std::uint8_t> damaged;  // tiles changed since the last TakeSurfaceDamage

    // The last paint.
    bool repeatable = false;
    std::vector<RecordedBlit> blits;
    std::vector<Snapshot> snapshots;
    Coverage coverage;
    std::vector<PixelLogEntry> under;  // what its SetPixel calls overwrote where its blits draw

    // The paint in progress.
    Mode mode = Mode::Idle;
    std::size_t matched = 0;
    std::vector<std::uint32_t> beforeRepeat;  // the frame at `under`, before it was put back
    std::vector<RecordedBlit> recording;
    bool mixed = false;  // drawing other than blits, or blits after pixels: not repeatable
};

}  // namespace

struct PaintMemos {
    std::unordered_map<std::uintptr_t, SurfaceMemo> bySurface;
};
void PartDeleter::operator()(PaintMemos* part) const { delete part; }

namespace {

std::unordered_map<std::uintptr_t, SurfaceMemo>& Memos() { return MadeOnFirstUse(S().paintMemos).bySurface; }

SurfaceMemo* MemoOf(const DeviceContext& dc) {
    if (dc.kind != DcKind::Surface) return nullptr;
    auto it = Memos().find(dc.bitmap);
    return it == Memos().end() ? nullptr : &it->second;
}

bool Overflowed(const SurfaceMemo& m) { return m.log.count > m.log.capacity; }
std::size_t Logged(const SurfaceMemo& m) { return std::min<std::size_t>(m.log.count, m.log.capacity); }

POINT PositionOf(const Bitmap& frame, const std::uint32_t* at) {
    auto index = static_cast<std::size_t>(at - frame.pixels.data());
    return POINT{static_cast<LONG>(index % frame.width), static_cast<LONG>(index / frame.width)};
}

int TileColumns(const SurfaceMemo& m) { return (m.width + kTile - 1) / kTile; }

void DamageRect(SurfaceMemo& m, const RECT& r) {
    if (m.damagedAll || IsEmpty(r)) return;
    int columns = TileColumns(m);
    for (LONG ty = r.top / kTile; ty <= (r.bottom - 1) / kTile; ++ty)
        std::fill_n(m.damaged.begin() + ty * columns + r.left / kTile, (r.right - 1) / kTile - r.left / kTile + 1, 1);
}

void DamagePixel(SurfaceMemo& m, const Bitmap& frame, const std::uint32_t* at) {
    if (m.damagedAll) return;
    POINT p = PositionOf(frame, at);
    m.damaged[static_cast<std::size_t>(p.y / kTile) * TileColumns(m) + p.x / kTile] = 1;
}

// The pixels SetPixel wrote since the log was last read are damage; written outside a paint,
// they are also drawing the record does not know.
void TakeLog(SurfaceMemo& m, const Bitmap& frame) {
    if (Overflowed(m)) m.damagedAll = true;
    for (std::size_t i = 0; i < Logged(m); ++i) DamagePixel(m, frame, m.entries[i].at);
    if (m.mode == Mode::Idle && m.log.count > 0) m.repeatable = false;
    m.log.count = 0;
}

// Another size, or a write the memo was not told of: nothing of the record holds any more.
void CatchUp(SurfaceMemo& m, Bitmap& frame) {
    if (frame.width == m.width && frame.height == m.height && frame.version == m.version) return;
    m.width = frame.width;
    m.height = frame.height;
    m.damaged.assign(static_cast<std::size_t>(TileColumns(m)) * ((m.height + kTile - 1) / kTile), 0);
    m.damagedAll = true;
    m.repeatable = false;
    m.under.clear();
    if (m.mode == Mode::Repeating) {
        m.mode = Mode::Recording;
        m.mixed = true;
    }
}

// After the memo's own writes, and those it was told of.
void Known(SurfaceMemo& m, Bitmap& frame) {
    MarkWritten(frame);
    m.version = CurrentVersion(frame);
}

bool SameContent(const Bitmap& a, const Bitmap& b) {
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel && a.layout == b.layout &&
           a.masks == b.masks && a.palette == b.palette && a.pixels.size() == b.pixels.size() &&
           std::equal(a.pixels.data(), a.pixels.data() + a.pixels.size(), b.pixels.data());
}

bool Small(const Bitmap& b) { return std::int64_t{b.width} * b.height <= kSmallSource; }

int SnapshotOf(SurfaceMemo& m, Bitmap& source) {
    std::uint64_t version = CurrentVersion(source);
    for (std::size_t i = 0; i < m.snapshots.size(); ++i)
        if (m.snapshots[i].sameAs == version || SameContent(m.snapshots[i].pixels, source)) {
            m.snapshots[i].sameAs = version;
            return static_cast<int>(i);
        }
    Snapshot& kept = m.snapshots.emplace_back(Snapshot{source, version});
    kept.pixels.version = 0;
    kept.pixels.writtenInline = false;
    kept.pixels.selectedCount = 0;
    return static_cast<int>(m.snapshots.size() - 1);
}

bool Matches(SurfaceMemo& m, const RecordedBlit& r, const SurfaceBlit& blit, const DcView& d, const DcView& s) {
    if (!(r.blit == blit) || !(r.placement == PlacementOf(d, s)) || s.bitmap == d.bitmap) return false;
    std::uint64_t version = CurrentVersion(*s.bitmap);
    if (r.snapshot < 0) return s.bitmap == r.source && version == r.version;
    Snapshot& kept = m.snapshots[static_cast<std::size_t>(r.snapshot)];
    if (kept.sameAs == version) return true;
    if (!SameContent(kept.pixels, *s.bitmap)) return false;
    kept.sameAs = version;
    return true;
}

DcView ViewFor(Bitmap& frame, const Placement& p) {
    return DcView{&frame, p.destDx, p.destDy, p.destBounds, p.drawable};
}

// The paint went another way than the last one: the frame goes back to how it was before the
// paint began, the blits skipped so far are drawn after all, and the paint's own pixels again.
// A paint with pixels before a blit is not repeatable, so what they overwrote no longer matters.
void Diverge(SurfaceMemo& m, Bitmap& frame) {
    m.mode = Mode::Recording;
    if (m.matched == m.blits.size()) {
        m.recording = m.blits;
        m.mixed = m.log.count > 0;
        return;
    }
    std::size_t logged = Logged(m);
    std::vector<std::uint32_t> finals(logged);
    for (std::size_t i = 0; i < logged; ++i) finals[i] = *m.entries[i].at;
    for (std::size_t i = 0; i < m.under.size(); ++i) *m.under[i].at = m.beforeRepeat[i];
    m.recording.assign(m.blits.begin(), m.blits.begin() + static_cast<std::ptrdiff_t>(m.matched));
    for (const RecordedBlit& r : m.recording) {
        Snapshot& kept = m.snapshots[static_cast<std::size_t>(r.snapshot)];
        DcView source{&kept.pixels, r.placement.srcDx, r.placement.srcDy, r.placement.srcBounds, r.placement.srcBounds};
        DamageRect(m, CopyBetween(ViewFor(frame, r.placement), source, r.blit));
    }
    for (std::size_t i = 0; i < logged; ++i) *m.entries[i].at = finals[i];
    m.mixed = m.log.count > 0;
    Known(m, frame);
}

// What the paint's SetPixel calls overwrote where its blits draw: elsewhere the next paint's
// blits leave the frame as it is, and so must the record.
void KeepUnder(SurfaceMemo& m, const Bitmap& frame) {
    m.under.clear();
    for (std::size_t i = 0; i < Logged(m); ++i)
        if (POINT p = PositionOf(frame, m.entries[i].at); m.coverage.Covers(p.x, p.y)) m.under.push_back(m.entries[i]);
}

// Drops the copies no recorded blit uses any more.
void KeepUsedSnapshots(SurfaceMemo& m) {
    std::vector<int> renumbered(m.snapshots.size(), -1);
    std::vector<Snapshot> used;
    for (RecordedBlit& r : m.blits) {
        if (r.snapshot < 0) continue;
        int& n = renumbered[static_cast<std::size_t>(r.snapshot)];
        if (n < 0) {
            n = static_cast<int>(used.size());
            used.push_back(std::move(m.snapshots[static_cast<std::size_t>(r.snapshot)]));
        }
        r.snapshot = n;
    }
    m.snapshots = std::move(used);
}

void FinishPaint(SurfaceMemo& m, Bitmap& frame) {
    CatchUp(m, frame);
    if (m.mode == Mode::Repeating && m.matched < m.blits.size()) Diverge(m, frame);
    if (m.mode == Mode::Recording) {
        m.blits = std::move(m.recording);
        m.recording.clear();
        bool largeOnlyLast = true;
        for (std::size_t i = 0; i + 1 < m.blits.size(); ++i) largeOnlyLast = largeOnlyLast && m.blits[i].snapshot >= 0;
        m.repeatable = !m.mixed && largeOnlyLast;
        KeepUsedSnapshots(m);
        m.coverage.Build(m.blits, frame.width, frame.height);
    }
    m.repeatable = m.repeatable && !Overflowed(m);
    KeepUnder(m, frame);
    TakeLog(m, frame);
    m.mode = Mode::Idle;
    Known(m, frame);
}

struct Target {
    SurfaceMemo* memo = nullptr;
    Bitmap* frame = nullptr;
};

Target TargetOf(HDC hdc) {
    DeviceContext* dc = DcOf(hdc);
    DcView view;
    if (!dc || !ViewOf(*dc, &view) || !view.bitmap) return {};
    SurfaceMemo* m = MemoOf(*dc);
    return m ? Target{m, view.bitmap} : Target{};
}

}  // namespace

detail::PixelLog* SurfaceLog(std::uintptr_t surface) { return &Memos()[surface].log; }

void BeginSurfacePaint(HDC hdc) {
    auto [m, frame] = TargetOf(hdc);
    if (!m) return;
    if (m->mode != Mode::Idle) FinishPaint(*m, *frame);
    CatchUp(*m, *frame);
    TakeLog(*m, *frame);
    m->mode = Mode::Recording;
    m->recording.clear();
    m->mixed = false;
    if (!m->repeatable) return;
    m->beforeRepeat.resize(m->under.size());
    for (std::size_t i = 0; i < m->under.size(); ++i) m->beforeRepeat[i] = *m->under[i].at;
    for (std::size_t i = m->under.size(); i-- > 0;) {
        *m->under[i].at = m->under[i].old;
        DamagePixel(*m, *frame, m->under[i].at);
    }
    Known(*m, *frame);
    m->mode = Mode::Repeating;
    m->matched = 0;
}

void EndSurfacePaint(HDC hdc) {
    auto [m, frame] = TargetOf(hdc);
    if (m && m->mode != Mode::Idle) FinishPaint(*m, *frame);
}

bool BeforeSurfaceWrite(const DeviceContext& dest, const DcView& d, const SurfaceBlit* blit, const DcView* s) {
    SurfaceMemo* m = MemoOf(dest);
    if (!m || !d.bitmap) return false;
    CatchUp(*m, *d.bitmap);
    if (m->mode != Mode::Repeating) return false;
    if (blit && s && m->log.count == 0 && m->matched < m->blits.size() &&
        Matches(*m, m->blits[m->matched], *blit, d, *s)) {
        ++m->matched;
        return true;
    }
    Diverge(*m, *d.bitmap);
    return false;
}

void AfterSurfaceWrite(const DeviceContext& dest, const DcView& d, const RECT& written, const SurfaceBlit* blit,
                       const DcView* s) {
    SurfaceMemo* m = MemoOf(dest);
    if (!m || !d.bitmap) return;
    DamageRect(*m, written);
    if (m->mode == Mode::Idle) {
        m->repeatable = false;
    } else if (m->mode == Mode::Recording) {
        m->mixed = m->mixed || !blit || !s || s->bitmap == d.bitmap || m->log.count > 0;
        if (blit && s && !m->mixed) {
            RecordedBlit r{*blit, PlacementOf(d, *s)};
            r.written = written;
            if (Small(*s->bitmap)) {
                r.snapshot = SnapshotOf(*m, *s->bitmap);
            } else {
                r.source = s->bitmap;
                r.version = CurrentVersion(*s->bitmap);
            }
            m->recording.push_back(r);
        }
    }
    Known(*m, *d.bitmap);
}

bool TakeSurfaceDamage(HBITMAP surface, std::vector<RECT>* spans) {
    spans->clear();
    auto it = Memos().find(reinterpret_cast<std::uintptr_t>(surface));
    Bitmap* frame = BitmapOf(surface);
    if (it == Memos().end() || !frame) return false;
    SurfaceMemo& m = it->second;
    CatchUp(m, *frame);
    if (m.mode != Mode::Idle) return false;
    TakeLog(m, *frame);
    bool all = m.damagedAll;
    m.damagedAll = false;
    int columns = TileColumns(m);
    for (int ty = 0; ty * kTile < m.height; ++ty) {
        std::uint8_t* row = m.damaged.data() + static_cast<std::size_t>(ty) * columns;
        for (int tx = 0; tx < columns;) {
            if (!row[tx]) {
                ++tx;
                continue;
            }
            int start = tx;
            while (tx < columns && row[tx]) row[tx++] = 0;
            if (!all)
                spans->push_back(RECT{start * kTile, ty * kTile, std::min(tx * kTile, m.width),
                                      std::min((ty + 1) * kTile, m.height)});
        }
    }
    return !all;
}

void SurfaceResized(std::uintptr_t surface) {
    auto it = Memos().find(surface);
    if (it == Memos().end()) return;
    // The log points into the pixels that are gone; the next look at the frame finds it resized.
    it->second.log.count = 0;
    it->second.width = -1;
}

void ForgetSurface(std::uintptr_t surface) { Memos().erase(surface); }

}  // namespace win32::core::gdi
