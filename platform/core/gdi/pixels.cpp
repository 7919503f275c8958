// Direct pixel access: the records behind the inline GetPixel/SetPixel, kept current for every DC,
// the format conversion those leave to the core, and whole columns of 32-bpp bitmaps.
#include <immintrin.h>

#include "platform/core/gdi/internal.h"
#include "platform/core/gdi/state.h"
#include "platform/core/world.h"

// What the fast path shows while no table is published: the record of no DC, whose rectangle is empty.
namespace win32::detail {
namespace {
bool g_nowhere = false;
constexpr DcFastPath NoDc() {
    DcFastPath f{};
    f.written = &g_nowhere;
    return f;
}
constinit DcFastPath g_noDc = NoDc();
}
DcFastPath* g_dcFastPaths = &g_noDc;
std::uintptr_t g_dcFastPathCount = 1;
}  // namespace win32::detail

namespace win32::core::gdi {

namespace {

std::uintptr_t SlotOf(HDC hdc) {
    return reinterpret_cast<std::uintptr_t>(hdc) >> detail::kHandleIndexShift & detail::kHandleIndexMask;
}

}  // namespace

FastPathTable::FastPathTable() : records_(1, detail::NoDc()) { Publish(); }

FastPathTable::~FastPathTable() {
    detail::g_dcFastPaths = &detail::g_noDc;
    detail::g_dcFastPathCount = 1;
}

void FastPathTable::Publish() {
    detail::g_dcFastPaths = records_.data();
    detail::g_dcFastPathCount = records_.size();
}

detail::DcFastPath& FastPathTable::At(std::uintptr_t slot) {
    if (slot >= records_.size()) {
        records_.resize(slot + 1, detail::NoDc());
        Publish();
    }
    return records_[slot];
}

void FastPathTable::Clear(std::uintptr_t slot) {
    if (slot < records_.size()) records_[slot] = detail::NoDc();
}

void RefreshFastPath(HDC hdc) {
    detail::DcFastPath& f = S().fastPaths.At(SlotOf(hdc));
    f = detail::NoDc();
    const DeviceContext* dc = DcOf(hdc);
    DcView view;
    if (!dc || dc->kind != DcKind::Memory || !ViewOf(*dc, &view) || !view.bitmap || IsEmpty(view.drawable)) return;
    // A memory DC's view is its whole bitmap, from (0, 0).
    Bitmap& b = *view.bitmap;
    f.handle = reinterpret_cast<std::uintptr_t>(hdc);
    f.origin = b.pixels.data();
    f.xStride = b.XStride();
    f.yStride = b.YStride();
    f.width = static_cast<std::uintptr_t>(b.width);
    f.height = static_cast<std::uintptr_t>(b.height);
    f.directWrite = b.bitsPerPixel >= 24;
    f.written = &b.writtenInline;
}

void ClearFastPath(HDC hdc) { S().fastPaths.Clear(SlotOf(hdc)); }

}  // namespace win32::core::gdi

namespace win32 {

using namespace core::gdi;

#if defined(__x86_64__)
namespace {

// count pixels, a multiple of 8, to an address aligned to 32 bytes.
[[gnu::target("avx2")]] void StreamLines(DWORD* to, const DWORD* from, int count) {
    for (int i = 0; i < count; i += 8)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
}

}  // namespace
#endif

BOOL GetBitmapColumn(HDC hdc, int x, int firstRow, int lastRow, COLUMN_SPAN* span) {
    // Only a memory DC hands out columns, and it draws its bitmap unclipped: no view is needed.
    const DeviceContext* dc = DcOf(hdc);
    core::Bitmap* bitmap = span && dc && dc->kind == DcKind::Memory ? S().bitmaps.Get(dc->bitmap) : nullptr;
    if (!bitmap) return FALSE;
    core::Bitmap& b = *bitmap;
    if (b.bitsPerPixel != 32 || b.layout != core::PixelLayout::Columns || x < 0 || x >= b.width) return FALSE;
    int first = firstRow > 0 ? firstRow : 0;
    int last = lastRow < b.height - 1 ? lastRow : b.height - 1;
    if (first > last) return FALSE;
    span->bits = b.pixels.data() + b.Index(x, first);
    span->first = first;
    span->last = last;
    core::Touch(b);  // the caller may write through the pointer
    return TRUE;
}

void StreamBitmapColumn(DWORD* to, const DWORD* from, int count) {
    int i = 0;
#if defined(__x86_64__)
    // 32-byte stores only: 16-byte ones measured no faster than plain stores for the heavier rules,
    // and 64-byte ones slower still.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        for (; i < count && reinterpret_cast<std::uintptr_t>(to + i) % 32 != 0; ++i) to[i] = from[i];
        const int whole = i + (count - i) / 8 * 8;
        StreamLines(to + i, from + i, whole - i);
        i = whole;
    }
#endif
    for (; i < count; ++i) to[i] = from[i];
}

}  // namespace win32

namespace win32::detail {

using namespace core::gdi;

COLORREF QuantiseForDc(HDC hdc, COLORREF color) {
    DcView view;
    if (!ViewOf(hdc, &view) || !view.bitmap) return color & 0xFFFFFF;
    return QuantiseTo(*view.bitmap, color);
}

}  // namespace win32::detail
