// WebP through libwebp: lossy, lossless and with alpha; of an animation, the first frame.
#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>
#include <new>
#include <vector>

#include "platform/core/codecs/color_profile.h"
#include "platform/core/codecs/decoded_rows.h"

namespace win32::core {
namespace {

struct DemuxDelete {
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
struct AnimDelete {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// Prepares the conversion from the file's ICC chunk. A file that cannot be demuxed or has no such
// chunk leaves profile as it came, and decoding goes on without it.
void ReadProfile(const WebPData& file, bool alpha, SrgbConversion& profile) {
    std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemux(&file));
    if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG)) return;
    WebPChunkIterator chunk;
    // Chunks are counted from 1, so this asks for the first ICCP chunk.
    if (WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) {
        profile.Prepare(chunk.chunk.bytes, chunk.chunk.size, alpha ? ProfileInput::Rgba8 : ProfileInput::Rgb8);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
}

// The animation decoder delivers a whole RGBA canvas, so bytes must be width * height * 4.
// DecodeWebp ensures this by treating an animation as having alpha.
DecodeStatus FirstFrame(const WebPData& file, std::uint8_t* rgba, std::size_t bytes) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return DecodeStatus::Damaged;
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDelete> decoder(WebPAnimDecoderNew(&file, &options));
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    if (!decoder || !WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp)) return DecodeStatus::Damaged;
    // frame points into memory the decoder owns and is gone once the decoder is deleted on return,
    // hence the copy.
    std::copy(frame, frame + bytes, rgba);
    return DecodeStatus::Ok;
}

}  // namespace

DecodeStatus DecodeWebp(const std::uint8_t* data, std::size_t size, Bitmap* out) {
    WebPBitstreamFeatures features;
    // Reads only the header, so an oversized picture is turned away before any pixel buffer is
    // allocated.
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return DecodeStatus::Damaged;
    if (!FitsPixelLimit(features.width, features.height)) return DecodeStatus::TooLarge;
    try {
        // An animation counts as having alpha even if its header says otherwise, because
        // FirstFrame writes four bytes per pixel. At 100 x 50 that is a stride of 400 and 20,000
        // bytes; a still picture without alpha takes 300 and 15,000.
        const bool alpha = features.has_alpha || features.has_animation;
        const Samples samples = alpha ? Samples::Rgba8 : Samples::Rgb8;
        const int width = features.width, height = features.height;
        const std::size_t stride = static_cast<std::size_t>(width) * BytesPerPixel(samples);
        // Left unset: a decode that fails stores none of it.
        const std::size_t bytes = stride * static_cast<std::size_t>(height);
        auto rows = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
        const WebPData file{data, size};
        // The simple decoding calls in the other branch handle still pictures only, so an
        // animation needs the animation decoder even for a single frame.
        if (features.has_animation) {
            if (DecodeStatus s = FirstFrame(file, rows.get(), bytes); s != DecodeStatus::Ok) return s;
        } else {
            const int s = static_cast<int>(stride);
            const bool ok = alpha ? WebPDecodeRGBAInto(data, size, rows.get(), bytes, s) != nullptr
                                  : WebPDecodeRGBInto(data, size, rows.get(), bytes, s) != nullptr;
            if (!ok) return DecodeStatus::Damaged;
        }
        SrgbConversion profile;
        ReadProfile(file, alpha, profile);
        // The rows are converted in place, and the pass over them is skipped when there is nothing
        // to convert.
        if (profile.Active())
            for (int y = 0; y < height; ++y) profile.Apply(&rows[y * stride], &rows[y * stride], width);
        Bitmap b;
        StartBitmap(b, width, height);
        StoreRows(b, 0, height, rows.get(), static_cast<std::ptrdiff_t>(stride), samples);
        *out = std::move(b);
        return DecodeStatus::Ok;
    } catch (const std::bad_alloc&) {
        // A failed allocation is reported as a matter of size, not as damage to the file.
        return DecodeStatus::TooLarge;
    }
}

}  // namespace win32::core
