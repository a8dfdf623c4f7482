#include "conversion/minimum_width.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "conversion/run_scanner.h"
#include "platform/core/packed_words.h"

namespace plotwick::conversion {

namespace {

using Word = std::uint64_t;
constexpr std::size_t kWordBits = 64;
constexpr Word kAll = ~Word{0};

// Up to this side the columns are opened by windows of rows held in memory, about k rows of
// each kind; beyond it by counters, whose memory does not grow with the side.
constexpr std::size_t kRowWindowLimit = 64;

// Where the processor has no population count the compiler's own is a call; this is a few
// operations in line.
int popcount(Word x) {
#if defined(__POPCNT__)
    return std::popcount(x);
#else
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return int((x * 0x0101010101010101) >> 56);
#endif
}

// The pixel at x is bit 63 - x % 64 of word x / 64, so a move towards higher x is a shift
// towards the low bits.

// out[x] = in[x] & in[x - d], in[x - d] being `fill` where x - d < 0.
void andFromLeft(const Word* __restrict in, Word* __restrict out, std::size_t n, std::size_t d,
                 Word fill) {
    const std::size_t q = d / kWordBits;
    const unsigned s = unsigned(d % kWordBits);
    std::size_t j = 0;
    for (; j < std::min(q, n); ++j)
        out[j] = in[j] & fill;
    if (s == 0) {
        for (; j < n; ++j)
            out[j] = in[j] & in[j - q];
        return;
    }
    if (j < n) {
        out[j] = in[j] & ((in[0] >> s) | (fill << (64 - s)));
        ++j;
    }
    for (; j < n; ++j)
        out[j] = in[j] & ((in[j - q] >> s) | (in[j - q - 1] << (64 - s)));
}

// out[x] = in[x] | in[x + d], in[x + d] being 0 past the end.
void orFromRight(const Word* __restrict in, Word* __restrict out, std::size_t n, std::size_t d) {
    const std::size_t q = d / kWordBits;
    const unsigned s = unsigned(d % kWordBits);
    const std::size_t inside = n > q ? n - q : 0;  // words whose in[j + q] exists
    std::size_t j = 0;
    if (s == 0) {
        for (; j < inside; ++j)
            out[j] = in[j] | in[j + q];
    } else {
        for (; j + 1 < inside; ++j)
            out[j] = in[j] | (in[j + q] << s) | (in[j + q + 1] >> (64 - s));
        if (j < inside) {
            out[j] = in[j] | (in[j + q] << s);
            ++j;
        }
    }
    for (; j < n; ++j)
        out[j] = in[j];
}

// Applies `step` (one of the two above) to `row` for windows of k pixels: by doubling, then one
// overlapping step, which AND and OR allow since they are idempotent. `spare` is as long as
// `row`; the result ends in `row`.
template <class Step>
void windowRow(std::vector<Word>& row, std::vector<Word>& spare, std::size_t k, Step step) {
    std::size_t done = 1;
    while (done * 2 <= k) {
        step(row.data(), spare.data(), row.size(), done);
        row.swap(spare);
        done *= 2;
    }
    if (k > done) {
        step(row.data(), spare.data(), row.size(), k - done);
        row.swap(spare);
    }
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

// The columns' half of the opening. Fed the rows of windows already eroded along the row (a
// bit set where the k pixels of the row ending there are all of the kind), from the top, it
// gives for each row fed the windows of the row k - 1 rows up that a whole square of windows
// covers: a square is known only once its last row is in, so the rows it covers above are
// decided k - 1 rows late.
class ColumnOpening {
  public:
    virtual ~ColumnOpening() = default;
    virtual void feed(const Word* windows, Word* opened) = 0;
};

// The AND or the OR of the last k rows fed, by doubling: level i keeps, for the last few rows
// y, the combination of rows y - 2^i + 1 .. y, and two overlapping windows of the top level
// make any k. log2(k) + 1 operations per word, about k + log2(k) rows held.
class RowWindow {
  public:
    enum class Op { And, Or };

    // Rows before the first one fed read as `before`. Requires k >= 1.
    RowWindow(Op op, std::size_t k, std::size_t words, Word before) : op_(op), words_(words) {
        const std::size_t top = std::bit_floor(k);
        for (std::size_t m = 1; m <= top; m *= 2) {
            // Level m is looked back on by m rows to make level 2m; the top level by what k
            // needs beyond it.
            const std::size_t lookBack = m < top ? m : k - top;
            levels_.push_back({std::vector<Word>((lookBack + 1) * words, before), lookBack});
        }
    }

    // Where the next row goes, for a caller that writes it in place and then calls
    // feedInPlace() instead of feed().
    Word* input() { return slot(levels_[0], 0); }

    // Feeds `row`; `out` gets the combination of it and the k - 1 rows before.
    void feed(const Word* row, Word* out) {
        std::copy(row, row + words_, input());
        feedInPlace(out);
    }

    void feedInPlace(Word* out) {
        Word* value = input();
        for (std::size_t i = 0; i + 1 < levels_.size(); ++i) {
            Word* next = slot(levels_[i + 1], 0);
            combine(value, slot(levels_[i], levels_[i].lookBack), next);
            value = next;
        }
        Level& top = levels_.back();
        if (top.lookBack == 0)
            std::copy(value, value + words_, out);
        else
            combine(value, slot(top, top.lookBack), out);
        ++rowsFed_;
    }

  private:
    struct Level {
        std::vector<Word> rows;  // lookBack + 1 rows, a ring
        std::size_t lookBack;
    };

    // The row of `level` `back` rows before the one being fed.
    Word* slot(Level& level, std::size_t back) {
        const std::size_t capacity = level.lookBack + 1;
        const std::size_t index = (rowsFed_ + capacity - back) % capacity;
        return level.rows.data() + index * words_;
    }

    void combine(const Word* a, const Word* b, Word* __restrict out) const {
        if (op_ == Op::And)
            for (std::size_t j = 0; j < words_; ++j)
                out[j] = a[j] & b[j];
        else
            for (std::size_t j = 0; j < words_; ++j)
                out[j] = a[j] | b[j];
    }

    Op op_;
    std::size_t words_;
    std::vector<Level> levels_;
    std::size_t rowsFed_ = 0;
};

// The columns opened by two windows of rows: the AND of the last k rows of windows marks the
// squares that end in this row, the OR of the last k of those marks the windows they cover.
class WindowedColumns final : public ColumnOpening {
  public:
    WindowedColumns(std::size_t k, std::size_t words, Word outside)
        : squares_(RowWindow::Op::And, k, words, outside),
          covered_(RowWindow::Op::Or, k, words, 0) {}

    void feed(const Word* windows, Word* opened) override {
        squares_.feed(windows, covered_.input());
        covered_.feedInPlace(opened);
    }

  private:
    RowWindow squares_;
    RowWindow covered_;
};

// One step of the two counters, bit-sliced over `Planes` bit planes per word (the lowest
// first). run counts the rows of the current vertical run of windows, up to k: at k a whole
// square ends in this row. cover counts down the k rows that such a square spans.
template <std::size_t Planes>
void stepCounters(const Word* __restrict h, Word* __restrict run, Word* __restrict cover,
                  Word* __restrict opened, std::size_t words, const Word* kBits) {
    for (std::size_t j = 0; j < words; ++j) {
        Word r[Planes];
        Word c[Planes];
        for (std::size_t p = 0; p < Planes; ++p) {
            r[p] = run[j * Planes + p];
            c[p] = cover[j * Planes + p];
        }
        // run = h ? min(run + 1, k) : 0
        Word full = kAll;
        for (std::size_t p = 0; p < Planes; ++p)
            full &= ~(r[p] ^ kBits[p]);
        Word carry = ~full;
        for (std::size_t p = 0; p < Planes; ++p) {
            const Word next = r[p] & carry;
            r[p] = (r[p] ^ carry) & h[j];
            carry = next;
        }
        full = kAll;
        for (std::size_t p = 0; p < Planes; ++p)
            full &= ~(r[p] ^ kBits[p]);
        // cover = full ? k : max(cover - 1, 0)
        Word borrow = 0;
        for (std::size_t p = 0; p < Planes; ++p)
            borrow |= c[p];
        Word covered = 0;
        for (std::size_t p = 0; p < Planes; ++p) {
            const Word next = ~c[p] & borrow;
            c[p] = ((c[p] ^ borrow) & ~full) | (kBits[p] & full);
            covered |= c[p];
            borrow = next;
        }
        for (std::size_t p = 0; p < Planes; ++p) {
            run[j * Planes + p] = r[p];
            cover[j * Planes + p] = c[p];
        }
        opened[j] = covered;
    }
}

using StepCounters = void (*)(const Word*, Word*, Word*, Word*, std::size_t, const Word*);

// The step for a side of `planes` bits. Every side fits in 31 planes: it is cut to one more
// than the picture's longer side, which is below 2^30.
template <std::size_t... Planes>
StepCounters stepCountersFor(std::size_t planes, std::index_sequence<Planes...>) {
    StepCounters chosen = nullptr;
    ((planes == Planes + 1 ? (chosen = &stepCounters<Planes + 1>, 0) : 0), ...);
    return chosen;
}

// The columns opened by the two counters: memory of log2(k) + 1 words per word of a row.
class CountedColumns final : public ColumnOpening {
  public:
    CountedColumns(std::size_t k, std::size_t words, Word outside)
        : words_(words),
          planes_(std::size_t(std::bit_width(k))),
          step_(stepCountersFor(planes_, std::make_index_sequence<31>())),
          run_(words * planes_),
          cover_(words * planes_, 0) {
        for (std::size_t p = 0; p < planes_; ++p)
            kBits_.push_back((k >> p & 1) ? kAll : 0);
        // Above the picture every column is a run as long as a square is tall, when the world
        // outside is of this kind.
        for (std::size_t j = 0; j < words; ++j)
            for (std::size_t p = 0; p < planes_; ++p)
                run_[j * planes_ + p] = kBits_[p] & outside;
    }

    void feed(const Word* windows, Word* opened) override {
        step_(windows, run_.data(), cover_.data(), opened, words_, kBits_.data());
    }

  private:
    std::size_t words_;
    std::size_t planes_;
    StepCounters step_;
    std::vector<Word> kBits_;  // every bit of plane p set where bit p of k is
    std::vector<Word> run_;    // planes_ words per word of a row
    std::vector<Word> cover_;  // likewise
};

// The opening of one kind of pixel by a k x k square, fed row by row from the top. Positions
// are those of the picture extended by k - 1 pixels to the right, so that a square may stand
// partly right of the picture; the rows run k - 1 past the bottom for the same reason, and
// the columns start as if the rows above the picture were there.
class SquareOpening {
  public:
    SquareOpening(PixelKind kind, std::size_t k, std::size_t width, std::size_t words,
                  DarkIndices dark, ColumnMethod method)
        : k_(k),
          width_(width),
          outside_(kind == PixelKind::White ? kAll : 0),
          rule_(bitRuleFor(dark, kind)),
          row_(words),
          spare_(words) {
        const bool windowed = method == ColumnMethod::RowWindows ||
                              (method == ColumnMethod::Automatic && k <= kRowWindowLimit);
        if (windowed)
            columns_ = std::make_unique<WindowedColumns>(k, words, outside_);
        else
            columns_ = std::make_unique<CountedColumns>(k, words, outside_);
    }

    // Takes the stored bits of the next row (nullptr below the picture); once k rows are in,
    // returns the pixels of the kind left out of the row k - 1 rows up, whose stored bits are
    // `earlier`.
    std::uint64_t feed(const std::vector<Word>* stored, const std::vector<Word>* earlier) {
        if (stored) {
            kindOf(*stored, row_);
            windowRow(row_, spare_, k_,
                      [this](const Word* in, Word* out, std::size_t n, std::size_t d) {
                          andFromLeft(in, out, n, d, outside_);
                      });
        } else {
            std::fill(row_.begin(), row_.end(), outside_);
        }
        columns_->feed(row_.data(), spare_.data());
        if (!earlier)
            return 0;
        windowRow(spare_, row_, k_, [](const Word* in, Word* out, std::size_t n, std::size_t d) {
            orFromRight(in, out, n, d);
        });
        std::uint64_t count = 0;
        for (std::size_t j = 0; j * kWordBits < width_; ++j) {
            Word left = (((*earlier)[j] & rule_.keep) ^ rule_.flip) & ~spare_[j];
            if (const std::size_t end = (j + 1) * kWordBits; end > width_)
                left &= kAll << (end - width_);
            if (left != 0)  // nearly every word is wholly covered
                count += std::uint64_t(popcount(left));
        }
        return count;
    }

  private:
    // The row's pixels of the kind, from the stored bits, the outside value past the width.
    void kindOf(const std::vector<Word>& stored, std::vector<Word>& out) const {
        const std::size_t whole = width_ / kWordBits;
        for (std::size_t j = 0; j < whole; ++j)
            out[j] = (stored[j] & rule_.keep) ^ rule_.flip;
        for (std::size_t j = whole; j < out.size(); ++j)
            out[j] = outside_;
        if (const std::size_t rest = width_ % kWordBits; rest != 0) {
            const Word inside = kAll << (kWordBits - rest);
            out[whole] =
                (((stored[whole] & rule_.keep) ^ rule_.flip) & inside) | (outside_ & ~inside);
        }
    }

    const std::size_t k_;
    const std::size_t width_;
    const Word outside_;
    const BitRule rule_;
    std::unique_ptr<ColumnOpening> columns_;
    std::vector<Word> row_;
    std::vector<Word> spare_;
};

// The stored bits of row y as words, zero past the row's bytes.
void loadStored(const platform::MonoBitmap& picture, std::int32_t y, std::vector<Word>& out) {
    const std::uint8_t* bytes = picture.rowUnchecked(y).data();
    const std::size_t used = (std::size_t(picture.width()) + 7) / 8;
    const std::size_t whole = std::min(out.size(), used / 8);
    for (std::size_t j = 0; j < whole; ++j)
        out[j] = platform::pixelWord(bytes + j * 8);
    for (std::size_t j = whole; j < out.size(); ++j)
        out[j] = platform::pixelWord(bytes, j * 8, used);
}

// The pixels left out by the opening of each kind asked for (the other count stays 0), in one
// pass over the rows. Requires 2 <= k.
struct LeftOut {
    std::uint64_t dark = 0;
    std::uint64_t white = 0;
};

LeftOut countLeftOut(const platform::MonoBitmap& picture, std::size_t k, bool dark, bool white,
                     ColumnMethod method) {
    const std::size_t width = std::size_t(picture.width());
    const std::size_t height = std::size_t(picture.height());
    const std::size_t words = (width + k - 1 + kWordBits - 1) / kWordBits;
    const DarkIndices indices = darkIndicesOf(picture.palette());
    std::optional<SquareOpening> darkOpening;
    std::optional<SquareOpening> whiteOpening;
    if (dark)
        darkOpening.emplace(PixelKind::Dark, k, width, words, indices, method);
    if (white)
        whiteOpening.emplace(PixelKind::White, k, width, words, indices, method);
    // The last k rows loaded, so that the row k - 1 rows up is loaded only once; for a side
    // whose rows would not fit in memory, one row loaded again instead.
    const bool kept = k <= kRowWindowLimit;
    std::vector<std::vector<Word>> loaded(kept ? k : 2, std::vector<Word>(words));
    LeftOut count;
    for (std::size_t y = 0; y + 1 < height + k; ++y) {
        const bool inside = y < height;
        std::vector<Word>& current = loaded[kept ? y % k : 0];
        if (inside)
            loadStored(picture, std::int32_t(y), current);
        const bool emits = y + 1 >= k;
        // Row y + 1 - k is the one y + 1 would take next: k rows back in the ring.
        std::vector<Word>& earlier = loaded[kept ? (y + 1) % k : 1];
        if (emits && !kept)
            loadStored(picture, std::int32_t(y + 1 - k), earlier);
        const std::vector<Word>* next = inside ? &current : nullptr;
        const std::vector<Word>* done = emits ? &earlier : nullptr;
        if (darkOpening)
            count.dark += darkOpening->feed(next, done);
        if (whiteOpening)
            count.white += whiteOpening->feed(next, done);
    }
    return count;
}

// A side beyond both of the picture's changes nothing: no square of dark pixels fits at all,
// and a white square then reaches past the picture on each axis anyway, so which white pixels
// it can hold no longer depends on its size.
std::size_t effectiveSide(const platform::MonoBitmap& picture, std::int32_t side) {
    return std::size_t(std::min(side, std::max(picture.width(), picture.height()) + 1));
}

bool isEmpty(const platform::MonoBitmap& picture) {
    return picture.width() <= 0 || picture.height() <= 0;
}

// The largest side in 1..most whose squares cover every pixel of the kind. Sides are ordered:
// a pixel in a square of side s + 1 is in one of side s.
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
                                   std::int32_t side, ColumnMethod method) {
    if (side <= 1 || isEmpty(picture))
        return 0;
    const bool dark = kind == PixelKind::Dark;
    const LeftOut count = countLeftOut(picture, effectiveSide(picture, side), dark, !dark, method);
    return dark ? count.dark : count.white;
}

MinimumWidthCheck checkMinimumWidth(const platform::MonoBitmap& picture, std::int32_t side) {
    MinimumWidthCheck check;
    check.side = std::max(side, 1);
    if (check.side > 1 && !isEmpty(picture)) {
        const LeftOut count = countLeftOut(picture, effectiveSide(picture, check.side), true, true,
                                           ColumnMethod::Automatic);
        check.thinPixels = count.dark;
        check.narrowPixels = count.white;
    }
    check.thinnestLine = check.thinPixels == 0
                             ? check.side
                             : largestCoveringSide(picture, PixelKind::Dark, check.side - 1);
    check.narrowestGap = check.narrowPixels == 0
                             ? check.side
                             : largestCoveringSide(picture, PixelKind::White, check.side - 1);
    return check;
}

}  // namespace plotwick::conversion
