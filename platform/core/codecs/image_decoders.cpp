/*
 * Picks a decoder by the kind that the leading bytes announce and passes it the whole file.
 */
#include "platform/core/codecs/image_decoders.h"

#include "platform/core/codecs/image_kinds.h"

namespace win32::core {
namespace {

struct Decoder {
    ImageKind kind;
    DecodeStatus (*decode)(const std::uint8_t*, std::size_t, Bitmap*);
};
// A kind without a row here ends as Unsupported, so a new decoder needs an entry as well as a
// declaration.
constexpr Decoder kDecoders[] = {
    {ImageKind::Png, DecodePng},   {ImageKind::Jpeg, DecodeJpeg}, {ImageKind::Webp, DecodeWebp},
    {ImageKind::Tiff, DecodeTiff}, {ImageKind::Gif, DecodeGif},   {ImageKind::Heif, DecodeHeif},
};

}  // namespace

DecodeStatus DecodeImage(const std::uint8_t* data, std::size_t size, Bitmap* out) {
    const ImageKind kind = DetectImageKind(data, size);
    for (const Decoder& d : kDecoders)
        if (d.kind == kind) return d.decode(data, size, out);
    return DecodeStatus::Unsupported;
}

}  // namespace win32::core
