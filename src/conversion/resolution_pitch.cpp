#include "conversion/resolution_pitch.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace plotwick::conversion {

std::optional<std::string> pitchDigitsForResolution(std::uint32_t pixelsPerMetre) {
    if (pixelsPerMetre <= 1000)
        return std::nullopt;
    const long double target = 1000.0L / static_cast<long double>(pixelsPerMetre);
    // Every text in order of length, so that a later one replaces the best only when strictly
    // nearer. The smallest pitch of a 32-bit resolution, 0.0000005 mm, needs eight digits.
    std::optional<std::string> best;
    long double bestError = 0;
    long double scale = 1;
    for (int length = 1; length <= 12; ++length) {
        scale *= 10;
        for (int zeros = std::max(0, length - 3); zeros < length; ++zeros) {
            const int digits = length - zeros;
            const int first = digits == 1 ? 1 : digits == 2 ? 10 : 100;
            const int last = first * 10 - 1;
            // The whole numbers nearest to the target at this length; no other can be nearer.
            const long double exact = target * scale;
            for (const long double candidate : {std::floor(exact), std::ceil(exact)}) {
                if (candidate < first || candidate > last)
                    continue;
                const long double error = std::fabs(candidate / scale - target);
                if (!best || error < bestError) {
                    best = std::string(std::size_t(zeros), '0') + std::to_string(int(candidate));
                    bestError = error;
                }
            }
        }
    }
    return best;
}

}  // namespace plotwick::conversion
