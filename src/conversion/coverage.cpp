#include "conversion/coverage.h"

#include <algorithm>
#include <bit>

namespace plotwick::conversion {

std::uint64_t darkPixelCount(const platform::MonoBitmap& picture) {
    const auto& palette = picture.palette();
    const bool zeroDark = palette[0] != platform::kWhite;
    const bool oneDark = palette[1] != platform::kWhite;
    const std::uint64_t all = std::uint64_t(picture.width()) * std::uint64_t(picture.height());
    if (zeroDark == oneDark)
        return zeroDark ? all : 0;
    const std::int32_t width = picture.width();
    const std::size_t wholeBytes = std::size_t(width / 8);
    const int tailBits = width % 8;
    std::uint64_t ones = 0;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const auto row = picture.rowUnchecked(y);
        for (std::size_t i = 0; i < wholeBytes; ++i)
            ones += std::uint64_t(std::popcount(row[i]));
        if (tailBits != 0) {
            // The leftmost pixel is the highest bit; the bits past the width are padding.
            const auto kept = std::uint8_t(0xFF << (8 - tailBits));
            ones += std::uint64_t(std::popcount(std::uint8_t(row[wholeBytes] & kept)));
        }
    }
    return oneDark ? ones : all - ones;
}

double coveredShare(const platform::MonoBitmap& picture, bool negative, double pitchMillimetres,
                    std::optional<double> boardWidth, std::optional<double> boardHeight) {
    const std::uint64_t all = std::uint64_t(picture.width()) * std::uint64_t(picture.height());
    if (all == 0)
        return 0;
    const std::uint64_t dark = darkPixelCount(picture);
    const double covered = double(negative ? all - dark : dark);
    if (!boardWidth || !boardHeight)
        return covered / double(all);
    const double pixelArea = pitchMillimetres * pitchMillimetres;
    return std::min(1.0, covered * pixelArea / (*boardWidth * *boardHeight));
}

}  // namespace plotwick::conversion
