// Turns the pixel art of resources/art into the program's BMP and ICO resources, the busy cursor
// wait.ani, PNG previews at 8x, and the C++ source that embeds the resources in the binary.
//
//   make_resources OUTDIR ART...
//
// An art file is a list of blocks and lines:
//   palette NAME / CHAR RRGGBB|none ... / end    one character per colour; none is transparent
//   picture NAME / ROWS ... / end                one character per pixel
//   bitmap ID DEPTH PALETTE PICTURE...           the pictures side by side, as one BMP resource
//   icon ID DEPTH PALETTE PICTURE                an ICO resource of one image
//   cursor FILE DEPTH HOTX HOTY JIFFIES PICTURE PALETTE...   an animated cursor, a frame per palette
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/resource_files.h"

namespace {

using resource_files::Bytes;
using resource_files::Picture;

// Everything read from the art files, gathered in one place. All files are read before Generate
// starts, so an output line may use a palette or picture from a later file.
struct Art {
    std::map<std::string, std::map<char, std::uint32_t>> palettes;  // 0xAARRGGBB
    std::map<std::string, std::vector<std::string>> pictures;
    // Read adds one more element at the end of each: the line's file and number, for error
    // messages.
    std::vector<std::vector<std::string>> outputs;  // the words of each output line
};

std::string Where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

// Goes line by line, with block naming the kind of block it is in and empty between blocks. Lines
// outside a block that open none are kept as outputs unchecked; Generate judges them later.
void Read(const std::string& file, Art& art) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::string text;
    int number = 0;
    std::string block, name;
    while (std::getline(in, text)) {
        ++number;
        // Drops the carriage return of a CRLF file, which would otherwise count as a pixel in
        // picture rows.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::istringstream words(text);
        std::string first;
        words >> first;
        // Blank lines and # comments are skipped only between blocks. Inside one, # may be a
        // palette character or start a picture row.
        if (block.empty() && (first.empty() || first[0] == '#')) continue;
        // Tested before the block's own lines, so a picture row whose first word is "end" closes
        // the picture.
        if (first == "end" && !block.empty()) {
            block.clear();
            continue;
        }
        if (block == "palette") {
            std::string value;
            words >> value;
            if (first.size() != 1 || value.empty()) throw std::runtime_error(Where(file, number) + "palette line: CHAR RRGGBB|none");
            // The colour is made opaque: 8B5A2B is stored as 0xFF8B5A2B, while none is stored as
            // 0. A character given twice keeps its last colour.
            art.palettes[name][first[0]] = value == "none" ? 0 : 0xFF000000u | std::stoul(value, nullptr, 16);
        } else if (block == "picture") {
            // The whole line is kept, not its first word, so spaces are pixels too and need a
            // palette entry.
            art.pictures[name].push_back(text);
        } else if (first == "palette" || first == "picture") {
            // Reusing a picture's name appends rows to it, and reusing a palette's name adds to or
            // replaces its characters.
            block = first;
            words >> name;
        } else {
            std::vector<std::string> line{first};
            for (std::string w; words >> w;) line.push_back(w);
            line.push_back(Where(file, number));
            art.outputs.push_back(line);
        }
    }
}

// The pictures side by side, coloured with one palette.
Picture Paint(const Art& art, const std::string& paletteName, const std::vector<std::string>& names, const std::string& where) {
    auto palette = art.palettes.find(paletteName);
    if (palette == art.palettes.end()) throw std::runtime_error(where + "no palette " + paletteName);
    std::vector<const std::vector<std::string>*> rows;
    for (const std::string& n : names) {
        auto p = art.pictures.find(n);
        if (p == art.pictures.end() || p->second.empty()) throw std::runtime_error(where + "no picture " + n);
        // Rows are joined across the pictures, so their heights must agree; their widths may
        // differ.
        if (!rows.empty() && p->second.size() != rows[0]->size()) throw std::runtime_error(where + n + " has another height");
        rows.push_back(&p->second);
    }
    Picture picture;
    // rows[0] exists because Generate passes at least one name, having checked the word count
    // first.
    picture.height = static_cast<int>(rows[0]->size());
    for (int y = 0; y < picture.height; ++y) {
        std::vector<std::uint32_t> line;
        for (const auto* r : rows) {
            const std::string& row = (*r)[static_cast<std::size_t>(y)];
            // Each row is measured against the first row of its own picture, not against its
            // neighbours.
            if (row.size() != (*r)[0].size()) throw std::runtime_error(where + "ragged row " + std::to_string(y));
            for (char c : row) {
                auto colour = palette->second.find(c);
                if (colour == palette->second.end())
                    throw std::runtime_error(where + "'" + std::string(1, c) + "' is not in palette " + paletteName);
                line.push_back(colour->second);
            }
        }
        // The width is the sum over the pictures: 16 and 24 wide side by side give 40. The checks
        // above make every later row as long.
        if (y == 0) picture.width = static_cast<int>(line.size());
        picture.argb.insert(picture.argb.end(), line.begin(), line.end());
    }
    return picture;
}

