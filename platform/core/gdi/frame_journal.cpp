// A canvas repainted on every tick draws the same fills and blits from the same sources into its
// window, and then a few pixels of its own; only those few differ from the last paint. So each
// framebuffer keeps a record of its last paint: its operations, with copies of their small sources
// (a checker tile is loaded afresh for each paint), and what its SetPixel calls overwrote where the
// operations draw. The next paint puts those pixels back at BeginPaint, which leaves the frame as
// the record's operations leave it, and skips its operations for as long as they match the record.
// One that differs, or a read of the frame, takes the frame back to how it was and draws the
// skipped ones after all, so whatever reads the frame sees what it shows.
//
// The same bookkeeping tells the presenter which parts of the frame may have changed.
#include "platform/core/gdi/frame_journal.h"

#include <algorithm>

namespace win32::core::gdi {

namespace {

// What SetPixel overwrote during a paint.
struct LoggedPixel {
    std::uint32_t* at;
    std::uint32_t old;
};

// Far more than the outline of a selection in any window.
constexpr std::size_t kLogCapacity = std::size_t{1} << 16;
// Sources up to this many pixels are kept by their contents, larger ones by their version.
constexpr std::int64_t kSmallSource = 128 * 128;
constexpr int kTile = 16;  // of the damage map
constexpr int kCell = 64;  // of the coverage index

// Where an operation's DCs lie on their bitmaps, which decides what it draws.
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

Placement PlacementOf(const DcView& d, const DcView* s) {
    Placement p{d.dx, d.dy, d.bounds, d.drawable};
    if (s) {
        p.srcDx = s->dx;
        p.srcDy = s->dy;
        p.srcBounds = s->bounds;
    }
    return p;
}

struct RecordedOp {
    Operation op;
    Placement placement;
    int snapshot = -1;               // the kept copy of a small source
    const Bitmap* source = nullptr;  // a large source, known by its version; only ever the last operation
    std::uint64_t version = 0;
    RECT written{};  // frame pixels
};

bool IsFill(const RecordedOp& r) { return r.op.kind == Operation::Kind::Fill; }
// What can be drawn again from the record alone.
bool Redrawable(const RecordedOp& r) { return IsFill(r) || r.snapshot >= 0; }

struct Snapshot {
    Bitmap pixels;
    std::uint64_t sameAs = 0;  // the version of a live bitmap known to hold the same pixels
};

// The rectangles a paint drew, by the cells of the frame they reach.
class Coverage {
public:
    void Build(const std::vector<RecordedOp>& ops, int width, int height) {
        columns_ = (width + kCell - 1) / kCell;
        rows_ = (height + kCell - 1) / kCell;
        first_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
        auto cells = [&](const RECT& r, auto each) {
            for (LONG cy = r.top / kCell; cy <= (r.bottom - 1) / kCell; ++cy)
                for (LONG cx = r.left / kCell; cx <= (r.right - 1) / kCell; ++cx) each(cy * columns_ + cx);
        };
        for (const RecordedOp& r : ops)
            if (!IsEmpty(r.written)) cells(r.written, [&](LONG cell) { ++first_[cell + 1]; });
        for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
        rects_.resize(first_.back());
        std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
        for (const RecordedOp& r : ops)
            if (!IsEmpty(r.written)) cells(r.written, [&](LONG cell) { rects_[next[cell]++] = r.written; });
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
    Repeating,  // the frame is as the record's operations leave it; `matched` of them given again
    Recording,  // the operations are drawn and recorded
};

}  // namespace

struct PaintMemo {
    Painter paint = nullptr;
    std::vector<LoggedPixel> log;  // the paint's pixels so far
    bool overflowed = false;       // more than kLogCapacity of them: some were not logged
    int width = -1, height = -1;   // the frame as the memo knows it

    bool damagedAll = true;
    std::vector<std::uint8_t> damaged;  // tiles changed since the last TakeDamage

    // The last paint.
    bool repeatable = false;
    std::vector<RecordedOp> ops;
    std::vector<Snapshot> snapshots;
    Coverage coverage;
    std::vector<LoggedPixel> under;  // what its SetPixel calls overwrote where its operations draw

