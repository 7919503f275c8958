// Writes the program's icon for the desktop's icon theme: a PNG at every size a desktop asks for
// and a scalable SVG, each drawn from one description of the picture (a framed picture of
// mountains under the sun, as the window's icons in resources/art/icons.art show it). The frame is
// laid on whole pixels at each size; the sky's shapes are covered pixel by pixel, so no size is a
// scaled-up copy of another.
// Usage: make_icons OUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/resource_files.h"

namespace {

// The colours of resources/art/icons.art, as 0xRRGGBB.
constexpr std::uint32_t kOutline = 0x000000, kWood = 0x8B5A2B, kSky = 0x87CEEB, kSun = 0xFFD700, kFarHill = 0x1E6B3F,
                        kNearHill = 0x2E8B57, kSnow = 0xFFFFFF;

// The sky's shapes in units of the sky's square, (0, 0) its top-left corner, drawn in this order.
struct Point {
    double x, y;
};
struct Triangle {
    Point a, b, c;
    std::uint32_t colour;
};
constexpr Point kSunCentre{0.74, 0.26};
constexpr double kSunRadius = 0.16;
constexpr Triangle kShapes[] = {
    {{-0.45, 1.05}, {0.36, 0.24}, {1.17, 1.05}, kFarHill},
    {{0.27, 0.33}, {0.36, 0.24}, {0.45, 0.33}, kSnow},
    {{0.30, 1.05}, {0.86, 0.49}, {1.42, 1.05}, kNearHill},
};

// Parts of the frame, as fractions of the icon's side.
constexpr double kMargin = 1.0 / 33, kOutlineWidth = 1.0 / 33, kWoodWidth = 3.0 / 33;

bool Inside(const Triangle& t, Point p) {
    auto side = [&](Point u, Point v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
    double d1 = side(t.a, t.b), d2 = side(t.b, t.c), d3 = side(t.c, t.a);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

std::uint32_t SkyColourAt(Point p) {
    std::uint32_t colour = kSky;
    if (std::hypot(p.x - kSunCentre.x, p.y - kSunCentre.y) <= kSunRadius) colour = kSun;
    for (const Triangle& t : kShapes)
        if (Inside(t, p)) colour = t.colour;
    return colour;
}

// The share of each colour over a pixel of the sky, from a grid of samples.
std::uint32_t CoverSkyPixel(int x, int y, double skySide) {
    constexpr int kSamples = 8;
    double r = 0, g = 0, b = 0;
    for (int i = 0; i < kSamples; ++i)
        for (int j = 0; j < kSamples; ++j) {
            std::uint32_t c = SkyColourAt({(x + (i + 0.5) / kSamples) / skySide, (y + (j + 0.5) / kSamples) / skySide});
            r += c >> 16 & 0xFF;
            g += c >> 8 & 0xFF;
            b += c & 0xFF;
        }
    auto channel = [](double sum) { return static_cast<std::uint32_t>(std::lround(sum / (kSamples * kSamples))); };
    return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

int Pixels(double fraction, int side, int least) {
    return std::max(least, static_cast<int>(std::lround(fraction * side)));
}

resource_files::Picture Draw(int side) {
    resource_files::Picture picture{side, side, std::vector<std::uint32_t>(static_cast<std::size_t>(side) * side, 0)};
    const int margin = Pixels(kMargin, side, 0), outline = Pixels(kOutlineWidth, side, 1),
              wood = Pixels(kWoodWidth, side, 1);
    const int sky = margin + outline + wood, skySide = side - 2 * sky;
    for (int y = margin; y < side - margin; ++y)
        for (int x = margin; x < side - margin; ++x) {
            const int ring = std::min({x - margin, y - margin, side - margin - 1 - x, side - margin - 1 - y});
            std::uint32_t& pixel = picture.argb[static_cast<std::size_t>(y) * side + x];
            if (ring < outline)
                pixel = 0xFF000000u | kOutline;
            else if (ring < outline + wood)
                pixel = 0xFF000000u | kWood;
            else
                pixel = CoverSkyPixel(x - sky, y - sky, skySide);
        }
    return picture;
}

std::string Hex(std::uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", colour);
    return text;
}

// The same description on a 256-unit canvas, the sky's shapes clipped to the sky.
std::string Svg() {
    constexpr double kSide = 256;
    const double outer = kMargin * kSide, sky = (kMargin + kOutlineWidth + kWoodWidth) * kSide,
                 skySide = kSide - 2 * sky;
    auto at = [&](Point p) { return std::to_string(sky + p.x * skySide) + "," + std::to_string(sky + p.y * skySide); };
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    svg += "<defs><clipPath id=\"sky\"><rect x=\"" + std::to_string(sky) + "\" y=\"" + std::to_string(sky) +
           "\" width=\"" + std::to_string(skySide) + "\" height=\"" + std::to_string(skySide) +
           "\"/></clipPath></defs>\n";
    svg += "<rect x=\"" + std::to_string(outer) + "\" y=\"" + std::to_string(outer) + "\" width=\"" +
           std::to_string(kSide - 2 * outer) + "\" height=\"" + std::to_string(kSide - 2 * outer) + "\" fill=\"" +
           Hex(kOutline) + "\"/>\n";
    const double wood = outer + kOutlineWidth * kSide;
    svg += "<rect x=\"" + std::to_string(wood) + "\" y=\"" + std::to_string(wood) + "\" width=\"" +
           std::to_string(kSide - 2 * wood) + "\" height=\"" + std::to_string(kSide - 2 * wood) + "\" fill=\"" +
           Hex(kWood) + "\"/>\n";
    svg += "<g clip-path=\"url(#sky)\">\n";
    svg += "<rect x=\"" + std::to_string(sky) + "\" y=\"" + std::to_string(sky) + "\" width=\"" +
           std::to_string(skySide) + "\" height=\"" + std::to_string(skySide) + "\" fill=\"" + Hex(kSky) + "\"/>\n";
    svg += "<circle cx=\"" + std::to_string(sky + kSunCentre.x * skySide) + "\" cy=\"" +
           std::to_string(sky + kSunCentre.y * skySide) + "\" r=\"" + std::to_string(kSunRadius * skySide) +
           "\" fill=\"" + Hex(kSun) + "\"/>\n";
    for (const Triangle& t : kShapes)
        svg += "<polygon points=\"" + at(t.a) + " " + at(t.b) + " " + at(t.c) + "\" fill=\"" + Hex(t.colour) + "\"/>\n";
    svg += "</g>\n</svg>\n";
    return svg;
}

bool Write(const std::string& folder, const std::string& name, const resource_files::Bytes& bytes) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !error && resource_files::WriteFile(folder + "/" + name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "make_icons: usage: make_icons OUT_DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        if (!Write(dir + "/" + size + "/apps", "lumatrove.png", resource_files::Png(Draw(side), 1))) return 1;
    }
    const std::string svg = Svg();
    return Write(dir + "/scalable/apps", "lumatrove.svg", resource_files::Bytes(svg.begin(), svg.end())) ? 0 : 1;
}
