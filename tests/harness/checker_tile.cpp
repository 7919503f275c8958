/*
 * Probes a module for the checker bitmap and, when it is missing, builds the tile as a BMP file in
 * memory and appends it to a copy of the program's resource script, from which a new module
 * instance is made.
 */
#include "tests/harness/checker_tile.h"

#include <vector>

#include "resources/resource_ids.h"
#include "resources/resource_script.h"
#include "tests/harness/bmp_bytes.h"

using namespace win32;

namespace harness {

namespace {

bmp_bytes::Bytes CheckerTileFile() {
    auto index = [](int x, int y) { return (x < 16) == (y < 16) ? 0 : 1; };
    bmp_bytes::Bytes rows;
    // BMP rows run bottom-up, so row 31 goes first. Two pixels share a byte, the left one in the
    // high nibble, and 16 bytes a row need no padding. At (15, 0) and (16, 0) the indices are 0
    // and 1, giving 0x01.
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 2) rows.push_back(static_cast<std::uint8_t>(index(x, y) << 4 | index(x + 1, y)));
    bmp_bytes::InfoFields info{.width = 32, .height = 32, .bitCount = 4};
    info.colorsUsed = 2;
    return bmp_bytes::File(bmp_bytes::Cat({bmp_bytes::Info(info), bmp_bytes::Quads({0xFFFFFF, 0xC0C0C0})}), rows);
}

}  // namespace

HINSTANCE WithCheckerTile(HINSTANCE instance) {
    if (HBITMAP tile = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_CHECKER))) {
        DeleteObject(tile);
        return instance;
    }
    // The script points into files, and files into tile, so all three are static and built in this
    // order to outlive the call.
    static const bmp_bytes::Bytes tile = CheckerTileFile();
    static const std::vector<EmbeddedFile> files = [] {
        std::vector<EmbeddedFile> all(kResourceScript.files, kResourceScript.files + kResourceScript.fileCount);
        all.push_back(EmbeddedFile{IDB_CHECKER, IMAGE_BITMAP, tile.data(), tile.size()});
        return all;
    }();
    static const ResourceScript script = [] {
        ResourceScript s = kResourceScript;
        s.files = files.data();
        s.fileCount = files.size();
        return s;
    }();
    return CreateModuleInstance(&script);
}

}  // namespace harness
