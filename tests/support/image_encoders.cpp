/*
 * Encodes RgbaImage pixels as PNG, JPEG, WebP, TIFF, GIF and HEIF, and decodes JPEG, WebP and HEIF
 * back to RGBA, each through the format's own library. PNG, WebP, HEIF and JPEG output is
 * collected in memory, while TIFF and GIF go through a ScratchFile that is read back once the
 * library has closed it. PngChunk, WithJpegSegment and ExifWithOrientation build bytes by hand for
 * splicing into files. WideGamutProfile supplies an ICC profile that EncodePng can embed, and
 * WideGamutToSrgb gives the matching converted pixels. Library return codes are mostly not
 * examined, so callers pass valid, non-empty images.
 */
#include "tests/support/image_encoders.h"

#include <gif_lib.h>
#include <lcms2.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

// After the others: libjpeg defines TRUE and FALSE.
#include <jpeglib.h>

namespace support {

// Red follows the column, green the row, and blue mixes both, so swapped axes or channels show up
// in a comparison.
RgbaImage Gradient(int width, int height, bool alpha) {
    RgbaImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.At(x, y);
            // At width 5 the columns get 0, 63, 127, 191 and 255. The max keeps a one-column image
            // from dividing by zero; its only column gets 0.
            p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1));
            // Wraps at 256: x 30 and y 10 give 210 + 130 = 340, stored as 84.
            p[2] = static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF);
            p[3] = alpha ? static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1)) : 255;
        }
    return image;
}

