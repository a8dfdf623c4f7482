#include "conversion/otsu_threshold.h"

#include <algorithm>
#include <cstddef>

namespace plotwick::conversion {

namespace {

// An unsigned integer wide enough for the exact comparison of two variances. Counts and sums
// are 64-bit, which holds the grey levels of any picture below 2^56 pixels (one whose
// one-bit form fits in memory is far below); N s0 - n0 S is then below 2^128, its square
// times a product of two counts below 2^384. Little-end first, 32 bits to a limb so that a
// product of two limbs fits 64 bits.
class Wide {
  public:
    static constexpr std::size_t kLimbs = 14;

    Wide() = default;
    explicit Wide(std::uint64_t value) {
        limbs_[0] = std::uint32_t(value);
        limbs_[1] = std::uint32_t(value >> 32);
    }

    friend Wide operator*(const Wide& a, const Wide& b) {
        Wide product;
        for (std::size_t i = 0; i < kLimbs; ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; i + j < kLimbs; ++j) {
                const std::uint64_t sum =
                    std::uint64_t(a.limbs_[i]) * b.limbs_[j] + product.limbs_[i + j] + carry;
                product.limbs_[i + j] = std::uint32_t(sum);
                carry = sum >> 32;
            }
        }
        return product;
    }

    // Requires a >= b.
    friend Wide operator-(const Wide& a, const Wide& b) {
        Wide difference;
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < kLimbs; ++i) {
            std::int64_t value = std::int64_t(a.limbs_[i]) - b.limbs_[i] - borrow;
            borrow = value < 0 ? 1 : 0;
            if (value < 0)
                value += std::int64_t(1) << 32;
            difference.limbs_[i] = std::uint32_t(value);
        }
        return difference;
    }

    friend bool operator<(const Wide& a, const Wide& b) {
        return std::lexicographical_compare(a.limbs_.rbegin(), a.limbs_.rend(), b.limbs_.rbegin(),
                                            b.limbs_.rend());
    }

  private:
    std::array<std::uint32_t, kLimbs> limbs_{};
};

// The between-class variance of one split as the fraction numerator / denominator.
struct Variance {
    Wide numerator;    // (N s0 - n0 S)^2
    Wide denominator;  // n0 n1, above 0
};

bool lessThan(const Variance& a, const Variance& b) {
    return a.numerator * b.denominator < b.numerator * a.denominator;
}

}  // namespace

std::uint8_t otsuThreshold(const GreyHistogram& histogram) {
    std::uint64_t total = 0;
    std::uint64_t totalSum = 0;
    for (std::size_t level = 0; level < histogram.size(); ++level) {
        total += histogram[level];
        totalSum += histogram[level] * level;
    }
    constexpr std::uint8_t kSingleLevel = 128;
    std::uint8_t best = kSingleLevel;
    Variance bestVariance{Wide(0), Wide(1)};
    bool found = false;
    std::uint64_t below = 0;     // n0: pixels below t
    std::uint64_t belowSum = 0;  // s0: their grey levels summed
    for (std::size_t t = 1; t < histogram.size(); ++t) {
        below += histogram[t - 1];
        belowSum += histogram[t - 1] * (t - 1);
        if (below == 0 || below == total)
            continue;
        const Wide a = Wide(total) * Wide(belowSum);
        const Wide b = Wide(below) * Wide(totalSum);
        const Wide spread = b < a ? a - b : b - a;
        const Variance variance{spread * spread, Wide(below) * Wide(total - below)};
        // Strictly greater only: on a tie the smaller t, found first, stays.
        if (!found || lessThan(bestVariance, variance)) {
            best = std::uint8_t(t);
            bestVariance = variance;
            found = true;
        }
    }
    return best;
}

}  // namespace plotwick::conversion
