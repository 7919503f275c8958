// PNG through libspng, 8-bit RGB. The sub filter and run-length deflate are what the field's
// image libraries write by default: quick, and still lossless.
#include <spng.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "platform/core/codecs/image_encoders.h"

namespace win32::core {
namespace {

// Rows held in memory at a time: a height of 150 is written as bands of 64, 64 and 22.
constexpr int kBandRows = 64;

// The file's bytes go straight to the caller's vector, reserved once at the size of the pixels.
int Append(spng_ctx*, void* user, void* data, std::size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(user);
    try {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        // An exception must not unwind through libspng's C frames, so a failed allocation becomes
        // an error code, and the encode call in progress then fails.
        return SPNG_IO_ERROR;
    }
    return 0;
}

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

}  // namespace

bool EncodePng(const Bitmap& b, std::vector<std::uint8_t>* out) {
    std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx || b.width <= 0 || b.height <= 0) return false;
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, Z_BEST_SPEED);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_STRATEGY, Z_RLE);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(b.width);
    ihdr.height = static_cast<std::uint32_t>(b.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    if (spng_set_ihdr(ctx.get(), &ihdr)) return false;
    try {
        const std::size_t stride = static_cast<std::size_t>(b.width) * 3;
        // From here on the caller's old content is gone, even if encoding fails later and leaves a
        // partial file in out.
        out->clear();
        // Half the raw RGB size: 3,000,000 bytes for 2000 x 1000 pixels. A longer file still fits,
        // since the insert in Append grows the vector.
        out->reserve(stride * static_cast<std::size_t>(b.height) / 2);
        if (spng_set_png_stream(ctx.get(), Append, out)) return false;
        std::vector<std::uint8_t> rows(stride * kBandRows);
        // SPNG_FMT_PNG means the rows arrive in the format the header declares, here 8-bit RGB.
        // The finalize flag has libspng write the closing chunk after the last row, so no separate
        // call ends the file.
        if (spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE)) return false;
        for (int first = 0; first < b.height; first += kBandRows) {
            const int count = std::min(kBandRows, b.height - first);
            FetchRows(b, first, count, rows.data(), stride, 3);
            for (int t = 0; t < count; ++t) {
                const int error = spng_encode_row(ctx.get(), &rows[t * stride], stride);
                // SPNG_EOI comes with the final row and is success only there; on an earlier row
                // it is treated like any other error.
                if (error && !(error == SPNG_EOI && first + t == b.height - 1)) return false;
            }
        }
        return !out->empty();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace win32::core