namespace {

// libpng calls this with each piece of output. The io pointer is the Bytes that EncodePng
// registered, so that vector must outlive the writing.
void AppendTo(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Packs one pixel into a map key with red lowest: 1, 2, 3, 4 becomes 0x04030201. Alpha is widened
// to unsigned first because shifting a promoted int by 24 could reach its sign bit.
std::uint32_t Key(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }

// Packs sample values of `depth` bits, most significant first, as PNG rows hold them.
void PutSample(std::vector<std::uint8_t>& row, int index, int depth, unsigned value) {
    // PNG stores 16-bit samples high byte first.
    if (depth == 16) {
        row[index * 2] = static_cast<std::uint8_t>(value >> 8);
        row[index * 2 + 1] = static_cast<std::uint8_t>(value);
    } else if (depth == 8) {
        row[index] = static_cast<std::uint8_t>(value);
    } else {
        // At depth 2, index 5 is the second sample of byte 1: perByte is 4 and shift is 8 - 2 * 2
        // = 4, so the value lands in bits 5 and 4.
        const int perByte = 8 / depth, shift = 8 - depth * (index % perByte + 1);
        // The value is ORed in, so the row must start zeroed and each index be written once.
        row[index / perByte] = static_cast<std::uint8_t>(row[index / perByte] | value << shift);
    }
}

}  // namespace

// Sets up the header, palette, transparency and profile first, since png_write_info emits them
// ahead of the pixels. Then it packs whole rows at the requested depth and hands them over
// together.
Bytes EncodePng(const RgbaImage& image, const PngForm& form, const Bytes& iccProfile) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendTo, nullptr);
    png_set_IHDR(png, info, image.width, image.height, form.bitDepth, form.colorType,
                 form.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::map<std::uint32_t, int> palette;
    // The largest sample at this depth: 15 for depth 4, 65535 for depth 16.
    const int depth = form.bitDepth, maxValue = (1 << depth) - 1;
    if (form.colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> colours;
        for (int i = 0; i < image.width * image.height; ++i) {
            const std::uint8_t* p = &image.rgba[i * 4];
            // A new key takes the current colour count as its index, and its colour is pushed to
            // that same position. The first pixel therefore owns index 0. Alpha is part of the
            // key, so equal colours with different alpha use separate entries.
            if (palette.emplace(Key(p), static_cast<int>(colours.size())).second) colours.push_back({p[0], p[1], p[2]});
        }
        // Depth 4 leaves room for 16 entries; a 17th distinct key throws.
        if (colours.size() > static_cast<std::size_t>(1 << depth)) throw std::invalid_argument("too many colours");
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        if (form.transparentFirst) {
            // A one-entry tRNS covers palette index 0, the first pixel's colour. PNG treats
            // entries beyond the table as opaque.
            png_byte alpha = 0;
            png_set_tRNS(png, info, &alpha, 1, nullptr);
        }
    } else if (form.transparentFirst) {
        const std::uint8_t* p = image.At(0, 0);
        // Multiplying by 257 repeats the byte, so 0xAB becomes 0xABAB. The row samples are widened
        // the same way, and a tRNS colour must equal a sample exactly to match it.
        const int scale = depth == 16 ? 257 : 1;
        png_color_16 colour{};
        colour.red = static_cast<png_uint_16>(p[0] * scale);
        colour.green = static_cast<png_uint_16>(p[1] * scale);
        colour.blue = static_cast<png_uint_16>(p[2] * scale);
        // Uses the same truncating scale as the rows below: at depth 4 a red of 128 gives 128 * 15
        // / 255 = 7 in both places.
        if (form.colorType == PNG_COLOR_TYPE_GRAY) colour.gray = static_cast<png_uint_16>(depth == 16 ? p[0] * 257 : p[0] * maxValue / 255);
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    if (!iccProfile.empty()) png_set_iCCP(png, info, "wide", 0, iccProfile.data(), static_cast<png_uint_32>(iccProfile.size()));
    png_write_info(png, info);
    // Samples per pixel by colour type; a palette pixel is a single index.
    const int channels = form.colorType == 0 || form.colorType == 3 ? 1 : form.colorType == 4 ? 2 : form.colorType == 2 ? 3 : 4;
    // Rounds up to whole bytes: five one-channel pixels at depth 2 are 10 bits, so 2 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(image.width) * channels * depth + 7) / 8;
    // Zero-filled, as PutSample needs below depth 8.
    std::vector<std::vector<std::uint8_t>> rows(image.height, std::vector<std::uint8_t>(rowBytes));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.At(x, y);
            auto value = [&](std::uint8_t v) -> unsigned { return depth == 16 ? v * 257u : v * static_cast<unsigned>(maxValue) / 255; };
            int i = x * channels;
            switch (form.colorType) {
            case 0: PutSample(rows[y], i, depth, value(p[0])); break;
            // The first pass entered each pixel's key, so this lookup finds an index and adds
            // nothing.
            case 3: PutSample(rows[y], i, depth, static_cast<unsigned>(palette[Key(p)])); break;
            case 4: PutSample(rows[y], i, depth, value(p[0])), PutSample(rows[y], i + 1, depth, value(p[3])); break;
            default:
                for (int c = 0; c < channels; ++c) PutSample(rows[y], i + c, depth, value(p[c]));
            }
        }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    // Takes the full image and runs the Adam7 passes itself, which is why the rows are complete
    // and in plain order beforehand.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Lays out four length bytes, four type bytes, the data and four CRC bytes, so 13 bytes of data
// make a 25-byte chunk. The length counts the data alone.
Bytes PngChunk(const char type[4], const Bytes& data) {
    Bytes chunk(8 + data.size() + 4);
    const std::size_t n = data.size();
    chunk[0] = static_cast<std::uint8_t>(n >> 24), chunk[1] = static_cast<std::uint8_t>(n >> 16);
    chunk[2] = static_cast<std::uint8_t>(n >> 8), chunk[3] = static_cast<std::uint8_t>(n);
    std::memcpy(&chunk[4], type, 4);
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    // The CRC covers type and data but not the length, hence the start at byte 4 and the count of
    // 4 + n. The inner call yields zlib's starting value.
    const uLong crc = crc32(crc32(0, nullptr, 0), &chunk[4], static_cast<uInt>(4 + n));
    // Shifts of 24, 16, 8 and 0 store the CRC high byte first.
    for (int i = 0; i < 4; ++i) chunk[8 + n + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return chunk;
}

// Compresses row by row into a buffer that libjpeg allocates. When grey and cmyk are both set,
// grey wins.
Bytes EncodeJpeg(const RgbaImage& image, const JpegForm& form) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The standard error manager exits the process on a fatal error, so the calls below return no
    // status to test.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Keeps the addresses of buffer and size and fills them in as output grows and finishes. Both
    // are read only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = form.grey ? 1 : form.cmyk ? 4 : 3;
    info.in_color_space = form.grey ? JCS_GRAYSCALE : form.cmyk ? JCS_CMYK : JCS_RGB;
    // Derives its defaults from in_color_space, so that is set above. Quality, progression and the
    // Adobe marker come after it because it would reset them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, form.quality, TRUE);
    if (form.progressive) jpeg_simple_progression(&info);
    if (form.cmyk) info.write_Adobe_marker = TRUE;
    jpeg_start_compress(&info, TRUE);
    // Four bytes a pixel fit the widest layout, CMYK; RGB uses three of them and grey one.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 4);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.At(x, y);
            if (form.grey) row[x] = p[0];
            else if (form.cmyk) row[x * 4] = p[0], row[x * 4 + 1] = p[1], row[x * 4 + 2] = p[2], row[x * 4 + 3] = 255;
            else row[x * 3] = p[0], row[x * 3 + 1] = p[1], row[x * 3 + 2] = p[2];
        }
        JSAMPROW r = row.data();
        // Advances next_scanline, which picks the next row and ends the loop.
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    // The buffer that jpeg_mem_dest allocated belongs to the caller and comes from malloc, so free
    // releases it once the bytes are copied.
    std::free(buffer);
    return out;
}

