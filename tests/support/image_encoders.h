// Image files of the other formats, written by their own libraries for the tests to open, and the
// same libraries' own decodes of them to compare with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// Top row first, four bytes R, G, B, A per pixel.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Every pixel different, opaque; with `alpha`, a ramp of alpha across the columns.
RgbaImage Gradient(int width, int height, bool alpha = false);

using Bytes = std::vector<std::uint8_t>;

// PNG colour types as the format numbers them: 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA.
// Grey takes the red samples; a palette image must have at most 2^depth colours. A palette or
// opaque image with `transparentFirst` marks its first pixel's colour transparent (tRNS).
struct PngForm {
    int colorType;
    int bitDepth;
    bool interlaced = false;
    bool transparentFirst = false;
};
Bytes EncodePng(const RgbaImage& image, const PngForm& form, const Bytes& iccProfile = {});

// One chunk: length, type, data and its CRC.
Bytes PngChunk(const char type[4], const Bytes& data);

struct JpegForm {
    int quality = 90;
    bool progressive = false;
    bool cmyk = false;  // R, G, B read as the inverted C, M, Y with K 255, Adobe style
    bool grey = false;
};
Bytes EncodeJpeg(const RgbaImage& image, const JpegForm& form);
// A segment (marker, payload) placed right after the start of image.
Bytes WithJpegSegment(const Bytes& jpeg, int marker, const Bytes& payload);
// An APP1 EXIF payload whose first IFD holds only the orientation tag, in either byte order.
Bytes ExifWithOrientation(int orientation, bool bigEndian);
// libjpeg's own decode, as R, G, B, A with A 255.
RgbaImage DecodeJpegReference(const Bytes& jpeg);

Bytes EncodeWebp(const RgbaImage& image, bool lossless);
// Frames of one size, each shown 100 ms.
Bytes EncodeAnimatedWebp(const std::vector<RgbaImage>& frames);
RgbaImage DecodeWebpReference(const Bytes& webp);

// One page per image; tiles of 16 x 16 instead of strips when tiled.
Bytes EncodeTiff(const std::vector<RgbaImage>& pages, bool tiled, bool alpha);

// Frames of at most 255 colours, each as large as the screen; index 255 is transparent where
// a pixel's alpha is 0.
Bytes EncodeGif(const std::vector<RgbaImage>& frames, bool interlaced);

// HEIC ("heic") or AVIF ("avif"), lossy; empty when this machine has no encoder for it.
Bytes EncodeHeif(const RgbaImage& image, const std::string& format);
RgbaImage DecodeHeifReference(const Bytes& file);

// An RGB profile whose primaries are far from sRGB's (wide gamut), and an image's conversion from
// it to sRGB as Little CMS makes it.
Bytes WideGamutProfile();
RgbaImage WideGamutToSrgb(const RgbaImage& image);

}  // namespace support
