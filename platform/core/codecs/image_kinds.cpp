/*
 * Compares the start of a file with a table of byte patterns and returns the kind of the first
 * that matches, or Unknown when none does. The data may be a whole file or just its head.
 */
#include "platform/core/codecs/image_kinds.h"

#include <cstring>
#include <string_view>

namespace win32::core {
namespace {

using namespace std::string_view_literals;

// '?' stands for any byte.
struct Signature {
    std::string_view bytes;
    ImageKind kind;
};
// The sv suffix keeps zero bytes inside a pattern: "II*\0"sv is four bytes long. The longest
// patterns here take 12 bytes, and a new one must fit in kImageSignatureBytes.
constexpr Signature kSignatures[] = {
    {"BM"sv, ImageKind::Bmp},
    {"\x89PNG\r\n\x1A\n"sv, ImageKind::Png},
    {"\xFF\xD8\xFF"sv, ImageKind::Jpeg},
    {"RIFF????WEBP"sv, ImageKind::Webp},
    {"II*\0"sv, ImageKind::Tiff},
    {"MM\0*"sv, ImageKind::Tiff},
    {"II+\0"sv, ImageKind::Tiff},
    {"MM\0+"sv, ImageKind::Tiff},
    {"GIF87a"sv, ImageKind::Gif},
    {"GIF89a"sv, ImageKind::Gif},
    {"????ftypheic"sv, ImageKind::Heif},
    {"????ftypheix"sv, ImageKind::Heif},
    {"????ftyphevc"sv, ImageKind::Heif},
    {"????ftypheim"sv, ImageKind::Heif},
    {"????ftypheis"sv, ImageKind::Heif},
    {"????ftypmif1"sv, ImageKind::Heif},
    {"????ftypmsf1"sv, ImageKind::Heif},
    {"????ftypavif"sv, ImageKind::Heif},
    {"????ftypavis"sv, ImageKind::Heif},
    // Images we recognise but do not read: JPEG 2000, JPEG XL, Photoshop, JPEG XR, OpenEXR, QOI.
    {"\0\0\0\x0CjP  \r\n"sv, ImageKind::Unsupported},
    {"\xFF\x4F\xFF\x51"sv, ImageKind::Unsupported},
    {"\xFF\x0A"sv, ImageKind::Unsupported},
    {"\0\0\0\x0CJXL \r\n"sv, ImageKind::Unsupported},
    {"8BPS"sv, ImageKind::Unsupported},
    {"II\xBC\x01"sv, ImageKind::Unsupported},
    {"\x76\x2F\x31\x01"sv, ImageKind::Unsupported},
    {"qoif"sv, ImageKind::Unsupported},
};

bool Matches(std::string_view pattern, const std::uint8_t* head, std::size_t size) {
    // Data shorter than the pattern cannot match, which also keeps the loop inside head.
    if (pattern.size() > size) return false;
    // The cast matters where char is signed: \xFF would otherwise compare as -1, not 255.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '?' && static_cast<std::uint8_t>(pattern[i]) != head[i]) return false;
    return true;
}

}  // namespace

ImageKind DetectImageKind(const std::uint8_t* head, std::size_t size) {
    for (const Signature& s : kSignatures)
        if (Matches(s.bytes, head, size)) return s.kind;
    return ImageKind::Unknown;
}

}  // namespace win32::core
