#include "conversion/run_scanner.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>

namespace plotwick::conversion {

namespace {

using Word = std::uint64_t;
constexpr int kWordBits = 64;
constexpr std::size_t kWordBytes = sizeof(Word);

// The 64 pixels that start at byte `offset` of a row, the leftmost in the highest bit. A
// row's last word may lack bytes (rows are padded to 4 bytes, not 8); the missing ones read
// as zero bits, which the caller masks off anyway.
Word loadWordBigEndian(std::span<const std::uint8_t> row, std::size_t offset) {
    const std::uint8_t* bytes = row.data() + offset;
    const std::size_t available = std::min(kWordBytes, row.size() - offset);
    Word word = 0;
    if (available == kWordBytes) {
        // Written byte by byte so that it is portable; compilers make it one swapped load.
        for (std::size_t i = 0; i < kWordBytes; ++i)
            word = word << 8 | bytes[i];
        return word;
    }
    for (std::size_t i = 0; i < kWordBytes; ++i)
        word = word << 8 | (i < available ? bytes[i] : 0);
    return word;
}

Word loadWord(const std::uint8_t* bytes) {
    Word word;
    std::memcpy(&word, bytes, kWordBytes);
    return word;
}

// The first byte offset from `from`, in steps of whole words, whose word is not `uniform`
// (all light or all dark as stored), or `end` when every whole word up to `end` is. Pictures
// are mostly wide stretches of one value, and this is where the scan spends its time on them:
// four words a time, in the machine's byte order, which cannot matter for a uniform word.
std::size_t skipUniformWords(const std::uint8_t* row, std::size_t from, std::size_t end,
                             Word uniform) {
    constexpr std::size_t kBlock = 4 * kWordBytes;
    while (from + kBlock <= end) {
        const std::uint8_t* block = row + from;
        const Word differ = (loadWord(block) ^ uniform) | (loadWord(block + 8) ^ uniform) |
                            (loadWord(block + 16) ^ uniform) | (loadWord(block + 24) ^ uniform);
        if (differ != 0)
            break;
        from += kBlock;
    }
    while (from + kWordBytes <= end && loadWord(row + from) == uniform)
        from += kWordBytes;
    return from;
}

// Finds the runs of one row whose dark pixels are the bits equal to `darkBit`. `open` and
// `start` carry a run across word boundaries: a run only ends at a light pixel or at the
// right edge.
void scanRow(std::span<const std::uint8_t> row, std::int32_t width, std::int32_t rowNumber,
             bool darkBit, RunSink& sink) {
    // Stored words: all light is `flip`, all dark is `~flip`.
    const Word flip = darkBit ? Word{0} : ~Word{0};
    const std::size_t pixels = std::size_t(width);
    const std::size_t bytesUsed = (pixels + 7) / 8;
    // Words wholly inside the width need no mask, so they may be skipped unread.
    const std::size_t wholeWordsEnd = pixels / kWordBits * kWordBytes;
    const auto used = row.first(bytesUsed);
    bool open = false;
    std::int32_t start = 0;

    std::size_t byte = 0;
    while (true) {
        byte = skipUniformWords(used.data(), byte, wholeWordsEnd, open ? ~flip : flip);
        if (byte >= bytesUsed)
            break;
        const std::size_t base = byte * 8;
        Word dark = loadWordBigEndian(used, byte) ^ flip;
        const std::size_t inWord = std::min<std::size_t>(kWordBits, pixels - base);
        if (inWord < kWordBits)
            dark &= ~Word{0} << (kWordBits - inWord);  // the padding past the width is light

        int pos = 0;
        while (pos < kWordBits) {
            const Word rest = dark << pos;
            if (!open) {
                if (rest == 0)
                    break;
                pos += std::countl_zero(rest);
                start = std::int32_t(base + std::size_t(pos));
                open = true;
            } else {
                pos += std::countl_one(rest);
                if (pos < kWordBits) {
                    sink.run({rowNumber, start, std::int32_t(base + std::size_t(pos)) - 1});
                    open = false;
                }
            }
        }
        byte += kWordBytes;
    }
    if (open)
        sink.run({rowNumber, start, width - 1});
}

}  // namespace

DarkIndices darkIndicesOf(const std::array<platform::Colour, 2>& palette) {
    const bool zeroDark = palette[0] != platform::kWhite;
    const bool oneDark = palette[1] != platform::kWhite;
    if (zeroDark && oneDark)
        return DarkIndices::Both;
    if (zeroDark)
        return DarkIndices::Zero;
    if (oneDark)
        return DarkIndices::One;
    return DarkIndices::None;
}

void scanRuns(platform::PictureRows& picture, RunSink& sink) {
    const std::int32_t width = picture.width();
    const std::int32_t height = picture.height();
    const DarkIndices dark = darkIndicesOf(picture.palette());
    if (width <= 0 || height <= 0 || dark == DarkIndices::None)
        return;

    // Row 1 is the bottom row of the picture, the first the rows hand out. Every row is
    // taken, even where its bytes cannot matter, so that whoever watches the reading sees
    // the scan go from the bottom to the top.
    for (std::int32_t row = 1; row <= height; ++row) {
        const std::span<const std::uint8_t> bytes = picture.nextRowUp();
        if (dark == DarkIndices::Both)
            sink.run({row, 0, width - 1});
        else
            scanRow(bytes, width, row, dark == DarkIndices::One, sink);
    }
}

}  // namespace plotwick::conversion
