// An icon or cursor file is a directory of images; each image is a DIB whose header gives twice
// the picture's height, followed by the XOR colours and a 1-bit AND mask, both bottom-up. The
// colour part goes through the platform's bitmap loader. An animated cursor is a RIFF form of
// chunks: "anih" (counts, default rate, flags), "rate" and "seq " (per step), and a "LIST" of
// type "fram" whose "icon" chunks are whole ICO or CUR files.
#include "platform/core/codecs/icon_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/core/codecs/bmp_decoder.h"

namespace win32::core {
namespace {

constexpr int kMaxSide = 256;
// However the directories repeat or point at one image, no file decodes into more than this.
constexpr std::size_t kMaxTotalPixels = std::size_t{1} << 22;
constexpr std::uint32_t kMaxFrames = 1024;
constexpr std::uint32_t kMaxSteps = 4096;
constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kDirectoryEntry = 16;
constexpr std::uint32_t kAnihSize = 36;
constexpr std::uint32_t kFramesAreIcons = 1;
constexpr std::uint32_t kHasSequence = 2;

std::uint32_t U16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::size_t Stride(std::int64_t width, std::uint32_t bits) { return static_cast<std::size_t>((width * bits + 31) / 32 * 4); }

bool Known(std::uint32_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

// One image of [p, p + n): its colours through the bitmap loader, its transparency from the AND
// mask or, when a 32-bit image has any, from its alpha channel.
bool DecodeImage(const std::uint8_t* p, std::size_t n, IconImage* out) {
    if (n < 40) return false;
    const std::uint32_t headerSize = U32(p);
    if (headerSize < 40 || headerSize > n) return false;
    const auto width = static_cast<std::int32_t>(U32(p + 4));
    const auto doubleHeight = static_cast<std::int32_t>(U32(p + 8));
    const std::uint32_t bits = U16(p + 14), compression = U32(p + 16), used = U32(p + 32);
    const std::int32_t height = doubleHeight / 2;
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || !Known(bits) || compression != 0) return false;
    const std::size_t fullPalette = bits <= 8 ? std::size_t{1} << bits : 0;
    const std::size_t paletteBytes = 4 * (used == 0 || used > fullPalette ? fullPalette : used);
    const std::size_t colourStride = Stride(width, bits), maskStride = Stride(width, 1);
    const std::size_t colourStart = headerSize + paletteBytes;
    const std::size_t maskStart = colourStart + colourStride * static_cast<std::size_t>(height);
    if (maskStart + maskStride * static_cast<std::size_t>(height) > n) return false;

    std::vector<std::uint8_t> bmp(kFileHeader + maskStart);
    bmp[0] = 'B';
    bmp[1] = 'M';
    Put32(bmp.data() + 2, static_cast<std::uint32_t>(bmp.size()));
    Put32(bmp.data() + 10, static_cast<std::uint32_t>(kFileHeader + colourStart));
    std::memcpy(bmp.data() + kFileHeader, p, maskStart);
    Put32(bmp.data() + kFileHeader + 8, static_cast<std::uint32_t>(height));
    Bitmap colours;
    if (!DecodeBmp(bmp.data(), bmp.size(), &colours) || colours.width != width || colours.height != height) return false;

    // Rows are stored bottom-up; y counts from the top.
    auto alphaAt = [&](int x, int y) { return p[colourStart + colourStride * (height - 1 - y) + 4 * x + 3]; };
    auto masked = [&](int x, int y) { return (p[maskStart + maskStride * (height - 1 - y) + x / 8] >> (7 - x % 8)) & 1; };
    bool hasAlpha = false;
    for (int y = 0; bits == 32 && !hasAlpha && y < height; ++y)
        for (int x = 0; x < width && !hasAlpha; ++x) hasAlpha = alphaAt(x, y) != 0;

    IconImage image;
    image.width = width;
    image.height = height;
    image.argb.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t alpha = hasAlpha ? alphaAt(x, y) : masked(x, y) ? 0 : 0xFF;
            image.argb[static_cast<std::size_t>(y) * width + x] = alpha ? ArgbOf(colours.At(x, y), alpha) : 0;
        }
    *out = std::move(image);
    return true;
}

// The images of an ICO or CUR file, each taken from the budget of pixels.
bool DecodeDirectory(const std::uint8_t* data, std::size_t size, std::size_t* pixelBudget, std::vector<IconImage>* images) {
    if (!data || size < 6 || U16(data) != 0) return false;
    const std::uint32_t type = U16(data + 2), count = U16(data + 4);
    if ((type != 1 && type != 2) || count == 0 || 6 + kDirectoryEntry * count > size) return false;
    std::vector<IconImage> result;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = data + 6 + kDirectoryEntry * i;
        const std::uint32_t bytes = U32(entry + 8), offset = U32(entry + 12);
        if (offset > size || bytes > size - offset) return false;
        IconImage image;
        if (!DecodeImage(data + offset, bytes, &image) || image.argb.size() > *pixelBudget) return false;
        *pixelBudget -= image.argb.size();
        if (type == 2) {
            image.hotX = std::min<int>(static_cast<int>(U16(entry + 4)), image.width - 1);
            image.hotY = std::min<int>(static_cast<int>(U16(entry + 6)), image.height - 1);
        }
        result.push_back(std::move(image));
    }
    *images = std::move(result);
    return true;
}

