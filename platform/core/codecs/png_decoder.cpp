// PNG through libspng: every bit depth and colour type, interlaced or not, expanded to 8-bit RGB
// (RGBA where the file has alpha or a transparent colour).
#include <spng.h>

#include <memory>
#include <new>
#include <vector>

#include "platform/core/codecs/color_profile.h"
#include "platform/core/codecs/decoded_rows.h"

namespace win32::core {
namespace {

// Text and other metadata beyond these sizes is a bomb, not a picture.
constexpr std::size_t kChunkLimit = std::size_t{16} << 20;
// Limit for the cached chunks together, four times what a single one may take.
constexpr std::size_t kChunkCacheLimit = std::size_t{64} << 20;

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// Settles the size, the output format and the colour profile in that order, then decodes. out is
// assigned only at the very end, so a failure at any step leaves the caller's bitmap as it was.
DecodeStatus Decode(spng_ctx* ctx, Bitmap* out) {
    spng_ihdr ihdr;
    // Errors about the dimensions are told apart from the rest, so that an oversized picture is
    // not reported as a broken file.
    if (const int error = spng_get_ihdr(ctx, &ihdr))
        return error == SPNG_EWIDTH || error == SPNG_EHEIGHT || error == SPNG_EUSER_WIDTH || error == SPNG_EUSER_HEIGHT ||
                       error == SPNG_EOVERFLOW
                   ? DecodeStatus::TooLarge
                   : DecodeStatus::Damaged;
    // Has to come before the casts to int and the buffer sizes below, which are computed from
    // these two numbers.
    if (!FitsPixelLimit(ihdr.width, ihdr.height)) return DecodeStatus::TooLarge;
    const int width = static_cast<int>(ihdr.width), height = static_cast<int>(ihdr.height);
    spng_trns trns;
    // A tRNS chunk makes pixels transparent without an alpha channel: a palette file that has one
    // is decoded as RGBA, one without it as RGB. spng_get_trns returns 0 when the chunk is there.
    const bool alpha = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                       ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || spng_get_trns(ctx, &trns) == 0;
    const int format = alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    const Samples samples = alpha ? Samples::Rgba8 : Samples::Rgb8;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * BytesPerPixel(samples);

    SrgbConversion profile;
    spng_iccp iccp;
    // A file without an ICC profile is no error: the conversion just stays unprepared, and the
    // Apply calls below are made either way.
    if (spng_get_iccp(ctx, &iccp) == 0)
        profile.Prepare(reinterpret_cast<const std::uint8_t*>(iccp.profile), iccp.profile_len,
                        alpha ? ProfileInput::Rgba8 : ProfileInput::Rgb8);

    Bitmap b;
    StartBitmap(b, width, height);
    // Interlaced rows arrive pass by pass, so they are gathered whole before they are stored.
    const int band = ihdr.interlace_method ? height : kDecodeBandRows;
    // Left unset: a file that ends early fails before its rows are stored.
    const std::size_t rowsBytes = rowBytes * static_cast<std::size_t>(band);
    auto rows = std::make_unique_for_overwrite<std::uint8_t[]>(rowsBytes);
    if (ihdr.interlace_method) {
        if (spng_decode_image(ctx, rows.get(), rowsBytes, format, SPNG_DECODE_TRNS)) return DecodeStatus::Damaged;
        for (int y = 0; y < height; ++y) profile.Apply(&rows[y * rowBytes], &rows[y * rowBytes], width);
        StoreRows(b, 0, height, rows.get(), static_cast<std::ptrdiff_t>(rowBytes), samples);
    } else {
        // With a null buffer and the progressive flag this call only sets the decoder up; the
        // pixels come from the spng_decode_row calls that follow.
        if (spng_decode_image(ctx, nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
            return DecodeStatus::Damaged;
        for (int first = 0; first < height; first += band) {
            const int count = std::min(band, height - first);
            for (int t = 0; t < count; ++t) {
                std::uint8_t* row = &rows[t * rowBytes];
                const int error = spng_decode_row(ctx, row, rowBytes);
                // libspng reports SPNG_EOI together with the last row, so it counts as success
                // there and nowhere else. With a height of 10 it is accepted at first + t == 9; on
                // row 5 it means damage.
                if (error != 0 && !(error == SPNG_EOI && first + t == height - 1)) return DecodeStatus::Damaged;
                profile.Apply(row, row, width);
            }
            StoreRows(b, first, count, rows.get(), static_cast<std::ptrdiff_t>(rowBytes), samples);
        }
    }
    *out = std::move(b);
    return DecodeStatus::Ok;
}

}  // namespace

DecodeStatus DecodePng(const std::uint8_t* data, std::size_t size, Bitmap* out) {
    std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(0));
    if (!ctx) return DecodeStatus::Damaged;
    // Set before spng_get_ihdr, the first call here that reads chunks.
    spng_set_chunk_limits(ctx.get(), kChunkLimit, kChunkCacheLimit);
    if (spng_set_png_buffer(ctx.get(), data, size)) return DecodeStatus::Damaged;
    try {
        return Decode(ctx.get(), out);
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing against the file's content, so it is reported as a
        // matter of size.
        return DecodeStatus::TooLarge;
    }
}

}  // namespace win32::core
