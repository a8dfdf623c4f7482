// Writes the README's pictures of the one-bit reductions: the sample examples/plotwick-shades.png
// read as the converter reads it and made one-bit by each method, at 0.254 mm per pixel and the
// board house's default minimum of 0.15 mm (one pixel, so cells of 7), each pixel drawn as 2 x 2
// so that the patterns show. Run through the target reduction-pictures:
//
//   reduction_pictures SAMPLE.png FOLDER
//
// writes FOLDER/reduction-original.png, -threshold, -ordered, -diffusion and -halftone.png.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/minimum_width.h"
#include "conversion/one_bit_reduction.h"
#include "platform/core/grey_picture.h"
#include "platform/decode/open_picture.h"
#include "support/grey_png_file.h"

namespace {

constexpr int kScale = 2;

// Writes `levels` (width x height, the top row first) as an 8-bit grey PNG, each pixel a
// kScale x kScale block.
bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& levels) {
    return plotwick::testsupport::writeGreyPng(
        path, width * kScale, height * kScale, [&](int y, std::vector<png_byte>& row) {
            for (int x = 0; x < width * kScale; ++x)
                row[std::size_t(x)] = levels[std::size_t(y / kScale * width + x / kScale)];
        });
}

}  // namespace

int main(int argc, char** argv) {
    using namespace plotwick;
    if (argc != 3) {
        std::fprintf(stderr, "usage: reduction_pictures SAMPLE.png FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[2];
    auto rows = platform::openGreyRows(argv[1], 0.254, std::uint64_t(1) << 30);
    platform::GreyPicture grey = platform::GreyPicture::readWhole(*rows);
    const int width = grey.facts().width, height = grey.facts().height;
    std::vector<std::uint8_t> levels;
    for (int y = 0; y < height; ++y)
        levels.insert(levels.end(), grey.row(y).begin(), grey.row(y).end());
    if (!writePng(folder / "reduction-original.png", width, height, levels))
        return 1;

    const std::int32_t k = *conversion::minimumSquareSide(0.15, 0.254);
    const struct {
        const char* name;
        conversion::ReductionMethod method;
    } methods[] = {
        {"threshold", conversion::ReductionMethod::threshold},
        {"ordered", conversion::ReductionMethod::ordered},
        {"diffusion", conversion::ReductionMethod::diffusion},
        {"halftone", conversion::ReductionMethod::halftone},
    };
    for (const auto& m : methods) {
        grey.rewind();
        conversion::Reduction reduction;
        reduction.method = m.method;
        reduction.minimumSide = k;
        const conversion::ReducedPicture reduced = conversion::reduceToOneBit(grey, reduction);
        std::vector<std::uint8_t> bits;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bits.push_back(reduced.picture.pixel(x, y) == platform::kWhite ? 255 : 0);
        if (!writePng(folder / ("reduction-" + std::string(m.name) + ".png"), width, height, bits))
            return 1;
    }
    return 0;
}
