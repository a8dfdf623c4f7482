#include "conversion/minimum_width.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "conversion/run_scanner.h"

namespace plotwick::conversion {

namespace {

using Word = std::uint64_t;
constexpr std::size_t kWordBits = 64;
constexpr Word kAll = ~Word{0};

// The 64 pixels of `row` from byte `offset`, the leftmost in the highest bit; bytes past
// `used` read as zero.
Word loadPixels(const std::uint8_t* row, std::size_t offset, std::size_t used) {
    Word word = 0;
    if (offset + 8 <= used) {
        // Written byte by byte so that it is portable; compilers make it one swapped load.
        for (std::size_t i = 0; i < 8; ++i)
            word = word << 8 | row[offset + i];
        return word;
    }
    for (std::size_t i = 0; i < 8; ++i)
        word = word << 8 | (offset + i < used ? row[offset + i] : 0);
    return word;
}

// a[x] &= a[x - d] for every pixel position x, a[x - d] being `fill` where x - d < 0. The
// pixel at x is bit 63 - x % 64 of word x / 64, so a move towards higher x is a shift towards
// the low bits. In place: each word reads only itself and words before it, which the
// descending order has not yet changed.
void andFromLeft(std::span<Word> a, std::size_t d, Word fill) {
    const std::size_t q = d / kWordBits;
    const unsigned s = unsigned(d % kWordBits);
    auto at = [&](std::size_t j, std::size_t back) { return j >= back ? a[j - back] : fill; };
    for (std::size_t j = a.size(); j-- > 0;) {
        const Word moved = s == 0 ? at(j, q) : (at(j, q) >> s) | (at(j, q + 1) << (64 - s));
        a[j] &= moved;
    }
}

// b[x] |= b[x + d], b[x + d] being 0 past the end. In place in ascending order, for the
// mirrored reason.
void orFromRight(std::span<Word> b, std::size_t d) {
    const std::size_t q = d / kWordBits;
    const unsigned s = unsigned(d % kWordBits);
    auto at = [&](std::size_t j) { return j < b.size() ? b[j] : Word{0}; };
    for (std::size_t j = 0; j < b.size(); ++j) {
        const Word moved = s == 0 ? at(j + q) : (at(j + q) << s) | (at(j + q + 1) >> (64 - s));
        b[j] |= moved;
    }
}

// a[x] = AND of a over [x - k + 1, x]: the windows of k pixels ending at each position. By
// doubling, then one overlapping step, which AND allows since it is idempotent.
void erodeRow(std::span<Word> a, std::size_t k, Word fill) {
    std::size_t done = 1;
    while (done * 2 <= k) {
        andFromLeft(a, done, fill);
        done *= 2;
    }
    if (k > done)
        andFromLeft(a, k - done, fill);
}

// b[x] = OR of b over [x, x + k - 1]: every pixel of a window whose end is marked.
void dilateRow(std::span<Word> b, std::size_t k) {
    std::size_t done = 1;
    while (done * 2 <= k) {
        orFromRight(b, done);
        done *= 2;
    }
    if (k > done)
        orFromRight(b, k - done);
}

// How the stored bits become bits of the kind asked for: (stored & keep) ^ flip.
struct BitRule {
    Word keep = kAll;
    Word flip = 0;
};

BitRule bitRuleFor(DarkIndices dark, PixelKind kind) {
    BitRule rule;
    switch (dark) {
        case DarkIndices::One:
            break;
        case DarkIndices::Zero:
            rule.flip = kAll;
            break;
        case DarkIndices::Both:
            rule = {0, kAll};
            break;
        case DarkIndices::None:
            rule = {0, 0};
            break;
    }
    if (kind == PixelKind::White)
        rule.flip = ~rule.flip;
    return rule;
}

// The opening of one kind of pixel by a k x k square, row by row from the top, and the count
// of the pixels it leaves out. Positions are those of the picture extended by k - 1 pixels to
// the right, so that a square may stand partly right of the picture; the rows run k - 1 past
// the bottom for the same reason, and the column counters start as if the rows above the
// picture were there.
class SquareOpening {
  public:
    SquareOpening(const platform::MonoBitmap& picture, PixelKind kind, std::size_t k)
        : picture_(picture),
          k_(k),
          width_(std::size_t(picture.width())),
          used_((width_ + 7) / 8),
          outside_(kind == PixelKind::White ? kAll : 0),
          rule_(bitRuleFor(darkIndicesOf(picture.palette()), kind)),
          words_((width_ + k - 1 + kWordBits - 1) / kWordBits),
          planes_(std::size_t(std::bit_width(k))),
          row_(words_),
          opened_(words_),
          run_(words_ * planes_),
          cover_(words_ * planes_, 0) {
        // Above the picture every column is a run as long as a square is tall, when that world
        // is of this kind.
        for (std::size_t j = 0; j < words_; ++j)
            for (std::size_t p = 0; p < planes_; ++p)
                run_[j * planes_ + p] = (k_ >> p & 1) ? outside_ : 0;
    }

