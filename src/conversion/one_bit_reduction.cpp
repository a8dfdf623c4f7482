#include "conversion/one_bit_reduction.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "conversion/grey_runs.h"
#include "conversion/halftone_cell.h"
#include "conversion/otsu_threshold.h"
#include "conversion/reversed_bytes.h"
#include "platform/core/file_system_seam.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plotwick::conversion {

namespace {

constexpr platform::Colour kBlack = 0x000000;

// The one-bit picture being made, row by row: packed rows as a BMP stores them (each padded to
// a whole number of 32-bit words), the leftmost pixel in a byte's highest bit, 1 for dark.
class OneBitCanvas {
  public:
    OneBitCanvas(std::int32_t width, std::int32_t height)
        : width_(width),
          height_(height),
          stride_((std::size_t(width) + 31) / 32 * 4),
          storage_(platform::ByteBuffer::uninitialised(stride_ * std::size_t(height))) {
        platform::seam::adviseLargePages(storage_.data(), storage_.size());
    }

    std::size_t stride() const { return stride_; }
    std::uint8_t* row(std::int32_t y) { return storage_.data() + std::size_t(y) * stride_; }

    platform::MonoBitmap finish() {
        return platform::MonoBitmap(width_, height_, {platform::kWhite, kBlack},
                                    std::move(storage_), 0, stride_, false);
    }

  private:
    std::int32_t width_;
    std::int32_t height_;
    std::size_t stride_;
    platform::ByteBuffer storage_;
};

// Pixel x of row `out` is dark where grey[x] < limits[x % 8]; every byte of the row's stride
// is written, the padding 0. Sixteen pixels at a time where the processor compares sixteen
// bytes at once: a threshold must cost next to nothing beside decoding the picture.
void packBelow(std::span<const std::uint8_t> grey, const std::array<std::uint8_t, 8>& limits,
               std::uint8_t* out, std::size_t stride) {
    const std::size_t width = grey.size();
    const std::size_t whole = width / 8;
    const std::uint8_t* g = grey.data();
    std::size_t b = 0;
#if defined(__SSE2__)
    std::array<std::uint8_t, 16> twice;
    std::copy(limits.begin(), limits.end(), twice.begin());
    std::copy(limits.begin(), limits.end(), twice.begin() + 8);
    const __m128i limit = _mm_loadu_si128(reinterpret_cast<const __m128i*>(twice.data()));
    for (; b + 2 <= whole; b += 2, g += 16) {
        const __m128i levels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
        // All ones where grey >= limit: the larger of the two is the grey level itself.
        const __m128i light = _mm_cmpeq_epi8(_mm_max_epu8(levels, limit), levels);
        const unsigned dark = ~unsigned(_mm_movemask_epi8(light)) & 0xFFFF;  // bit i: pixel i
        out[b] = kReversedBytes[dark & 0xFF];
        out[b + 1] = kReversedBytes[dark >> 8];
    }
#endif
    for (; b < whole; ++b, g += 8) {
        unsigned byte = 0;
        for (int i = 0; i < 8; ++i)
            byte |= unsigned(g[i] < limits[std::size_t(i)]) << (7 - i);
        out[b] = std::uint8_t(byte);
    }
    std::size_t used = whole;
    if (width % 8 != 0) {
        unsigned byte = 0;
        for (std::size_t i = 0; i < width % 8; ++i)
            byte |= unsigned(g[i] < limits[i]) << (7 - i);
        out[used++] = std::uint8_t(byte);
    }
    std::memset(out + used, 0, stride - used);
}

// The standard 8 x 8 Bayer matrix: each 2 x 2 block of [0 2; 3 1] scaled by 4 and added to
// the matrix of half the size.
constexpr std::array<std::array<std::uint8_t, 8>, 8> kBayer = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// Tells `progress` of each row read, over all the passes the reduction makes.
class RowCounter {
  public:
    RowCounter(ConversionProgress* progress, std::int32_t height, int passes)
        : progress_(progress),
          rows_(std::int32_t(std::min<std::int64_t>(std::int64_t(height) * passes,
                                                    std::numeric_limits<std::int32_t>::max()))) {}

    void next() {
        if (progress_ && !progress_->rowsRead(std::min(done_, rows_ - 1), rows_))
            throw ConversionCancelled();
        ++done_;
    }

  private:
    ConversionProgress* progress_;
    std::int32_t rows_;
    std::int32_t done_ = 0;
};

// A GreyRows that tells a RowCounter of each row it hands out.
class CountedRows final : public platform::GreyRows {
  public:
    CountedRows(platform::GreyRows& rows, RowCounter& counter) : rows_(rows), counter_(counter) {}
    const platform::PictureFacts& facts() const override { return rows_.facts(); }
    void nextRowDown(std::span<std::uint8_t> grey) override {
        counter_.next();
        rows_.nextRowDown(grey);
    }
    void rewind() override { rows_.rewind(); }

