// TIFF through libtiff: one page of 8-bit RGB in deflated strips, written into memory.
#include <tiffio.h>

#include <cstring>
#include <memory>
#include <new>

#include "platform/core/codecs/image_encoders.h"

namespace win32::core {
namespace {

// A height of 150 gives strips of 64, 64 and 22 rows; only the last may be short.
constexpr int kRowsPerStrip = 64;

// The vector's size is the file's length and at is the position. The vector belongs to
// EncodeTiff's caller.
struct GrowingFile {
    std::vector<std::uint8_t>* bytes;
    toff_t at;
};

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t count) {
    auto* f = static_cast<GrowingFile*>(h);
    // Also covers a position past the end, where the subtraction below would wrap.
    if (count < 0 || f->at >= f->bytes->size()) return 0;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), f->bytes->size() - f->at);
    std::memcpy(buffer, f->bytes->data() + f->at, n);
    f->at += n;
    return static_cast<tmsize_t>(n);
}
tmsize_t WriteProc(thandle_t h, void* buffer, tmsize_t count) {
    auto* f = static_cast<GrowingFile*>(h);
    if (count < 0) return 0;
    try {
        // Grows the file only when the write reaches past its end. With 8 bytes held and at 100,
        // writing 10 bytes makes it 110 long, and the gap from 8 to 99 is filled with zeros. A
        // write inside the file overwrites in place, which libtiff needs to patch offsets it left
        // open.
        if (f->at + count > f->bytes->size()) f->bytes->resize(f->at + count);
    } catch (const std::bad_alloc&) {
        // A short count is how libtiff learns of the failure; the exception itself must not pass
        // through its C code.
        return 0;
    }
    std::memcpy(f->bytes->data() + f->at, buffer, static_cast<std::size_t>(count));
    f->at += count;
    return count;
}
// Moving past the end does not lengthen the file; a later WriteProc does that.
toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
    auto* f = static_cast<GrowingFile*>(h);
    const toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->at : f->bytes->size();
    f->at = base + offset;
    return f->at;
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<GrowingFile*>(h)->bytes->size(); }
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

// The tags come first because libtiff fixes the strip layout and the compressor from them when the
// first strip is written. The strips follow from top to bottom, and the directory last.
bool WritePage(TIFF* tiff, const Bitmap& b) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(b.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(b.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
    const std::size_t stride = static_cast<std::size_t>(b.width) * 3;
    std::vector<std::uint8_t> rows(stride * kRowsPerStrip);
    for (int first = 0, strip = 0; first < b.height; first += kRowsPerStrip, ++strip) {
        const int count = std::min(kRowsPerStrip, b.height - first);
        FetchRows(b, first, count, rows.data(), stride, 3);
        // The byte count covers only the rows fetched, so what an earlier band left in the buffer
        // does not get into a short last strip.
        if (TIFFWriteEncodedStrip(tiff, static_cast<std::uint32_t>(strip), rows.data(), static_cast<tmsize_t>(stride * count)) < 0)
            return false;
    }
    // Writes the tags and the strips' offsets; without them a reader could not find the pixel
    // data.
    return TIFFWriteDirectory(tiff) != 0;
}

}  // namespace

bool EncodeTiff(const Bitmap& b, std::vector<std::uint8_t>* out) {
    if (b.width <= 0 || b.height <= 0) return false;
    try {
        // The old content is dropped before anything can fail, so after a false result out may be
        // empty or hold part of a file.
        out->clear();
        std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
        if (!options) return false;
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
        // Must outlive tiff, since closing it can still call WriteProc and SeekProc with this
        // struct.
        GrowingFile file{out, 0};
        std::unique_ptr<TIFF, TiffClose> tiff(TIFFClientOpenExt("image", "w", &file, ReadProc, WriteProc, SeekProc, CloseProc,
                                                                SizeProc, nullptr, nullptr, options.get()));
        if (!tiff || !WritePage(tiff.get(), b)) return false;
        // Closing flushes what libtiff still holds, so it happens before the result is judged.
        tiff.reset();
        return !out->empty();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace win32::core
