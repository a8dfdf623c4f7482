#pragma once

// The automatic threshold: Otsu's, found from the histogram of a picture's grey levels.

#include <array>
#include <cstdint>

namespace plotwick::conversion {

// How many pixels have each grey level 0 .. 255.
using GreyHistogram = std::array<std::uint64_t, 256>;

// The threshold t (1 .. 255) that maximises the variance between the classes {grey < t} and
// {grey >= t}: with n0, s0 the count and sum of grey levels below t and N, S those of the
// whole picture, the variance times N^2 is (N s0 - n0 S)^2 / (n0 (N - n0)). Compared exactly,
// in integers, so that equal variances are equal and the smallest such t wins the tie. A
// histogram of a single grey level (or none) gives 128, where neither class can be empty
// for a threshold of its own.
std::uint8_t otsuThreshold(const GreyHistogram& histogram);

}  // namespace plotwick::conversion