  private:
    platform::GreyRows& rows_;
    RowCounter& counter_;
};

platform::MonoBitmap byLimits(platform::GreyRows& picture, bool ordered, std::uint8_t threshold) {
    const platform::PictureFacts& facts = picture.facts();
    OneBitCanvas canvas(facts.width, facts.height);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(facts.width));
    std::array<std::uint8_t, 8> limits;
    limits.fill(threshold);
    for (std::int32_t y = 0; y < facts.height; ++y) {
        picture.nextRowDown(grey);
        if (ordered) {
            for (std::size_t i = 0; i < limits.size(); ++i)
                limits[i] = std::uint8_t(4 * kBayer[std::size_t(y % 8)][i] + 2);
        }
        packBelow(grey, limits, canvas.row(y), canvas.stride());
    }
    return canvas.finish();
}

// Sets the bits of columns [from, to) of a packed row.
void setDark(std::uint8_t* row, std::int64_t from, std::int64_t to) {
    while (from < to && from % 8 != 0) {
        row[from / 8] |= std::uint8_t(0x80u >> (from % 8));
        ++from;
    }
    while (to - from >= 8) {
        row[from / 8] = 0xFF;
        from += 8;
    }
    for (; from < to; ++from)
        row[from / 8] |= std::uint8_t(0x80u >> (from % 8));
}

// The diffusion's errors are at most 127 either way (a value of 0 .. 255 less 0 or 255), so
// the weighted errors a pixel takes, 9 x 127 from the row above and 7 x 127 from the pixel
// before, fit in 16 bits.
constexpr std::int32_t kMostError = 127;
constexpr std::int32_t kMostFromAbove = 9 * kMostError;
constexpr std::int32_t kMostWeighted = kMostFromAbove + 7 * kMostError;

// One pixel of the diffusion, looked up rather than worked out: for t = 16 level + w + 8 (w the
// weighted errors reaching the pixel), its value is floor(t / 16) held to 0 .. 255, as
// level + ((w + 8) >> 4) is, and its error that value less 0 or 255. The pixel after it in the
// row waits only for one addition and one load.
class DiffusionSteps {
  public:
    static constexpr std::int32_t kLowest = 8 - kMostWeighted;
    static constexpr std::int32_t kHighest = 16 * 255 + kMostWeighted + 8;

    DiffusionSteps() {
        for (std::int32_t t = kLowest; t <= kHighest; ++t) {
            const std::int32_t value = std::clamp(t >> 4, 0, 255);
            const std::int32_t error = value - (value < 128 ? 0 : 255);
            const std::size_t at = std::size_t(t - kLowest);
            value_[at] = std::uint8_t(value);
            error_[at] = std::int8_t(error);
            sevenErrors_[at] = std::int16_t(7 * error);
        }
    }

    // The tables from t = kLowest on.
    const std::uint8_t* value() const { return value_.data(); }
    const std::int8_t* error() const { return error_.data(); }
    const std::int16_t* sevenErrors() const { return sevenErrors_.data(); }

  private:
    static constexpr std::size_t kCount = std::size_t(kHighest - kLowest + 1);
    std::array<std::uint8_t, kCount> value_;
    std::array<std::int8_t, kCount> error_;
    std::array<std::int16_t, kCount> sevenErrors_;
};

const DiffusionSteps& diffusionSteps() {
    static const DiffusionSteps steps;
    return steps;
}

// Whether the 16 pixels from `grey` are all white (`white`) or all black, and the weighted
// errors the row above left them (from `here`) all too small to change that: -8 or more for
// white, 7 or less for black. Such pixels stay as they are and pass no error on.
bool sixteenPure(const std::uint8_t* grey, const std::int16_t* here, bool white) {
#if defined(__SSE2__)
    const __m128i levels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey));
    const __m128i same = _mm_cmpeq_epi8(levels, _mm_set1_epi8(white ? char(0xFF) : char(0)));
    if (_mm_movemask_epi8(same) != 0xFFFF)
        return false;
    for (int i = 0; i < 16; i += 8) {
        const __m128i errors = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i));
        const __m128i ok = white ? _mm_cmpgt_epi16(errors, _mm_set1_epi16(-9))
                                 : _mm_cmplt_epi16(errors, _mm_set1_epi16(8));
        if (_mm_movemask_epi8(ok) != 0xFFFF)
            return false;
    }
    return true;
