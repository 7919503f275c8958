// TIFF through libtiff's RGBA interface: strips or tiles, any photometric it reads; of several
// pages, the first.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/codecs/color_profile.h"
#include "platform/core/codecs/decoded_rows.h"

namespace win32::core {
namespace {

// No single buffer of libtiff's may exceed what the largest allowed image needs.
constexpr tmsize_t kMaxSingleAlloc = tmsize_t{1} << 30;

// The handle libtiff passes back to the callbacks below. It borrows the caller's bytes, which must
// stay in place until the TIFF is closed.
struct MemoryFile {
    const std::uint8_t* data;
    toff_t size;
    toff_t at;
};

// Hands out what is left when less than count remains: with size 100 and at 90, a request for 20
// bytes copies 10 and the next one returns 0.
tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t count) {
    auto* f = static_cast<MemoryFile*>(h);
    // A seek may have left the position beyond the end. The unsigned subtraction below would then
    // wrap to a huge length.
    if (count < 0 || f->at >= f->size) return 0;
    const toff_t n = std::min<toff_t>(static_cast<toff_t>(count), f->size - f->at);
    std::memcpy(buffer, f->data + f->at, n);
    f->at += n;
    return static_cast<tmsize_t>(n);
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }
// Positions past the end are accepted, as ReadProc answers them with 0 bytes. toff_t is unsigned,
// so a backward offset arrives as a huge value and the sum wraps to the right place: 100 with an
// offset of -8 gives 92.
toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    const toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->at : f->size;
    f->at = base + offset;
    return f->at;
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<MemoryFile*>(h)->size; }
// The nonzero result tells libtiff the message has been dealt with, so it does not go on to the
// global handlers.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

DecodeStatus Decode(TIFF* tiff, Bitmap* out) {
    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        return DecodeStatus::Damaged;
    if (!FitsPixelLimit(width, height)) return DecodeStatus::TooLarge;
    char message[1024];
    // The file may be sound and still use a layout that the RGBA interface cannot convert, hence a
    // status of its own.
    if (!TIFFRGBAImageOK(tiff, message)) return DecodeStatus::Unsupported;
    // Left unset: libtiff stops at the first error, and then nothing of it is stored.
    auto raster = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(width) * height);
    // Asks for the top row first, where libtiff's plain RGBA call would put the bottom row first.
    // The final 1 makes it stop at the first error.
    if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.get(), ORIENTATION_TOPLEFT, 1)) return DecodeStatus::Damaged;
    // libtiff packs red into the lowest byte of each word and alpha into the highest, so on a
    // little-endian machine the bytes read R, G, B, A.
    auto* bytes = reinterpret_cast<std::uint8_t*>(raster.get());
    const std::size_t stride = std::size_t{width} * 4;
    std::uint32_t profileSize = 0;
    void* profileData = nullptr;
    SrgbConversion profile;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileSize, &profileData))
        profile.Prepare(static_cast<const std::uint8_t*>(profileData), profileSize, ProfileInput::Rgba8);
    for (std::uint32_t y = 0; profile.Active() && y < height; ++y) profile.Apply(bytes + y * stride, bytes + y * stride, width);
    Bitmap b;
    StartBitmap(b, static_cast<int>(width), static_cast<int>(height));
    StoreRows(b, 0, static_cast<int>(height), bytes, static_cast<std::ptrdiff_t>(stride), Samples::PremultipliedRgba8);
    *out = std::move(b);
    return DecodeStatus::Ok;
}

}  // namespace

DecodeStatus DecodeTiff(const std::uint8_t* data, std::size_t size, Bitmap* out) {
    try {
        std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
        if (!options) return DecodeStatus::TooLarge;
        TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAlloc);
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
        // Declared before tiff so that it is destroyed after it: the callbacks use this struct for
        // as long as the TIFF is open.
        MemoryFile file{data, size, 0};
        // The m in the mode turns memory mapping off, which fits the null map and unmap callbacks;
        // reading goes through ReadProc.
        std::unique_ptr<TIFF, TiffClose> tiff(TIFFClientOpenExt("image", "rm", &file, ReadProc, WriteProc, SeekProc,
                                                                CloseProc, SizeProc, nullptr, nullptr, options.get()));
        if (!tiff) return DecodeStatus::Damaged;
        return Decode(tiff.get(), out);
    } catch (const std::bad_alloc&) {
        return DecodeStatus::TooLarge;
    }
}

}  // namespace win32::core
