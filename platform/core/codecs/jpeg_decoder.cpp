// JPEG through libjpeg-turbo: baseline, progressive, greyscale and CMYK, turned upright by the
// EXIF orientation. libjpeg reports errors by longjmp, so everything with a destructor lives
// outside the frame that calls setjmp.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/codecs/color_profile.h"
#include "platform/core/codecs/decoded_rows.h"
#include "platform/core/codecs/exif_orientation.h"

// After the platform's headers: libjpeg defines TRUE and FALSE as macros.
#include <jpeglib.h>
#include <jerror.h>

namespace win32::core {
namespace {

// A progressive file of more scans than any encoder writes is a bomb that would take minutes.
constexpr int kMaxScans = 1000;
// Working memory beyond what the largest allowed image needs is refused by libjpeg.
constexpr long kMaxWorkingBytes = 1L << 31;

struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool tooLarge;
};

[[noreturn]] void Fail(j_common_ptr info) {
    auto* error = reinterpret_cast<ErrorExit*>(info->err);
    error->tooLarge = error->manager.msg_code == JERR_OUT_OF_MEMORY || error->manager.msg_code == JERR_IMAGE_TOO_BIG;
    std::longjmp(error->jump, 1);
}
// Warnings are kept quiet, but data that ends before the image does (the file, or the scan at a
// marker) makes the file damaged: libjpeg
// would fill the rest with grey, which for a small file that declares a huge image takes seconds.
void Warn(j_common_ptr info, int level) {
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) Fail(info);
}

void CountScans(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxScans) Fail(info);
}

// What the decode needs that has a destructor, made before libjpeg runs.
struct Job {
    jpeg_decompress_struct info{};
    ErrorExit error{};
    jpeg_progress_mgr progress{};
    Bitmap bitmap;
    SrgbConversion profile;
    std::vector<std::uint8_t> band;
    std::vector<std::uint8_t> cmyk;
    int orientation = 1;
};

// Called inside the frame that libjpeg may leave by longjmp: nothing here has a destructor.
void ReadMarkers(Job& job) {
    for (jpeg_saved_marker_ptr m = job.info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && job.orientation == 1) job.orientation = ExifOrientation(m->data, m->data_length);
    JOCTET* profile = nullptr;
    unsigned int length = 0;
    const bool cmyk = job.info.jpeg_color_space == JCS_CMYK || job.info.jpeg_color_space == JCS_YCCK;
    if (jpeg_read_icc_profile(&job.info, &profile, &length)) {
        job.profile.Prepare(profile, length,
                            !cmyk ? ProfileInput::Rgbx8
                            : job.info.saw_Adobe_marker ? ProfileInput::InvertedCmyk8
                                                        : ProfileInput::Cmyk8);
        std::free(profile);
    }
}

// CMYK without a profile: the usual naive conversion; Adobe's files store the inks inverted.
void CmykToRgbx(const std::uint8_t* in, std::uint8_t* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        out[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
        out[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        out[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
    }
}

// The whole decode; only this frame calls setjmp, and it holds nothing with a destructor.
DecodeStatus Run(Job& job, const std::uint8_t* data, std::size_t size) {
    jpeg_decompress_struct& info = job.info;
    info.err = jpeg_std_error(&job.error.manager);
    job.error.manager.error_exit = Fail;
    job.error.manager.emit_message = Warn;
    if (setjmp(job.error.jump)) return job.error.tooLarge ? DecodeStatus::TooLarge : DecodeStatus::Damaged;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxWorkingBytes;
    job.progress.progress_monitor = CountScans;
    info.progress = &job.progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return DecodeStatus::Damaged;
    if (!FitsPixelLimit(info.image_width, info.image_height)) return DecodeStatus::TooLarge;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
    ReadMarkers(job);
    const int width = static_cast<int>(info.image_width), height = static_cast<int>(info.image_height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    StartBitmap(job.bitmap, width, height);
    job.band.resize(rowBytes * kDecodeBandRows);
    if (cmyk) job.cmyk.resize(rowBytes);
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        const int first = static_cast<int>(info.output_scanline);
        const int count = std::min<int>(kDecodeBandRows, height - first);
        for (int t = 0; t < count; ++t) {
            std::uint8_t* row = &job.band[t * rowBytes];
            JSAMPROW target = cmyk ? job.cmyk.data() : row;
            if (jpeg_read_scanlines(&info, &target, 1) != 1) return DecodeStatus::Damaged;
            if (!cmyk) {
                job.profile.Apply(row, row, width);
            } else if (job.profile.Active()) {
                job.profile.Apply(job.cmyk.data(), row, width);
            } else {
                CmykToRgbx(job.cmyk.data(), row, width, info.saw_Adobe_marker);
            }
        }
        StoreRows(job.bitmap, first, count, job.band.data(), static_cast<std::ptrdiff_t>(rowBytes), Samples::Rgbx8);
    }
    jpeg_finish_decompress(&info);
    return DecodeStatus::Ok;
}

}  // namespace

DecodeStatus DecodeJpeg(const std::uint8_t* data, std::size_t size, Bitmap* out) {
    Job job;
    DecodeStatus status;
    try {
        status = Run(job, data, size);
    } catch (const std::bad_alloc&) {
        status = DecodeStatus::TooLarge;
    }
    jpeg_destroy_decompress(&job.info);
    if (status != DecodeStatus::Ok) return status;
    try {
        ApplyOrientation(job.bitmap, job.orientation);
    } catch (const std::bad_alloc&) {
        return DecodeStatus::TooLarge;
    }
    *out = std::move(job.bitmap);
    return DecodeStatus::Ok;
}

}  // namespace win32::core