#else
    (void)grey;
    (void)here;
    (void)white;
    return false;
#endif
}

// One row of the error diffusion in the direction `Step` (1: left to right, -1: right to
// left). `here` holds the weighted errors the row above left for this one, `below` receives
// those for the next, pixel x at index x + 1 of each; `values` receives each pixel's value,
// dark below 128. Along the row the error goes in registers rather than through memory, and
// each slot of `below` is written once, when its three shares are in. Sixteen pure pixels
// that no error reaches go at once: most of a drawing. Whether they do is asked only every
// eight pixels, so that where errors run on, the pixels go one after another with no test
// of the last one's error between them.
template <int Step>
void diffuseRow(const std::uint8_t* grey, std::ptrdiff_t width, const std::int16_t* here,
                std::int16_t* below, std::uint8_t* values) {
    constexpr std::ptrdiff_t kRun = 16;
    constexpr std::ptrdiff_t kStride = 8;  // pixels between two tests for a pure run
    const DiffusionSteps& steps = diffusionSteps();
    // Indexed by t less the lowest t, so that a pixel's index is its 16 level + 8 + the
    // weighted errors from above, known ahead, plus the one from the pixel before.
    const std::uint8_t* value = steps.value();
    const std::int8_t* error = steps.error();
    const std::int16_t* sevenErrors = steps.sevenErrors();
    std::int32_t ahead = 0;   // 7 x the last pixel's error, for this pixel
    std::int32_t behind = 0;  // the share of the pixel below the last one, so far
    std::int32_t under = 0;   // the share of the pixel below this one, so far
    std::ptrdiff_t x = Step == 1 ? 0 : width - 1;
    const auto pixel = [&] {
        const std::ptrdiff_t at =
            16 * std::ptrdiff_t(grey[x]) + 8 - DiffusionSteps::kLowest + here[x + 1] + ahead;
        const std::int32_t e = error[at];
        ahead = sevenErrors[at];
        values[x] = value[at];
        // The pixel below behind this one has all three of its shares now.
        below[x + 1 - Step] = std::int16_t(behind + 3 * e);
        behind = under + 5 * e;
        under = e;
        x += Step;
    };
    std::ptrdiff_t n = 0;
    for (; n + kRun <= width;) {
        if (ahead == 0) {
            const std::ptrdiff_t first = Step == 1 ? x : x - (kRun - 1);
            if (sixteenPure(grey + first, here + first + 1, grey[x] == 255)) {
                std::memcpy(values + first, grey + first, kRun);
                // Each pixel passes on nothing: the two shares pending land, then zeros.
                below[x + 1 - Step] = std::int16_t(behind);
                below[x + 1] = std::int16_t(under);
                for (std::ptrdiff_t i = 1; i < kRun - 1; ++i)
                    below[x + 1 + i * Step] = 0;
                behind = under = 0;
                x += kRun * Step;
                n += kRun;
                continue;
            }
        }
        for (std::ptrdiff_t i = 0; i < kStride; ++i)
            pixel();
        n += kStride;
    }
    for (; n < width; ++n)
        pixel();
    below[x + 1 - Step] = std::int16_t(behind);  // the last pixel's own; its next one lies outside
}

platform::MonoBitmap byDiffusion(platform::GreyRows& picture) {
    const platform::PictureFacts& facts = picture.facts();
    const std::ptrdiff_t width = facts.width;
    OneBitCanvas canvas(facts.width, facts.height);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width));
    std::vector<std::uint8_t> values(static_cast<std::size_t>(width));
    // Errors times their weights, summed, for this row and the next; index x + 1 holds pixel
    // x, so that the error going past either edge lands in a slot nobody reads.
    static_assert(kMostFromAbove <= std::numeric_limits<std::int16_t>::max());
    std::vector<std::int16_t> here(std::size_t(width) + 2, 0);
    std::vector<std::int16_t> below(std::size_t(width) + 2, 0);
    std::array<std::uint8_t, 8> half;
    half.fill(128);
    for (std::int32_t y = 0; y < facts.height; ++y) {
        picture.nextRowDown(grey);
        if (y % 2 == 0)
            diffuseRow<1>(grey.data(), width, here.data(), below.data(), values.data());
        else
            diffuseRow<-1>(grey.data(), width, here.data(), below.data(), values.data());
        packBelow(values, half, canvas.row(y), canvas.stride());
        here.swap(below);
    }
    return canvas.finish();
}