    std::uint64_t pixelsLeftOut() {
        const std::size_t height = std::size_t(picture_.height());
        std::uint64_t count = 0;
        for (std::size_t y = 0; y + 1 < height + k_; ++y) {
            if (y < height) {
                loadRow(y, row_);
                erodeRow(row_, k_, outside_);
            } else {
                std::fill(row_.begin(), row_.end(), outside_);
            }
            stepColumns();
            if (y + 1 >= k_) {
                dilateRow(opened_, k_);
                count += leftOut(y + 1 - k_);
            }
        }
        return count;
    }

  private:
    // Row y's pixels of the kind as bits, the outside value past the width.
    void loadRow(std::size_t y, std::span<Word> out) const {
        const std::uint8_t* bytes = picture_.rowUnchecked(std::int32_t(y)).data();
        for (std::size_t j = 0; j < words_; ++j) {
            const std::size_t first = j * kWordBits;
            if (first >= width_) {
                out[j] = outside_;
                continue;
            }
            Word bits = (loadPixels(bytes, j * 8, used_) & rule_.keep) ^ rule_.flip;
            const std::size_t inWord = std::min(kWordBits, width_ - first);
            if (inWord < kWordBits) {
                const Word inside = kAll << (kWordBits - inWord);
                bits = (bits & inside) | (outside_ & ~inside);
            }
            out[j] = bits;
        }
    }

    // Feeds the eroded row in row_ to the column counters, bit-sliced over planes_ bit planes
    // per word. run counts the rows of the current vertical run of marked windows, up to k:
    // at k a whole square ends in this row. cover counts down the k rows that such a square
    // spans, from its last row: the square was found only there, and the rows it covers above
    // are decided k - 1 rows late. opened_ gets the covered windows of row y - k + 1.
    void stepColumns() {
        for (std::size_t j = 0; j < words_; ++j) {
            Word* run = &run_[j * planes_];
            Word* cover = &cover_[j * planes_];
            const Word h = row_[j];
            // run = h ? min(run + 1, k) : 0
            Word full = equalsK(run);
            Word carry = ~full;
            for (std::size_t p = 0; p < planes_; ++p) {
                const Word next = run[p] & carry;
                run[p] = (run[p] ^ carry) & h;
                carry = next;
            }
            full = equalsK(run);
            // cover = full ? k : max(cover - 1, 0)
            Word borrow = 0;
            for (std::size_t p = 0; p < planes_; ++p)
                borrow |= cover[p];
            Word covered = 0;
            for (std::size_t p = 0; p < planes_; ++p) {
                const Word next = ~cover[p] & borrow;
                cover[p] ^= borrow;
                cover[p] = (k_ >> p & 1) ? (cover[p] | full) : (cover[p] & ~full);
                covered |= cover[p];
                borrow = next;
            }
            opened_[j] = covered;
        }
    }