struct Chunk {
    const std::uint8_t* id;
    const std::uint8_t* data;
    std::uint32_t size;
};

// The chunks of [p, end) in order; false when one claims more bytes than there are.
bool Chunks(const std::uint8_t* p, const std::uint8_t* end, std::vector<Chunk>* chunks) {
    while (end - p >= 8) {
        const std::uint32_t size = U32(p + 4);
        if (size > static_cast<std::size_t>(end - p - 8)) return false;
        chunks->push_back(Chunk{p, p + 8, size});
        p += 8 + std::min<std::size_t>(size + (size & 1), static_cast<std::size_t>(end - p - 8));
    }
    return p == end;
}

bool Is(const std::uint8_t* id, const char* tag) { return std::memcmp(id, tag, 4) == 0; }

std::vector<std::uint32_t> Values(const Chunk& c) {
    std::vector<std::uint32_t> values(std::min<std::size_t>(c.size / 4, kMaxSteps));
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = U32(c.data + 4 * i);
    return values;
}

bool DecodeAnimated(const std::uint8_t* data, std::size_t size, CursorAnimation* out) {
    const std::uint32_t formSize = U32(data + 4);
    if (formSize < 4 || formSize > size - 8) return false;
    std::vector<Chunk> chunks;
    if (!Chunks(data + 12, data + 8 + formSize, &chunks)) return false;
    const Chunk* header = nullptr;
    std::vector<std::uint32_t> rates, sequence;
    std::vector<Chunk> frames;
    for (const Chunk& c : chunks) {
        if (Is(c.id, "anih") && c.size >= kAnihSize) header = &c;
        if (Is(c.id, "rate")) rates = Values(c);
        if (Is(c.id, "seq ")) sequence = Values(c);
        if (Is(c.id, "LIST") && c.size >= 4 && Is(c.data, "fram")) {
            std::vector<Chunk> inner;
            if (!Chunks(c.data + 4, c.data + c.size, &inner)) return false;
            for (const Chunk& f : inner)
                if (Is(f.id, "icon")) frames.push_back(f);
        }
    }
    if (!header || U32(header->data) != kAnihSize) return false;
    const std::uint32_t frameCount = U32(header->data + 4), stepCount = U32(header->data + 8);
    const std::uint32_t defaultRate = U32(header->data + 28), flags = U32(header->data + 32);
    if (!(flags & kFramesAreIcons) || frameCount == 0 || frameCount > kMaxFrames || frames.size() < frameCount ||
        stepCount == 0 || stepCount > kMaxSteps)
        return false;
    const bool sequenced = flags & kHasSequence;
    if (sequenced ? sequence.size() < stepCount : stepCount != frameCount) return false;
    if (!rates.empty() && rates.size() < stepCount) return false;

    CursorAnimation animation;
    std::size_t budget = kMaxTotalPixels;
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        std::vector<IconImage> images;
        if (!DecodeDirectory(frames[i].data, frames[i].size, &budget, &images)) return false;
        animation.frames.push_back(std::move(images[0]));
    }
    for (std::uint32_t i = 0; i < stepCount; ++i) {
        const std::uint32_t frame = sequenced ? sequence[i] : i;
        if (frame >= frameCount) return false;
        // A step of no time would have a desktop redraw the pointer without pause.
        const std::uint32_t jiffies = std::clamp<std::uint32_t>(rates.empty() ? defaultRate : rates[i], 1, 0xFFFF);
        animation.steps.push_back({static_cast<int>(frame), static_cast<int>(jiffies)});
    }
    *out = std::move(animation);
    return true;
}

}  // namespace

bool DecodeIconFile(const std::uint8_t* data, std::size_t size, std::vector<IconImage>* images) {
    if (!images) return false;
    try {
        std::size_t budget = kMaxTotalPixels;
        return DecodeDirectory(data, size, &budget, images);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool DecodeCursorFile(const std::uint8_t* data, std::size_t size, CursorAnimation* cursor) {
    if (!data || !cursor) return false;
    try {
        if (size >= 12 && Is(data, "RIFF")) return Is(data + 8, "ACON") && DecodeAnimated(data, size, cursor);
        std::size_t budget = kMaxTotalPixels;
        std::vector<IconImage> images;
        if (!DecodeDirectory(data, size, &budget, &images)) return false;
        CursorAnimation still;
        still.frames.push_back(std::move(images[0]));
        still.steps.push_back({0, 0});
        *cursor = std::move(still);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace win32::core
