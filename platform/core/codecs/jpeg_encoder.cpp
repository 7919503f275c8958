// JPEG through libjpeg-turbo at quality 92. As in the decoder, only the frame that calls setjmp
// meets libjpeg's longjmp, and it holds nothing with a destructor.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/core/codecs/image_encoders.h"

// After the platform's headers: libjpeg defines TRUE and FALSE as macros.
#include <jpeglib.h>

namespace win32::core {
namespace {

// Rows fetched and compressed per pass: a height of 40 goes through as bands of 16, 16 and 8.
constexpr int kBandRows = 16;

// manager has to stay the first member. libjpeg hands Fail only a pointer to it, and the cast back
// to ErrorExit, which reaches jump, holds only while both share one address.
struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1); }

// Lives in EncodeJpeg's frame, so a longjmp back into Run skips no destructor of band. info starts
// zeroed, so jpeg_destroy_compress finds no memory manager to release if creation never got that
// far.
struct Job {
    jpeg_compress_struct info{};
    ErrorExit error{};
    unsigned char* file = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> band;
};

bool Run(Job& job, const Bitmap& b) {
    jpeg_compress_struct& info = job.info;
    info.err = jpeg_std_error(&job.error.manager);
    job.error.manager.error_exit = Fail;
    // Armed before jpeg_create_compress because that call can already report an error through
    // Fail. A later libjpeg error returns here with a nonzero value and ends Run.
    if (setjmp(job.error.jump)) return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &job.file, &job.size);
    info.image_width = static_cast<JDIMENSION>(b.width);
    info.image_height = static_cast<JDIMENSION>(b.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kJpegQuality, TRUE);
    const std::size_t stride = static_cast<std::size_t>(b.width) * 4;
    job.band.resize(stride * kBandRows);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const int first = static_cast<int>(info.next_scanline);
        const int count = std::min(kBandRows, b.height - first);
        FetchRows(b, first, count, job.band.data(), stride, 4);
        JSAMPROW rows[kBandRows];
        for (int t = 0; t < count; ++t) rows[t] = &job.band[t * stride];
        // jpeg_write_scanlines may accept fewer rows than offered, so the rest is offered again
        // from rows + done until the band is used up.
        for (int done = 0; done < count;) done += static_cast<int>(jpeg_write_scanlines(&info, rows + done, static_cast<JDIMENSION>(count - done)));
    }
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

bool EncodeJpeg(const Bitmap& b, std::vector<std::uint8_t>* out) {
    if (b.width <= 0 || b.height <= 0 || b.width > JPEG_MAX_DIMENSION || b.height > JPEG_MAX_DIMENSION) return false;
    Job job;
    bool ok = false;
    try {
        ok = Run(job, b);
        if (ok) out->assign(job.file, job.file + job.size);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    jpeg_destroy_compress(&job.info);
    std::free(job.file);
    return ok;
}

}  // namespace win32::core