// Keeps the two start-of-image bytes, inserts the segment, then appends the rest. The input must
// hold at least those two bytes.
Bytes WithJpegSegment(const Bytes& jpeg, int marker, const Bytes& payload) {
    // The length field counts its own two bytes but not the marker: a 30-byte payload gives 32,
    // stored as 0x00 0x20. Two bytes of length limit the payload to 65533.
    const std::size_t length = payload.size() + 2;
    Bytes out(jpeg.size() + 4 + payload.size());
    out[0] = jpeg[0], out[1] = jpeg[1], out[2] = 0xFF, out[3] = static_cast<std::uint8_t>(marker);
    out[4] = static_cast<std::uint8_t>(length >> 8), out[5] = static_cast<std::uint8_t>(length);
    std::copy(payload.begin(), payload.end(), out.begin() + 6);
    std::copy(jpeg.begin() + 2, jpeg.end(), out.begin() + 6 + static_cast<std::ptrdiff_t>(payload.size()));
    return out;
}

// Builds the Exif prefix, then a TIFF header and one directory. Offsets count from the byte-order
// mark, not from the prefix.
Bytes ExifWithOrientation(int orientation, bool bigEndian) {
    auto u16 = [&](unsigned v) -> Bytes {
        return bigEndian ? Bytes{static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}
                         : Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    };
    auto u32 = [&](unsigned v) -> Bytes {
        // Composes 32 bits from two halves in the chosen order: 8 becomes 00 00 00 08 big-endian
        // and 08 00 00 00 little-endian.
        Bytes hi = u16(v >> 16), lo = u16(v & 0xFFFF);
        return bigEndian ? Bytes{hi[0], hi[1], lo[0], lo[1]} : Bytes{lo[0], lo[1], hi[0], hi[1]};
    };
    Bytes out = {'E', 'x', 'i', 'f', 0, 0};
    auto add = [&](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
    add(bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'});
    add(u16(42));
    // The directory follows the eight header bytes directly, so its offset is 8.
    add(u32(8));
    add(u16(2));  // two entries: a resolution tag first, then the orientation
    add(u16(0x011A)), add(u16(5)), add(u32(1)), add(u32(0));
    // Type 3 is a 16-bit value, which sits at the front of the four-byte value field and is padded
    // after it. Orientation 6 reads 00 06 00 00 big-endian; writing it with u32 would put it in
    // the wrong half. Entries stand in ascending tag order, as TIFF requires.
    add(u16(0x0112)), add(u16(3)), add(u32(1)), add(u16(static_cast<unsigned>(orientation))), add(u16(0));
    // A next-directory offset of zero ends the chain.
    add(u32(0));
    return out;
}

RgbaImage DecodeJpegReference(const Bytes& jpeg) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    // A libjpeg-turbo extension that writes 255 as the fourth byte. It must be chosen between
    // reading the header and starting decompression.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    RgbaImage image{static_cast<int>(info.output_width), static_cast<int>(info.output_height), {}};
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    while (info.output_scanline < info.output_height) {
        // Rows are decoded straight into the image, so rgba is sized before the loop. Each read
        // advances output_scanline.
        JSAMPROW r = image.At(0, static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &r, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

Bytes EncodeWebp(const RgbaImage& image, bool lossless) {
    std::uint8_t* output = nullptr;
    const int stride = image.width * 4;
    // The 80 is the lossy quality. The lossless call uses the library's defaults, under which
    // colours of fully transparent pixels may change.
    const std::size_t size = lossless ? WebPEncodeLosslessRGBA(image.rgba.data(), image.width, image.height, stride, &output)
                                      : WebPEncodeRGBA(image.rgba.data(), image.width, image.height, stride, 80, &output);
    // A size of 0, which WebP returns on failure, makes the result empty.
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

// Takes the canvas size from the first frame, so the list must not be empty.
Bytes EncodeAnimatedWebp(const std::vector<RgbaImage>& frames) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(frames[0].width, frames[0].height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (const RgbaImage& f : frames) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        // Lossless coding works on ARGB samples, so this is set before the import chooses the
        // picture's layout.
        picture.use_argb = 1;
        picture.width = f.width;
        picture.height = f.height;
        WebPPictureImportRGBA(&picture, f.rgba.data(), f.width * 4);
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    // Timestamps are start times, so the null frame only marks the end and gives the last frame
    // its duration. Three frames start at 0, 100 and 200, and this call passes 300.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    Bytes out(data.bytes, data.bytes + data.size);
    // Frees the assembled bytes, so they are copied out first.
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return out;
}

RgbaImage DecodeWebpReference(const Bytes& webp) {
    RgbaImage image;
    std::uint8_t* rgba = WebPDecodeRGBA(webp.data(), webp.size(), &image.width, &image.height);
    // The decoder fills in width and height, so the byte count is worked out only after it
    // returns.
    image.rgba.assign(rgba, rgba + static_cast<std::size_t>(image.width) * image.height * 4);
    WebPFree(rgba);
    return image;
}

namespace {

// The libraries that write files by path write here; the bytes are read back and it is removed.
struct ScratchFile {
    std::string path;
    ScratchFile() {
        // A writable array, since mkstemp replaces the X characters in place. It also creates the
        // file; the descriptor is closed because the libraries reopen the file by path.
        char pattern[] = "/tmp/lumatrove-encode-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        path = pattern;
    }
    ~ScratchFile() { std::remove(path.c_str()); }
    Bytes Read() const {
        Bytes out;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            // An int, so that EOF stays distinct from a byte of 255.
            int c;
            while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<std::uint8_t>(c));
            std::fclose(f);
        }
        return out;
    }
};

}  // namespace

// Writes one directory per page and reads the file back after closing it.
Bytes EncodeTiff(const std::vector<RgbaImage>& pages, bool tiled, bool alpha) {
    ScratchFile file;
    TIFF* tiff = TIFFOpen(file.path.c_str(), "w");
    for (const RgbaImage& page : pages) {
        const int channels = alpha ? 4 : 3;
        // TIFFWriteDirectory starts a fresh directory, so the tags are set again for each page.
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        if (alpha) {
            // Declares the fourth sample as alpha that is not multiplied into the colours, which
            // is how RgbaImage pixels are passed on here.
            std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        std::vector<std::uint8_t> samples(static_cast<std::size_t>(page.width) * page.height * channels);
        for (int i = 0; i < page.width * page.height; ++i)
            for (int c = 0; c < channels; ++c) samples[i * channels + c] = page.rgba[i * 4 + c];
        if (tiled) {
            constexpr int kTile = 16;
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
            std::vector<std::uint8_t> tile(kTile * kTile * channels);
            for (int ty = 0; ty < page.height; ty += kTile)
                for (int tx = 0; tx < page.width; tx += kTile) {
                    // Tiles are stored at full size, so an edge tile is padded with zeros. A
                    // 20-pixel-wide page has tiles at 0 and 16, and the second holds 4 real
                    // columns and 12 blank ones.
                    std::fill(tile.begin(), tile.end(), 0);
                    for (int y = ty; y < std::min(page.height, ty + kTile); ++y)
                        for (int x = tx; x < std::min(page.width, tx + kTile); ++x)
                            for (int c = 0; c < channels; ++c)
                                tile[((y - ty) * kTile + (x - tx)) * channels + c] = samples[(y * page.width + x) * channels + c];
                    // The tile is addressed by the pixel position of its corner, not by a tile
                    // number.
                    TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0);
                }
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
            for (int y = 0; y < page.height; ++y) TIFFWriteScanline(tiff, &samples[static_cast<std::size_t>(y) * page.width * channels], y, 0);
        }
        TIFFWriteDirectory(tiff);
    }
    // Writes out what is still pending, so it comes before Read.
    TIFFClose(tiff);
    return file.Read();
}

// Gives each frame its own colour table, built from its pixels in order of first appearance. The
// first frame sets the screen size, so the list must not be empty.
Bytes EncodeGif(const std::vector<RgbaImage>& frames, bool interlaced) {
    ScratchFile file;
    int error = 0;
    GifFileType* gif = EGifOpenFileName(file.path.c_str(), false, &error);
    const RgbaImage& first = frames[0];
    // Selects GIF89a, the version that has the graphics control extension used below.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, first.width, first.height, 8, 0, nullptr);
    for (const RgbaImage& f : frames) {
        std::map<std::uint32_t, int> indices;
        std::vector<GifColorType> colours;
        std::vector<GifPixelType> pixels(static_cast<std::size_t>(f.width) * f.height);
        for (int i = 0; i < f.width * f.height; ++i) {
            const std::uint8_t* p = &f.rgba[i * 4];
            // Only alpha 0 is transparent; other alpha values are dropped and the pixel counts as
            // opaque.
            if (p[3] == 0) {
                pixels[i] = 255;
                continue;
            }
            auto [it, added] = indices.emplace(p[0] | p[1] << 8 | p[2] << 16, static_cast<int>(colours.size()));
            if (added) colours.push_back({p[0], p[1], p[2]});
            pixels[i] = static_cast<GifPixelType>(it->second);
        }
        // giflib wants a power-of-two map size. With at most 255 colours, entry 255 is filler and
        // stays free for transparency.
        colours.resize(256, GifColorType{0, 0, 0});
        ColorMapObject* map = GifMakeMapObject(256, colours.data());
        GifByteType control[4] = {1, 0, 0, 255};  // transparent index 255
        // A graphics control extension applies to the image that follows it, so it precedes the
        // image description.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        EGifPutImageDesc(gif, 0, 0, f.width, f.height, interlaced, map);
        // giflib writes lines as given, so the interlaced order is made here. For height 10 the
        // passes send rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
        constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
            for (int y = interlaced ? kStart[pass] : 0; y < f.height; y += interlaced ? kStep[pass] : 1)
                EGifPutLine(gif, &pixels[static_cast<std::size_t>(y) * f.width], f.width);
        GifFreeMapObject(map);
    }
    EGifCloseFile(gif, &error);
    return file.Read();
}

namespace {

// Receives the file from heif_context_write and appends it to the Bytes passed as userdata.
heif_error WriteTo(heif_context*, const void* data, size_t size, void* userdata) {
    auto* out = static_cast<Bytes*>(userdata);
    out->insert(out->end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

}  // namespace

Bytes EncodeHeif(const RgbaImage& image, const std::string& format) {
    // Anything other than "avif" selects HEVC.
    const heif_compression_format compression = format == "avif" ? heif_compression_AV1 : heif_compression_HEVC;
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    Bytes out;
    // Without an encoder the block is skipped and the result stays empty, which callers can use to
    // tell that the format is unavailable.
    if (heif_context_get_encoder_for_format(context, compression, &encoder).code == heif_error_Ok) {
        heif_image* picture = nullptr;
        heif_image_create(image.width, image.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture);
        heif_image_add_plane(picture, heif_channel_interleaved, image.width, image.height, 8);
        int stride = 0;
        std::uint8_t* rows = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) std::memcpy(rows + y * stride + x * 3, image.At(x, y), 3);
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_context_encode_image(context, picture, encoder, nullptr, nullptr);
        heif_writer writer{1, WriteTo};
        heif_context_write(context, &writer, &out);
        heif_image_release(picture);
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return out;
}

RgbaImage DecodeHeifReference(const Bytes& file) {
    heif_context* context = heif_context_alloc();
    // The context reads from the caller's vector directly, so the vector must stay unchanged until
    // the context is freed.
    heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr);
    heif_image_handle* handle = nullptr;
    heif_context_get_primary_image_handle(context, &handle);
    heif_image* picture = nullptr;
    heif_decode_image(handle, &picture, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    RgbaImage image{heif_image_get_width(picture, heif_channel_interleaved), heif_image_get_height(picture, heif_channel_interleaved), {}};
    int stride = 0;
    const std::uint8_t* rows = heif_image_get_plane_readonly(picture, heif_channel_interleaved, &stride);
    // Takes width * 4 bytes of each row, leaving out any padding up to the stride.
    for (int y = 0; y < image.height; ++y) image.rgba.insert(image.rgba.end(), rows + y * stride, rows + y * stride + image.width * 4);
    heif_image_release(picture);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return image;
}

namespace {

cmsHPROFILE OpenWideGamut() {
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.708, 0.292, 1.0}, {0.170, 0.797, 1.0}, {0.131, 0.046, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    // One curve serves the three channels, so it is freed once. The caller closes the returned
    // profile.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    return profile;
}

}  // namespace

Bytes WideGamutProfile() {
    cmsHPROFILE profile = OpenWideGamut();
    cmsUInt32Number size = 0;
    // With no buffer this call only reports the size; the second one fills the memory.
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes out(size);
    cmsSaveProfileToMem(profile, out.data(), &size);
    cmsCloseProfile(profile);
    return out;
}

RgbaImage WideGamutToSrgb(const RgbaImage& image) {
    const Bytes bytes = WideGamutProfile();
    cmsHPROFILE source = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // Little CMS leaves extra channels untouched unless told to copy them, so the flag carries
    // alpha across unconverted.
    cmsHTRANSFORM t = cmsCreateTransform(source, TYPE_RGBA_8, srgb, TYPE_RGBA_8, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
    RgbaImage out = image;
    // The count is in pixels, not bytes.
    cmsDoTransform(t, image.rgba.data(), out.rgba.data(), static_cast<cmsUInt32Number>(image.width * image.height));
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(source);
    return out;
}

}  // namespace support

// The HEVC encoder that libheif uses keeps a buffer of its own to the end of the process; the
// leak checker of the sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