    // The paint in progress.
    Mode mode = Mode::Idle;
    std::size_t matched = 0;
    std::vector<std::uint32_t> beforeRepeat;  // the frame at `under`, before it was put back
    std::vector<RecordedOp> recording;
    bool mixed = false;  // blits from no bitmap or from the frame, or operations after pixels: not repeatable
};

namespace {

using Memo = PaintMemo;

bool Painted(const Memo& m) { return !m.log.empty() || m.overflowed; }

POINT PositionOf(const Bitmap& frame, const std::uint32_t* at) {
    auto index = static_cast<std::size_t>(at - frame.pixels.data());
    return POINT{static_cast<LONG>(index % frame.width), static_cast<LONG>(index / frame.width)};
}

int TileColumns(const Memo& m) { return (m.width + kTile - 1) / kTile; }

void DamageRect(Memo& m, const RECT& r) {
    if (m.damagedAll || IsEmpty(r)) return;
    int columns = TileColumns(m);
    for (LONG ty = r.top / kTile; ty <= (r.bottom - 1) / kTile; ++ty)
        std::fill_n(m.damaged.begin() + ty * columns + r.left / kTile, (r.right - 1) / kTile - r.left / kTile + 1, 1);
}

void DamagePixel(Memo& m, const Bitmap& frame, const std::uint32_t* at) {
    if (m.damagedAll) return;
    POINT p = PositionOf(frame, at);
    m.damaged[static_cast<std::size_t>(p.y / kTile) * TileColumns(m) + p.x / kTile] = 1;
}

// The paint's pixels are damage once it ends.
void TakeLog(Memo& m, const Bitmap& frame) {
    if (m.overflowed) m.damagedAll = true;
    for (const LoggedPixel& p : m.log) DamagePixel(m, frame, p.at);
    m.log.clear();
    m.overflowed = false;
}

// Another size: nothing of the record holds any more.
void CatchUp(Memo& m, const Bitmap& frame) {
    if (frame.width == m.width && frame.height == m.height) return;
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

bool SameContent(const Bitmap& a, const Bitmap& b) {
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel && a.layout == b.layout &&
           a.masks == b.masks && a.palette == b.palette && a.pixels.size() == b.pixels.size() &&
           std::equal(a.pixels.data(), a.pixels.data() + a.pixels.size(), b.pixels.data());
}

bool Small(const Bitmap& b) { return std::int64_t{b.width} * b.height <= kSmallSource; }

int SnapshotOf(Memo& m, Bitmap& source) {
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

bool Matches(Memo& m, const RecordedOp& r, const Operation& op, const DcView& d, const DcView* s) {
    if (!(r.op == op) || !(r.placement == PlacementOf(d, s))) return false;
    if (IsFill(r)) return true;
    if (!s || s->bitmap == d.bitmap) return false;
    std::uint64_t version = CurrentVersion(*s->bitmap);
    if (r.snapshot < 0) return s->bitmap == r.source && version == r.version;
    Snapshot& kept = m.snapshots[static_cast<std::size_t>(r.snapshot)];
    if (kept.sameAs == version) return true;
    if (!SameContent(kept.pixels, *s->bitmap)) return false;
    kept.sameAs = version;
    return true;
}

// The frame pixels an operation is sure to write: its rectangle within the clip, where a copy's
// source has pixels, all of it for a stretch whose source holds every pixel it reads; none when
// it reads the frame itself.
RECT SureCover(const Bitmap& frame, const Operation& op, const DcView& d, const DcView* s) {
    using Wide = std::int64_t;
    Wide left = std::max<Wide>(op.x, d.drawable.left), top = std::max<Wide>(op.y, d.drawable.top);
    Wide right = std::min<Wide>(Wide{op.x} + op.width, d.drawable.right);
    Wide bottom = std::min<Wide>(Wide{op.y} + op.height, d.drawable.bottom);
    if (s && s->bitmap == &frame) return RECT{};
    if (s && op.kind == Operation::Kind::Blit) {
        Wide dx = Wide{op.x} - op.srcX, dy = Wide{op.y} - op.srcY;
        left = std::max(left, s->bounds.left + dx);
        top = std::max(top, s->bounds.top + dy);
        right = std::min(right, s->bounds.right + dx);
        bottom = std::min(bottom, s->bounds.bottom + dy);
    } else if (s && (op.srcX < s->bounds.left || op.srcY < s->bounds.top ||
                     Wide{op.srcX} + op.srcWidth > s->bounds.right || Wide{op.srcY} + op.srcHeight > s->bounds.bottom)) {
        return RECT{};
    }
    if (left >= right || top >= bottom) return RECT{};
    return RECT{static_cast<LONG>(left + d.dx), static_cast<LONG>(top + d.dy), static_cast<LONG>(right + d.dx),
                static_cast<LONG>(bottom + d.dy)};
}

// What of r lies outside cover, when that is one rectangle; else all of r.
RECT Uncovered(const RECT& r, const RECT& cover) {
    if (IsEmpty(cover)) return r;
    bool across = cover.left <= r.left && cover.right >= r.right;
    bool down = cover.top <= r.top && cover.bottom >= r.bottom;
    if (across && down) return RECT{};
    RECT rest = r;
    if (across && cover.top <= r.top && cover.bottom > r.top) rest.top = cover.bottom;
    else if (across && cover.bottom >= r.bottom && cover.top < r.bottom) rest.bottom = cover.top;
    else if (down && cover.left <= r.left && cover.right > r.left) rest.left = cover.right;
    else if (down && cover.right >= r.right && cover.left < r.right) rest.right = cover.left;
    return rest;
}

// The paint went another way than the last one, or the frame is to be read: the frame goes back to
// how it was before the paint began, the operations skipped so far are drawn after all, and the
// paint's own pixels again. What the operation that went another way is sure to draw over is left
// for it: after an edit, the image covers the erased and tiled window. A paint with pixels before
// an operation is not repeatable, so what they overwrote no longer matters.
void Diverge(Memo& m, Bitmap& frame, const RECT& cover) {
    m.mode = Mode::Recording;
    if (m.matched == m.ops.size()) {
        m.recording = m.ops;
        m.mixed = Painted(m);
        return;
    }
    std::vector<std::uint32_t> finals(m.log.size());
    for (std::size_t i = 0; i < m.log.size(); ++i) finals[i] = *m.log[i].at;
    for (std::size_t i = 0; i < m.under.size(); ++i) *m.under[i].at = m.beforeRepeat[i];
    m.recording.assign(m.ops.begin(), m.ops.begin() + static_cast<std::ptrdiff_t>(m.matched));
    for (const RecordedOp& r : m.recording) {
        RECT rest = Uncovered(r.written, cover);
        if (IsEmpty(rest)) continue;
        const Placement& p = r.placement;
        DcView dest{&frame, p.destDx, p.destDy, p.destBounds, p.drawable};
        if (IsFill(r)) {
            Operation part = r.op;
            part.x = rest.left - p.destDx;
            part.y = rest.top - p.destDy;
            part.width = rest.right - rest.left;
            part.height = rest.bottom - rest.top;
            DamageRect(m, m.paint(dest, nullptr, part));
            continue;
        }
        Snapshot& kept = m.snapshots[static_cast<std::size_t>(r.snapshot)];
        DcView source{&kept.pixels, p.srcDx, p.srcDy, p.srcBounds, p.srcBounds};
        DamageRect(m, m.paint(dest, &source, r.op));
    }
    for (std::size_t i = 0; i < m.log.size(); ++i) *m.log[i].at = finals[i];
    m.mixed = Painted(m);
    Touch(frame);
}

// What the paint's SetPixel calls overwrote where its operations draw: elsewhere the next paint's
// operations leave the frame as it is, and so must the record.
void KeepUnder(Memo& m, const Bitmap& frame) {
    m.under.clear();
    for (const LoggedPixel& p : m.log)
        if (POINT at = PositionOf(frame, p.at); m.coverage.Covers(at.x, at.y)) m.under.push_back(p);
}

// Drops the copies no recorded operation uses any more.
void KeepUsedSnapshots(Memo& m) {
    std::vector<int> renumbered(m.snapshots.size(), -1);
    std::vector<Snapshot> used;
    for (RecordedOp& r : m.ops) {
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

void FinishPaint(Memo& m, Bitmap& frame) {
    CatchUp(m, frame);
    if (m.mode == Mode::Repeating && m.matched < m.ops.size()) Diverge(m, frame, RECT{});
    if (m.mode == Mode::Recording) {
        m.ops = std::move(m.recording);
        m.recording.clear();
        bool largeOnlyLast = true;
        for (std::size_t i = 0; i + 1 < m.ops.size(); ++i) largeOnlyLast = largeOnlyLast && Redrawable(m.ops[i]);
        m.repeatable = !m.mixed && largeOnlyLast;
        KeepUsedSnapshots(m);
        m.coverage.Build(m.ops, frame.width, frame.height);
    }
    m.repeatable = m.repeatable && !m.overflowed;
    KeepUnder(m, frame);
    TakeLog(m, frame);
    m.mode = Mode::Idle;
}

}  // namespace

FrameJournal::FrameJournal(Painter paint) : m_(std::make_unique<Memo>()) { m_->paint = paint; }
FrameJournal::~FrameJournal() = default;

void FrameJournal::BeginPaint(Bitmap& frame) {
    Memo& m = *m_;
    if (m.mode != Mode::Idle) FinishPaint(m, frame);
    CatchUp(m, frame);
    m.mode = Mode::Recording;
    m.recording.clear();
    m.mixed = false;
    if (!m.repeatable) return;
    m.beforeRepeat.resize(m.under.size());
    for (std::size_t i = 0; i < m.under.size(); ++i) m.beforeRepeat[i] = *m.under[i].at;
    for (std::size_t i = m.under.size(); i-- > 0;) {
        *m.under[i].at = m.under[i].old;
        DamagePixel(m, frame, m.under[i].at);
    }
    Touch(frame);
    m.mode = Mode::Repeating;
    m.matched = 0;
}

void FrameJournal::EndPaint(Bitmap& frame) {
    if (m_->mode != Mode::Idle) FinishPaint(*m_, frame);
}

bool FrameJournal::Skips(Bitmap& frame, const Operation& op, const DcView& d, const DcView* s) {
    Memo& m = *m_;
    CatchUp(m, frame);
    if (m.mode != Mode::Repeating) return false;
    if (!Painted(m) && m.matched < m.ops.size() && Matches(m, m.ops[m.matched], op, d, s)) {
        ++m.matched;
        return true;
    }
    Diverge(m, frame, SureCover(frame, op, d, s));
    return false;
}

void FrameJournal::Drew(Bitmap& frame, const Operation& op, const DcView& d, const DcView* s, const RECT& written) {
    Memo& m = *m_;
    DamageRect(m, written);
    if (m.mode == Mode::Idle) {
        m.repeatable = false;
        return;
    }
    bool fill = op.kind == Operation::Kind::Fill;
    m.mixed = m.mixed || (!fill && s->bitmap == &frame) || Painted(m);
    if (m.mixed) return;
    RecordedOp r{op, PlacementOf(d, s)};
    r.written = written;
    if (!fill && Small(*s->bitmap)) {
        r.snapshot = SnapshotOf(m, *s->bitmap);
    } else if (!fill) {
        r.source = s->bitmap;
        r.version = CurrentVersion(*s->bitmap);
    }
    m.recording.push_back(r);
}

void FrameJournal::Pixel(Bitmap& frame, std::uint32_t* at) {
    Memo& m = *m_;
    CatchUp(m, frame);
    if (m.mode == Mode::Idle) {
        // Drawing the record does not know of.
        m.repeatable = false;
        DamagePixel(m, frame, at);
    } else if (m.log.size() < kLogCapacity) {
        m.log.push_back(LoggedPixel{at, *at});
    } else {
        // A pixel not logged could not be set again after a redraw: the redraw comes first.
        if (m.mode == Mode::Repeating) Diverge(m, frame, RECT{});
        m.overflowed = true;
    }
}

void FrameJournal::BeforeRead(Bitmap& frame) {
    CatchUp(*m_, frame);
    if (m_->mode == Mode::Repeating) Diverge(*m_, frame, RECT{});
}

void FrameJournal::Resized() {
    // The log points into the pixels that are gone; the next look at the frame finds it resized.
    m_->log.clear();
    m_->overflowed = false;
    m_->width = -1;
}

bool FrameJournal::TakeDamage(Bitmap& frame, std::vector<RECT>* spans) {
    Memo& m = *m_;
    CatchUp(m, frame);
    if (m.mode != Mode::Idle) return false;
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

}  // namespace win32::core::gdi

namespace win32::core {

JournalHolder::~JournalHolder() { delete journal_; }

void JournalHolder::reset(gdi::FrameJournal* journal) {
    delete journal_;
    journal_ = journal;
}

}  // namespace win32::core