// One band of cells at a time: the grey levels of its rows summed per cell, then its rows
// drawn. The state is one sum per cell of the band and one row of running sums.
platform::MonoBitmap byHalftone(platform::GreyRows& picture, std::int32_t minimumSide) {
    const platform::PictureFacts& facts = picture.facts();
    const std::int64_t width = facts.width;
    const std::int64_t cell = halftoneCellSide(minimumSide);
    const std::size_t columns = std::size_t((width + cell - 1) / cell);
    const std::int32_t lastWidth = std::int32_t(width - (std::int64_t(columns) - 1) * cell);
    OneBitCanvas canvas(facts.width, facts.height);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width));
    std::vector<std::uint64_t> running(static_cast<std::size_t>(width) + 1, 0);
    std::vector<std::uint64_t> sums(columns);
    std::vector<CellChoice> choices(columns);
    for (std::int64_t top = 0; top < facts.height; top += cell) {
        const std::int32_t bandHeight =
            std::int32_t(std::min<std::int64_t>(cell, facts.height - top));
        // The shapes of a whole cell and of the last one of the band, which the right edge
        // may cut.
        const CellShapes whole(std::int32_t(cell), bandHeight, minimumSide);
        const CellShapes last(lastWidth, bandHeight, minimumSide);
        std::fill(sums.begin(), sums.end(), 0);
        for (std::int32_t r = 0; r < bandHeight; ++r) {
            picture.nextRowDown(grey);
            for (std::size_t x = 0; x < grey.size(); ++x)
                running[x + 1] = running[x] + grey[x];
            for (std::size_t c = 0; c < columns; ++c) {
                const std::size_t from = c * std::size_t(cell);
                const std::size_t to = std::min(from + std::size_t(cell), grey.size());
                sums[c] += running[to] - running[from];
            }
        }
        for (std::size_t c = 0; c < columns; ++c)
            choices[c] = (c + 1 == columns ? last : whole).nearest(sums[c]);
        for (std::int32_t r = 0; r < bandHeight; ++r) {
            std::uint8_t* out = canvas.row(std::int32_t(top) + r);
            std::memset(out, 0, canvas.stride());
            for (std::size_t c = 0; c < columns; ++c) {
                if (choices[c].shape == CellShape::white)
                    continue;
                const std::int64_t from = std::int64_t(c) * cell;
                const std::int32_t cellWidth = c + 1 == columns ? lastWidth : std::int32_t(cell);
                const RowSpans spans = darkSpansOfRow(choices[c], cellWidth, bandHeight, r);
                for (int i = 0; i < spans.count; ++i)
                    setDark(out, from + spans.spans[i].from, from + spans.spans[i].to);
            }
        }
    }
    return canvas.finish();
}

// The automatic threshold sees every level before it decides a pixel: the first pass counts
// them and keeps the rows as runs while they fit in `budget`; the second takes the rows
// kept, or reads the picture again.
ReducedPicture byOtsusThreshold(platform::GreyRows& rows, RowCounter& counter, std::size_t budget) {
    const platform::PictureFacts& facts = rows.facts();
    GreyRuns kept(facts, budget);
    GreyHistogram histogram{};
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(facts.width));
    for (std::int32_t y = 0; y < facts.height; ++y) {
        rows.nextRowDown(grey);
        kept.keepRow(grey, histogram);
    }
    const std::uint8_t t = otsuThreshold(histogram);
    if (kept.kept()) {
        CountedRows replayed(kept, counter);
        return {byLimits(replayed, false, t), t};
    }
    rows.rewind();
    return {byLimits(rows, false, t), t};
}

}  // namespace

ReducedPicture reduceToOneBit(platform::GreyRows& picture, const Reduction& reduction,
                              ConversionProgress* progress) {
    const platform::PictureFacts& facts = picture.facts();
    const bool automatic =
        !facts.oneBit && reduction.method == ReductionMethod::threshold && !reduction.threshold;
    RowCounter counter(progress, facts.height, automatic ? 2 : 1);
    CountedRows rows(picture, counter);
    // A one-bit picture's rows are 0 where it is dark and 255 elsewhere.
    constexpr std::uint8_t kOneBitThreshold = 255;
    if (facts.oneBit)
        return {byLimits(rows, false, kOneBitThreshold), kOneBitThreshold};
    switch (reduction.method) {
        case ReductionMethod::threshold: {
            if (!automatic)
                return {byLimits(rows, false, *reduction.threshold), *reduction.threshold};
            return byOtsusThreshold(rows, counter, reduction.keptRunsBudget);
        }
        case ReductionMethod::ordered:
            return {byLimits(rows, true, 0), std::nullopt};
        case ReductionMethod::diffusion:
            return {byDiffusion(rows), std::nullopt};
        case ReductionMethod::halftone:
            return {byHalftone(rows, reduction.minimumSide), std::nullopt};
    }
    return {};
}

}  // namespace plotwick::conversion
