#include "conversion/dark_rows.h"

#include <algorithm>
#include <array>

#include "conversion/reversed_bytes.h"
#include "conversion/run_scanner.h"

namespace plotwick::conversion {

namespace {

constexpr int kWordBits = 64;

std::uint64_t reversedWord(std::uint64_t word) {
    std::uint64_t out = 0;
    for (int byte = 0; byte < 8; ++byte) {
        out = out << 8 | kReversedBytes[word & 0xFF];
        word >>= 8;
    }
    return out;
}

}  // namespace

DarkRows::DarkRows(platform::PictureRows& picture, bool mirror, bool negative)
    : picture_(picture),
      width_(std::max(picture.width(), 0)),
      height_(std::max(picture.height(), 0)),
      words_(std::size_t(width_) / kWordBits + 1),
      mirror_(mirror),
      negative_(negative),
      row_(words_),
      scratch_(mirror ? words_ : 0) {
    const DarkIndices dark = darkIndicesOf(picture.palette());
    allDark_ = dark == DarkIndices::Both;
    allWhite_ = dark == DarkIndices::None;
    invert_ = dark == DarkIndices::Zero;
}

std::span<const std::uint64_t> DarkRows::nextRowUp() {
    // Every row is taken, even when its bytes cannot matter, so that whoever watches the
    // reading sees it go from the bottom to the top.
    const std::span<const std::uint8_t> bytes = picture_.nextRowUp();
    if (allDark_ || allWhite_)
        std::fill(row_.begin(), row_.end(), allDark_ ? ~std::uint64_t{0} : 0);
    else
        unpack(bytes);
    if (negative_) {
        for (auto& word : row_)
            word = ~word;
    }
    // Only the columns inside the frame can be dark.
    const std::size_t full = std::size_t(width_) / kWordBits;
    const int rest = width_ % kWordBits;
    row_[full] &= rest == 0 ? 0 : ~std::uint64_t{0} >> (kWordBits - rest);
    if (mirror_)
        mirrorRow();
    return row_;
}

// The eight bytes from `bytes` as one word, the first in the lowest byte, each byte's bits
// reversed: bit j of byte i is then the pixel 8 i + j.
std::uint64_t DarkRows::wordAt(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = word << 8 | bytes[i];  // compilers make this one load
    word = (word >> 1 & 0x5555'5555'5555'5555u) | (word & 0x5555'5555'5555'5555u) << 1;
    word = (word >> 2 & 0x3333'3333'3333'3333u) | (word & 0x3333'3333'3333'3333u) << 2;
    return (word >> 4 & 0x0F0F'0F0F'0F0F'0F0Fu) | (word & 0x0F0F'0F0F'0F0F'0F0Fu) << 4;
}

void DarkRows::unpack(std::span<const std::uint8_t> bytes) {
    const std::size_t used = (std::size_t(width_) + 7) / 8;
    const std::size_t whole = used / 8;
    for (std::size_t k = 0; k < whole; ++k)
        row_[k] = wordAt(bytes.data() + 8 * k);
    std::fill(row_.begin() + std::ptrdiff_t(whole), row_.end(), 0);
    for (std::size_t i = whole * 8; i < used; ++i)
        row_[i / 8] |= std::uint64_t(kReversedBytes[bytes[i]]) << (8 * (i % 8));
    if (invert_) {
        for (auto& word : row_)
            word = ~word;
    }
}

// Column c becomes column width - 1 - c: the whole padded row reversed, then shifted down by
// the padding so that the frame stays where it was.
void DarkRows::mirrorRow() {
    const std::size_t n = words_;
    for (std::size_t k = 0; k < n; ++k)
        scratch_[k] = reversedWord(row_[n - 1 - k]);
    const std::size_t padding = n * kWordBits - std::size_t(width_);
    const std::size_t wordShift = padding / kWordBits;
    const int bitShift = int(padding % kWordBits);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t from = k + wordShift;
        std::uint64_t word = from < n ? scratch_[from] >> bitShift : 0;
        if (bitShift != 0 && from + 1 < n)
            word |= scratch_[from + 1] << (kWordBits - bitShift);
        row_[k] = word;
    }
}

}  // namespace plotwick::conversion
