#include "platform/core/dark_reduction.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/core/file_system_seam.h"
#include "platform/core/packed_words.h"

namespace plotwick::platform {

namespace {

using Word = std::uint64_t;
constexpr std::size_t kWordBits = 64;

// Each pair of neighbouring pixels ORed into one, the 32 results in the high half in their
// order, the low half 0.
Word halve(Word x) {
    x |= x << 1;
    x &= 0xAAAAAAAAAAAAAAAA;
    x = (x | (x << 1)) & 0xCCCCCCCCCCCCCCCC;
    x = (x | (x << 2)) & 0xF0F0F0F0F0F0F0F0;
    x = (x | (x << 4)) & 0xFF00FF00FF00FF00;
    x = (x | (x << 8)) & 0xFFFF0000FFFF0000;
    x = (x | (x << 16)) & 0xFFFFFFFF00000000;
    return x;
}

// The palette index whose pixels make a reduced pixel index 1: the dark one when exactly one
// is dark, else 1.
int markedIndex(const std::array<Colour, 2>& palette) {
    const bool zeroDark = palette[0] != kWhite;
    const bool oneDark = palette[1] != kWhite;
    return zeroDark && !oneDark ? 0 : 1;
}

}  // namespace

MonoBitmap reduceDarkWins(const MonoBitmap& picture, int step) {
    step = std::clamp(step, 0, 30);
    const std::size_t factor = std::size_t(1) << step;
    const std::size_t width = std::size_t(std::max(picture.width(), 0));
    const std::size_t height = std::size_t(std::max(picture.height(), 0));
    if (width == 0 || height == 0)
        return MonoBitmap();
    const std::size_t outWidth = (width + factor - 1) >> step;
    const std::size_t outHeight = (height + factor - 1) >> step;

    const int marked = markedIndex(picture.palette());
    const Word flip = marked == 1 ? 0 : ~Word{0};
    const std::array<Colour, 2> palette{picture.palette()[std::size_t(1 - marked)],
                                        picture.palette()[std::size_t(marked)]};

    const std::size_t inWords = (width + kWordBits - 1) / kWordBits;
    const std::size_t used = (width + 7) / 8;
    // The bits past the width are padding of any value: never marked.
    const Word lastMask =
        width % kWordBits == 0 ? ~Word{0} : ~Word{0} << (kWordBits - width % kWordBits);
    const std::size_t outWords = (outWidth + kWordBits - 1) / kWordBits;
    const std::size_t outStride = (outWidth + 31) / 32 * 4;
    const std::size_t outUsed = (outWidth + 7) / 8;
    // Large pages where the system has them: on some machines the first touch of each small
    // page costs more than the reduction of its bytes.
    std::vector<std::uint8_t> storage;
    storage.reserve(outStride * outHeight);
    seam::adviseLargePages(storage.data(), storage.capacity());
    storage.resize(outStride * outHeight);
    // The rows of a square combined as stored, eight bytes at a time (the byte order does not
    // matter to OR and AND): ORed where index 1 is marked, ANDed where index 0 is, for a pixel
    // stays 0 when any pixel under it is 0.
    const bool orRows = marked == 1;
    const std::size_t wholeWords = used / 8;
    std::vector<Word> combined(inWords);
    std::vector<Word> marks(inWords);
    std::vector<Word> out(outWords);

    for (std::size_t oy = 0; oy < outHeight; ++oy) {
        std::fill(combined.begin(), combined.end(), orRows ? Word{0} : ~Word{0});
        const std::size_t lastRow = std::min(height, (oy + 1) * factor);
        for (std::size_t y = oy * factor; y < lastRow; ++y) {
            const std::uint8_t* bytes = picture.rowUnchecked(std::int32_t(y)).data();
            Word* into = combined.data();
            auto stored = [bytes](std::size_t j) {
                Word word;
                std::memcpy(&word, bytes + j * 8, sizeof word);
                return word;
            };
            if (orRows)
                for (std::size_t j = 0; j < wholeWords; ++j)
                    into[j] |= stored(j);
            else
                for (std::size_t j = 0; j < wholeWords; ++j)
                    into[j] &= stored(j);
            if (wholeWords < inWords) {
                // The row's last bytes, zero after them: past the width, masked below.
                std::uint8_t tail[8] = {};
                std::memcpy(tail, bytes + wholeWords * 8, used - wholeWords * 8);
                Word word;
                std::memcpy(&word, tail, sizeof word);
                into[wholeWords] = orRows ? into[wholeWords] | word : into[wholeWords] & word;
            }
        }
        for (std::size_t j = 0; j < inWords; ++j)
            marks[j] = pixelWord(reinterpret_cast<const std::uint8_t*>(&combined[j])) ^ flip;
        marks[inWords - 1] &= lastMask;

        std::fill(out.begin(), out.end(), Word{0});
        if (factor >= kWordBits) {
            // Whole words per reduced pixel.
            const std::size_t perPixel = factor / kWordBits;
            for (std::size_t x = 0; x < outWidth; ++x) {
                const std::size_t first = x * perPixel;
                const std::size_t end = std::min(inWords, first + perPixel);
                const bool any =
                    std::any_of(marks.begin() + std::ptrdiff_t(first),
                                marks.begin() + std::ptrdiff_t(end), [](Word w) { return w != 0; });
                if (any)
                    out[x / kWordBits] |= Word{1} << (kWordBits - 1 - x % kWordBits);
            }
        } else {
            // Each word gives 64 / factor reduced pixels, which never straddle two words.
            const std::size_t perWord = kWordBits / factor;
            for (std::size_t j = 0; j < inWords; ++j) {
                Word w = marks[j];
                for (int s = 0; s < step; ++s)
                    w = halve(w);
                const std::size_t at = j * perWord;
                const Word bits = perWord == kWordBits ? w : w >> (kWordBits - perWord);
                out[at / kWordBits] |= bits << (kWordBits - perWord - at % kWordBits);
            }
        }

        std::uint8_t* row = storage.data() + oy * outStride;
        for (std::size_t b = 0; b < outUsed; ++b)
            row[b] = std::uint8_t(out[b / 8] >> (56 - 8 * (b % 8)));
    }
    return MonoBitmap(std::int32_t(outWidth), std::int32_t(outHeight), palette, std::move(storage),
                      0, outStride, false);
}

}  // namespace plotwick::platform
