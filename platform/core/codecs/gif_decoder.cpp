// GIF through giflib: of an animation, the first frame, placed on the logical screen; the
// transparent colour and the screen outside the frame show white.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/codecs/decoded_rows.h"

namespace win32::core {
namespace {

// Walks a GIF held in memory record by record up to its first image, paints that image onto a
// white RGB canvas and stores the canvas as a bitmap. DecodeGif opens giflib on a MemoryFile,
// whose position advances with each ReadProc call, and hands it to Decode. Decode carries the
// latest transparent index from the extension records to the image after them, and assigns *out
// only once the whole frame has been read.
struct MemoryFile {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

int ReadProc(GifFileType* gif, GifByteType* buffer, int count) {
    auto* f = static_cast<MemoryFile*>(gif->UserData);
    // With 10 bytes left, a request for 16 copies and returns 10, which giflib takes as a failed
    // read. Since at never passes size, the subtraction cannot wrap.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), f->size - f->at);
    std::memcpy(buffer, f->data + f->at, n);
    f->at += n;
    return static_cast<int>(n);
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

constexpr int kInterlaceStart[] = {0, 4, 2, 1};
constexpr int kInterlaceStep[] = {8, 8, 4, 2};

// The graphic control extension's transparent index, or -1.
int TransparentIndex(GifFileType* gif, int code, GifByteType* block, int current) {
    int transparent = current;
    // block[0] is the length of the data after it, so block[4] exists only when it is at least 4.
    // Bytes 4, 1, 0, 0, 7 give index 7; with the flag bit clear the result is -1, which drops an
    // earlier index.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) transparent = block[1] & 1 ? block[4] : -1;
    // The remaining sub-blocks must be consumed before the next record can be read. A failure
    // returns -2 because -1 already means no transparency.
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return -2;
    }
    return transparent;
}

DecodeStatus Decode(GifFileType* gif, Bitmap* out) {
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return DecodeStatus::Damaged;
        if (record == TERMINATE_RECORD_TYPE) return DecodeStatus::Damaged;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return DecodeStatus::Damaged;
            transparent = TransparentIndex(gif, code, block, transparent);
            if (transparent == -2) return DecodeStatus::Damaged;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return DecodeStatus::Damaged;
        const GifImageDesc& frame = gif->Image;
        const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!colours || frame.Width <= 0 || frame.Height <= 0) return DecodeStatus::Damaged;
        const int width = gif->SWidth > 0 ? gif->SWidth : frame.Width;
        const int height = gif->SHeight > 0 ? gif->SHeight : frame.Height;
        // The frame is checked apart from the screen because it sizes the line buffer and may be
        // larger than the screen.
        if (!FitsPixelLimit(width, height) || !FitsPixelLimit(frame.Width, frame.Height)) return DecodeStatus::TooLarge;

        std::vector<std::uint8_t> canvas(static_cast<std::size_t>(width) * height * 3, 255);
        std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
        auto draw = [&](int y) {
            const int cy = frame.Top + y;
            if (cy < 0 || cy >= height) return;
            for (int x = 0; x < frame.Width; ++x) {
                const int cx = frame.Left + x;
                const int index = line[x];
                // A skipped pixel keeps the canvas white. This covers indexes beyond the colour
                // table too; a transparent value of -1 matches no index.
                if (cx < 0 || cx >= width || index == transparent || index >= colours->ColorCount) continue;
                std::uint8_t* p = &canvas[(static_cast<std::size_t>(cy) * width + cx) * 3];
                const GifColorType& c = colours->Colors[index];
                p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue;
            }
        };
        // Interlaced rows arrive in four passes: for a height of 10 they are 0, 8, then 4, then 2,
        // 6, then 1, 3, 5, 7, 9.
        for (int pass = 0; pass < (frame.Interlace ? 4 : 1); ++pass) {
            const int start = frame.Interlace ? kInterlaceStart[pass] : 0, step = frame.Interlace ? kInterlaceStep[pass] : 1;
            for (int y = start; y < frame.Height; y += step) {
                // Rows come in stream order, so one that falls off the screen is still read, and
                // draw discards it.
                if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return DecodeStatus::Damaged;
                draw(y);
            }
        }
        Bitmap b;
        StartBitmap(b, width, height);
        StoreRows(b, 0, height, canvas.data(), static_cast<std::ptrdiff_t>(width) * 3, Samples::Rgb8);
        *out = std::move(b);
        return DecodeStatus::Ok;
    }
}

}  // namespace

DecodeStatus DecodeGif(const std::uint8_t* data, std::size_t size, Bitmap* out) {
    MemoryFile file{data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&file, ReadProc, &error));
    if (!gif) return DecodeStatus::Damaged;
    try {
        return Decode(gif.get(), out);
    } catch (const std::bad_alloc&) {
        return DecodeStatus::TooLarge;
    }
}

}  // namespace win32::core