// Turns a failed write into an exception, which stops the run and is reported by main.
void Write(const std::string& path, const Bytes& bytes) {
    if (!resource_files::WriteFile(path, bytes)) throw std::runtime_error("cannot write " + path);
}

// One resource for the generated source. Type and id together form its array's name, so type
// Bitmap with id 12 gives kBitmap12; the pair must be unique and the id made of characters an
// identifier allows.
struct Embedded {
    std::string id;
    std::string type;
    Bytes bytes;
};

// Builds the C++ text in two passes: first a byte array for each file, then the table that refers
// to those arrays along with their sizes.
std::string Source(const std::vector<Embedded>& files) {
    std::ostringstream out;
    out << "// Made by tools/make_resources from resources/art.\n#include \"resources/resource_script.h\"\n\nnamespace {\n";
    for (const Embedded& f : files) {
        out << "const win32::BYTE k" << f.type << f.id << "[] = {";
        // int makes the stream print a number; a bare byte would come out as a character. A new
        // line starts at every 24th byte.
        for (std::size_t i = 0; i < f.bytes.size(); ++i) out << (i % 24 ? "" : "\n    ") << int{f.bytes[i]} << ",";
        out << "\n};\n";
    }
    out << "}  // namespace\n\nconst win32::EmbeddedFile kEmbeddedFiles[] = {\n";
    // The id is written without quotes, so the compiler reads it as a number or a named constant.
    for (const Embedded& f : files)
        out << "    {" << f.id << ", win32::IMAGE_" << (f.type == "Bitmap" ? "BITMAP" : "ICON") << ", k" << f.type << f.id
            << ", sizeof k" << f.type << f.id << "},\n";
    out << "};\nconst std::size_t kEmbeddedFileCount = " << files.size() << ";\n";
    return out.str();
}

// Carries out the output lines in order, writing each resource and its preview at once. The first
// bad line throws and leaves the files already written in place.
void Generate(const Art& art, const std::string& outDir) {
    std::vector<Embedded> embedded;
    for (const std::vector<std::string>& line : art.outputs) {
        const std::string& where = line.back();
        // Without the position at the end, the word counts and the picture and palette lists cover
        // only what the art file says.
        std::vector<std::string> w(line.begin(), line.end() - 1);
        auto need = [&](std::size_t n) {
            if (w.size() < n) throw std::runtime_error(where + "too few words for " + w[0]);
        };
        if (w[0] == "bitmap" || w[0] == "icon") {
            // Keyword, id, depth, palette and at least one picture.
            need(5);
            const int depth = std::stoi(w[2]);
            Picture picture = Paint(art, w[3], {w.begin() + 4, w.end()}, where);
            const bool bitmap = w[0] == "bitmap";
            Bytes bytes = bitmap ? resource_files::Bmp(picture, depth)
                                 : resource_files::IconFile({{picture, depth, 0, 0}}, false);
            const std::string stem = w[0] + "_" + w[1];
            Write(outDir + "/" + stem + (bitmap ? ".bmp" : ".ico"), bytes);
            Write(outDir + "/preview/" + stem + ".png", resource_files::Png(picture, 8));
            // The bytes are moved away here, so the file has to be written before this.
            embedded.push_back({w[1], bitmap ? "Bitmap" : "Icon", std::move(bytes)});
        } else if (w[0] == "cursor") {
            // Keyword, file, depth, two hot spot coordinates, jiffies, picture and at least one
            // palette.
            need(8);
            const int depth = std::stoi(w[2]), hotX = std::stoi(w[3]), hotY = std::stoi(w[4]), jiffies = std::stoi(w[5]);
            std::vector<Bytes> frames;
            std::vector<resource_files::AnimationStep> steps;
            // Palettes start at word 7, so i - 7 is the frame number. Two palettes give frames 0
            // and 1, both painted from the picture in w[6] and shown for the same number of
            // jiffies.
            for (std::size_t i = 7; i < w.size(); ++i) {
                Picture picture = Paint(art, w[i], {w[6]}, where);
                Write(outDir + "/preview/" + w[1] + "_" + std::to_string(i - 7) + ".png", resource_files::Png(picture, 8));
                frames.push_back(resource_files::IconFile({{picture, depth, hotX, hotY}}, true));
                steps.push_back({static_cast<int>(i - 7), jiffies});
            }
            // The cursor is written only as a file; it is not added to embedded, so the generated
            // source leaves it out.
            Write(outDir + "/" + w[1], resource_files::AnimatedCursor(frames, steps));
        } else {
            throw std::runtime_error(where + "unknown line " + w[0]);
        }
    }
    // Comes last, so an error in any output line leaves an existing embedded_files.cpp as it was.
    std::ofstream(outDir + "/embedded_files.cpp") << Source(embedded);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_resources OUTDIR ART...\n");
        return 2;
    }
    // Reading, parsing and writing errors all arrive here as exceptions and end with status 1;
    // wrong usage ends with 2.
    try {
        Art art;
        for (int i = 2; i < argc; ++i) Read(argv[i], art);
        Generate(art, argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_resources: %s\n", e.what());
        return 1;
    }
    return 0;
}