    Word equalsK(const Word* counter) const {
        Word equal = kAll;
        for (std::size_t p = 0; p < planes_; ++p)
            equal &= (k_ >> p & 1) ? counter[p] : ~counter[p];
        return equal;
    }

    // The pixels of the kind in row y that opened_ (already dilated) does not cover.
    std::uint64_t leftOut(std::size_t y) {
        loadRow(y, row_);
        std::uint64_t count = 0;
        const std::size_t whole = width_ / kWordBits;
        for (std::size_t j = 0; j < whole; ++j)
            count += std::uint64_t(std::popcount(row_[j] & ~opened_[j]));
        if (const std::size_t rest = width_ % kWordBits; rest != 0) {
            const Word inside = kAll << (kWordBits - rest);
            count += std::uint64_t(std::popcount(row_[whole] & ~opened_[whole] & inside));
        }
        return count;
    }

    const platform::MonoBitmap& picture_;
    const std::size_t k_;
    const std::size_t width_;
    const std::size_t used_;  // bytes of a row that hold pixels
    const Word outside_;
    const BitRule rule_;
    const std::size_t words_;
    const std::size_t planes_;
    std::vector<Word> row_;
    std::vector<Word> opened_;
    std::vector<Word> run_;    // planes_ words per word of a row, lowest bit first
    std::vector<Word> cover_;  // likewise
};

// The largest side in 1..most whose square covers every pixel of the kind. Sides are
// ordered: a pixel in a square of side s + 1 is in one of side s.
std::int32_t largestCoveringSide(const platform::MonoBitmap& picture, PixelKind kind,
                                 std::int32_t most) {
    std::int32_t low = 1;  // every pixel is a square of side 1
    std::int32_t high = most;
    while (low < high) {
        const std::int32_t middle = low + (high - low + 1) / 2;
        if (pixelsOutsideSquares(picture, kind, middle) == 0)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

}  // namespace

std::optional<std::int32_t> minimumSquareSide(double widthMillimetres, double pitchMillimetres) {
    if (!std::isfinite(widthMillimetres) || !std::isfinite(pitchMillimetres) ||
        widthMillimetres <= 0 || pitchMillimetres <= 0)
        return std::nullopt;
    const double quotient = widthMillimetres / pitchMillimetres;
    const double nearest = std::round(quotient);
    const double side =
        std::abs(quotient - nearest) <= nearest * 1e-9 ? nearest : std::ceil(quotient);
    if (!(side < double(std::numeric_limits<std::int32_t>::max())))
        return std::nullopt;
    return std::max<std::int32_t>(1, std::int32_t(side));
}

std::uint64_t pixelsOutsideSquares(const platform::MonoBitmap& picture, PixelKind kind,
                                   std::int32_t side) {
    const std::int32_t width = picture.width();
    const std::int32_t height = picture.height();
    if (side <= 1 || width <= 0 || height <= 0)
        return 0;
    // A side beyond both of the picture's changes nothing: no square of dark pixels fits at
    // all, and a white square then reaches past the picture on each axis anyway, so which
    // white pixels it can hold no longer depends on its size.
    const std::int32_t longest = std::max(width, height);
    const std::size_t k = std::size_t(std::min(side, longest + 1));
    return SquareOpening(picture, kind, k).pixelsLeftOut();
}

MinimumWidthCheck checkMinimumWidth(const platform::MonoBitmap& picture, std::int32_t side) {
    MinimumWidthCheck check;
    check.side = std::max(side, 1);
    check.thinPixels = pixelsOutsideSquares(picture, PixelKind::Dark, check.side);
    check.narrowPixels = pixelsOutsideSquares(picture, PixelKind::White, check.side);
    check.thinnestLine = check.thinPixels == 0
                             ? check.side
                             : largestCoveringSide(picture, PixelKind::Dark, check.side - 1);
    check.narrowestGap = check.narrowPixels == 0
                             ? check.side
                             : largestCoveringSide(picture, PixelKind::White, check.side - 1);
    return check;
}

}  // namespace plotwick::conversion
