// The pixel store behind every bitmap, window framebuffer and clipboard image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/gdi/pixel_buffer.h"
#include "platform/win32.h"

namespace win32::core {

// Large enough for any photograph a user edits, small enough that two copies of it fit in memory.
inline constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 27;
inline constexpr int kMaxBitmapSide = 65535;

namespace gdi {
class FrameJournal;
}

// A copy of a framebuffer's pixels is no frame: it keeps no journal.
class JournalHolder {
public:
    JournalHolder() = default;
    JournalHolder(const JournalHolder&) {}
    JournalHolder& operator=(const JournalHolder&) { return *this; }
    ~JournalHolder();
    gdi::FrameJournal* get() const { return journal_; }
    void reset(gdi::FrameJournal* journal);

private:
    gdi::FrameJournal* journal_ = nullptr;
};

// Columns suit the operations, which visit columns; rows suit a desktop, which shows rows.
enum class PixelLayout : std::uint8_t { Columns, Rows };

struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;  // the format it holds: 1, 4, 8, 16, 24 or 32
    bool dibSection = false;
    // Red, green and blue of a 16-bit pixel: 5-5-5 unless a file gave its own.
    std::array<std::uint32_t, 3> masks = {0x7C00, 0x03E0, 0x001F};
    PixelLayout layout = PixelLayout::Columns;
    // Set by the inline SetPixel; every other write path clears `version` instead (Touch).
    bool writtenInline = false;
    std::uint64_t version = 0;
    JournalHolder journal;  // a window's framebuffer alone has one
    std::vector<COLORREF> palette;  // for 1, 4 and 8 bits per pixel
    // Laid out as `layout` says. Every value is already a colour of the bitmap's format.
    PixelBuffer pixels;
    int selectedCount = 0;  // device contexts that hold it

    // Distances in the store between horizontal and vertical neighbours.
    std::ptrdiff_t XStride() const { return layout == PixelLayout::Columns ? height : 1; }
    std::ptrdiff_t YStride() const { return layout == PixelLayout::Columns ? 1 : width; }
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(x) * XStride() + y * YStride());
    }
    std::uint32_t& At(int x, int y) { return pixels[Index(x, y)]; }
    std::uint32_t At(int x, int y) const { return pixels[Index(x, y)]; }
};

// A content version that differs from every earlier one of any bitmap: a stretch whose source
// still has the version it had last time may reuse what it computed then.
std::uint64_t CurrentVersion(Bitmap& bitmap);
// Every write to a bitmap's pixels but the inline SetPixel's ends here, and gives it a new version.
void Touch(Bitmap& bitmap);

}  // namespace win32::core
