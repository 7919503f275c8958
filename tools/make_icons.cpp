// Writes the window's icons as PNG files for the desktop's icon theme: the small icon at 16 x 16,
// the large one centred on a 48 x 48 canvas, as the core decodes them.
// Usage: make_icons OUT_DIR LARGE.ico SMALL.ico
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/codecs/icon_decoder.h"
#include "tools/resource_files.h"

namespace {

bool Decode(const char* path, win32::core::IconImage* image) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<win32::core::IconImage> images;
    if (!win32::core::DecodeIconFile(bytes.data(), bytes.size(), &images) || images.empty()) return false;
    *image = images.front();
    return true;
}

resource_files::Picture Centred(const win32::core::IconImage& image, int side) {
    resource_files::Picture picture{side, side, std::vector<std::uint32_t>(static_cast<std::size_t>(side) * side, 0)};
    int left = (side - image.width) / 2, top = (side - image.height) / 2;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (x + left >= 0 && x + left < side && y + top >= 0 && y + top < side)
                picture.argb[static_cast<std::size_t>(y + top) * side + x + left] =
                    image.argb[static_cast<std::size_t>(y) * image.width + x];
    return picture;
}

bool Write(const std::string& dir, const char* size, const resource_files::Picture& picture) {
    std::string folder = dir + "/" + size + "/apps";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !error && resource_files::WriteFile(folder + "/lumatrove.png", resource_files::Png(picture, 1));
}

}  // namespace

int main(int argc, char** argv) {
    win32::core::IconImage large, small;
    if (argc != 4 || !Decode(argv[2], &large) || !Decode(argv[3], &small)) {
        std::fprintf(stderr,
                     "make_icons: usage: make_icons OUT_DIR LARGE.ico SMALL.ico, with icon files the core reads\n");
        return 1;
    }
    return Write(argv[1], "48x48", Centred(large, 48)) && Write(argv[1], "16x16", Centred(small, 16)) ? 0 : 1;
}
