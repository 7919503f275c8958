// HEIC and AVIF through libheif: the primary image, turned and mirrored as the file says.
#include <libheif/heif.h>

#include <memory>
#include <new>

#include "platform/core/codecs/color_profile.h"
#include "platform/core/codecs/decoded_rows.h"

namespace win32::core {
namespace {

// Decodes the primary image of a HEIF file to interleaved 8-bit RGB or RGBA, applies its ICC
// profile in place and stores the rows as a bitmap. Decode runs the libheif steps in order,
// context, handle, then image, and each result goes into a unique_ptr whose deleter calls the
// matching libheif release function, so an early return frees what was made so far. Failure turns
// libheif's errors into a DecodeStatus, and DecodeHeif adds the case of memory running out.
struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleRelease {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageRelease {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

DecodeStatus Failure(const heif_error& e) {
    switch (e.code) {
    case heif_error_Unsupported_filetype:
    case heif_error_Unsupported_feature:
    case heif_error_Decoder_plugin_error: return DecodeStatus::Unsupported;
    case heif_error_Memory_allocation_error: return DecodeStatus::TooLarge;
    // The security limit is a subcode that can come under a different main code, so it is tested
    // here to report an oversized image as TooLarge instead of Damaged.
    default: return e.subcode == heif_suberror_Security_limit_exceeded ? DecodeStatus::TooLarge : DecodeStatus::Damaged;
    }
}

void ReadProfile(const heif_image_handle* handle, bool alpha, SrgbConversion& profile) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    // Only the two ICC types carry profile bytes; for others, or when reading the bytes fails, the
    // conversion is left unprepared and the image still decodes.
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return;
    const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    auto bytes = std::make_unique<std::uint8_t[]>(size);
    if (heif_image_handle_get_raw_color_profile(handle, bytes.get()).code == heif_error_Ok)
        profile.Prepare(bytes.get(), size, alpha ? ProfileInput::Rgba8 : ProfileInput::Rgb8);
}

DecodeStatus Decode(const std::uint8_t* data, std::size_t size, Bitmap* out) {
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context) return DecodeStatus::TooLarge;
    heif_context_set_maximum_image_size_limit(context.get(), kMaxBitmapSide);
    // libheif reads straight from data without copying it, so the buffer must stay valid until the
    // context is freed at the end of this function.
    if (heif_error e = heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr); e.code != heif_error_Ok)
        return Failure(e);
    heif_image_handle* rawHandle = nullptr;
    if (heif_error e = heif_context_get_primary_image_handle(context.get(), &rawHandle); e.code != heif_error_Ok)
        return Failure(e);
    // Declared after the context, so it is released before it.
    std::unique_ptr<heif_image_handle, HandleRelease> handle(rawHandle);
    // Checked on the declared size, before heif_decode_image takes memory for the pixels.
    if (!FitsPixelLimit(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get())))
        return DecodeStatus::TooLarge;
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    if (!options) return DecodeStatus::TooLarge;
    // The profile conversion and StoreRows below take one byte per channel, so deeper images are
    // reduced to 8 bits.
    options->convert_hdr_to_8bit = 1;
    heif_image* rawImage = nullptr;
    if (heif_error e = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                                         alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
        e.code != heif_error_Ok)
        return Failure(e);
    std::unique_ptr<heif_image, ImageRelease> image(rawImage);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    std::uint8_t* rows = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    // The decoded image's own size governs the loops below, so it is checked again instead of
    // relying on the handle's.
    if (!rows || !FitsPixelLimit(width, height)) return DecodeStatus::Damaged;
    SrgbConversion profile;
    ReadProfile(handle.get(), alpha, profile);
    // Rows are stride bytes apart, which may be more than the pixels fill. Without an active
    // profile the loop ends at once.
    for (int y = 0; profile.Active() && y < height; ++y) profile.Apply(rows + y * stride, rows + y * stride, width);
    Bitmap b;
    StartBitmap(b, width, height);
    StoreRows(b, 0, height, rows, stride, alpha ? Samples::Rgba8 : Samples::Rgb8);
    *out = std::move(b);
    return DecodeStatus::Ok;
}

}  // namespace

DecodeStatus DecodeHeif(const std::uint8_t* data, std::size_t size, Bitmap* out) {
    try {
        return Decode(data, size, out);
    } catch (const std::bad_alloc&) {
        return DecodeStatus::TooLarge;
    }
}

}  // namespace win32::core
