// The pitch field's digits for a picture's own resolution: worked examples, and every
// resolution of a wide range against a search of every text the field can hold.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "conversion/resolution_pitch.h"

namespace plotwick::conversion {
namespace {

TEST(ResolutionPitch, GivesTheNearestDigits) {
    struct Case {
        std::uint32_t pixelsPerMetre;
        std::optional<std::string> digits;
    };
    const std::vector<Case> cases = {
        {11811, "0847"},             // 300 dpi: 0.084666 mm
        {3937, "254"},               // 100 dpi: 0.254 mm
        {39370, "0254"},             // 1000 dpi
        {2835, "353"},               // 72 dpi: 0.35273 mm
        {2000, "5"},                 // exactly 0.5 mm: the shortest text, not "50" or "500"
        {1001, "999"},               // 0.999 mm, the largest pitch the field holds
        {10000, "1"},                // exactly 0.1 mm
        {4294967295u, "000000233"},  // 0.00000023283 mm
        {1000, std::nullopt},        // 1 mm
        {999, std::nullopt},
        {0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelsPerMetre);
        EXPECT_EQ(pitchDigitsForResolution(c.pixelsPerMetre), c.digits);
    }
}

// Every text of up to 12 characters the field holds: zeros, then 1..999.
std::string searchEveryText(std::uint32_t pixelsPerMetre) {
    const long double target = 1000.0L / pixelsPerMetre;
    std::string best;
    long double bestError = INFINITY;
    for (int length = 1; length <= 12; ++length)
        for (int value = 1; value <= 999; ++value) {
            const std::string digits = std::to_string(value);
            if (int(digits.size()) > length)
                continue;
            const std::string text = std::string(std::size_t(length) - digits.size(), '0') + digits;
            const long double pitch = std::stold("0." + text);
            const long double error = std::fabs(pitch - target);
            if (error < bestError) {
                best = text;
                bestError = error;
            }
        }
    return best;
}

TEST(ResolutionPitch, AgreesWithASearchOfEveryText) {
    for (std::uint32_t ppm = 1001; ppm < 200000; ppm = ppm * 21 / 20 + 7) {
        SCOPED_TRACE(ppm);
        EXPECT_EQ(pitchDigitsForResolution(ppm), searchEveryText(ppm));
    }
}

}  // namespace
}  // namespace plotwick::conversion
