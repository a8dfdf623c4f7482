// BMP of every depth read as grey rows, by the project's own BMP reader: its header checks,
// then the pixels. Rows stored plain are read through a buffer of a few rows, backwards
// through a file stored bottom-up so that the top row comes first; a run-length stream
// (RLE4, RLE8) is decoded whole to grey levels first, since it runs from the bottom row up.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/bmp_reader.h"
#include "platform/core/byte_buffer.h"
#include "platform/core/little_endian.h"
#include "platform/core/messages.h"
#include "platform/decode/decode_failure.h"
#include "platform/decode/format_decoders.h"
#include "platform/decode/grey_levels.h"

namespace plotwick::platform::decode {

namespace {

constexpr const char* kFormat = "BMP";
constexpr std::size_t kChunkBytes = 256 * 1024;

struct Rgb {
    unsigned r = 0, g = 0, b = 0;
};

// One field of a pixel under a colour mask, scaled to 0 .. 255 and rounded.
struct Field {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Field(std::uint32_t m = 0) : mask(m) {
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    unsigned of(std::uint32_t pixel) const {
        if (max == 0)
            return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        return unsigned((2 * 255 * v + max) / (2 * std::uint64_t(max)));
    }
};

class BmpRows final : public GreyRows {
  public:
    BmpRows(PictureFile file, std::uint64_t memoryLimit) : file_(std::move(file)) {
        auto head = file_.readHead(kBmpHeadBytes);
        if (auto* why = std::get_if<std::string>(&head))
            refuse(std::move(*why));
        head_ = std::move(std::get<std::vector<std::uint8_t>>(head));
        auto parsed = readBmpFormat(head_, file_.size());
        if (auto* error = std::get_if<BmpError>(&parsed))
            refuse(messages::bmpRefused(error->message));
        f_ = std::get<BmpFormat>(parsed);
        checkKind();
        const std::uint64_t width = std::uint64_t(f_.width);
        const std::uint64_t height = std::uint64_t(f_.height);
        const bool runs =
            f_.compression == BmpCompression::Rle4 || f_.compression == BmpCompression::Rle8;
        const std::uint64_t state =
            runs ? width * height + (file_.size() - f_.pixelOffset) : kChunkBytes + f_.stride;
        checkSize(kFormat, width, height, state, memoryLimit);
        facts_.width = f_.width;
        facts_.height = f_.height;
        facts_.format = kFormat;
        facts_.oneBit = f_.bitCount == 1;
        if (f_.hasResolution()) {
            facts_.xDpi = dotsPerInch(f_.xPixelsPerMetre);
            facts_.yDpi = dotsPerInch(f_.yPixelsPerMetre);
        }
        readPalette();
        readMasks();
        facts_.bitsPerPixel = f_.bitCount;
        facts_.samples = f_.bitCount <= 8 ? PixelSamples::palette : PixelSamples::colour;
        facts_.alpha = alpha_.mask != 0;
    }

    const PictureFacts& facts() const override { return facts_; }

    void nextRowDown(std::span<std::uint8_t> grey) override {
        const std::size_t width = std::size_t(f_.width);
        if (f_.stride == 0) {
            if (picture_.empty())
                decodeRuns();
            std::memcpy(grey.data(), picture_.data() + std::size_t(row_) * width, width);
        } else {
            levelsOf(storedRow(f_.topDown ? row_ : f_.height - 1 - row_), grey.data());
        }
        ++row_;
    }

    void rewind() override { row_ = 0; }

  private:
    // The depths and compressions whose pixels are read; the header checks took the rest.
    void checkKind() {
        const bool plain = f_.compression == BmpCompression::Rgb ||
                           f_.compression == BmpCompression::Bitfields ||
                           f_.compression == BmpCompression::AlphaBitfields;
        const bool runs =
            f_.compression == BmpCompression::Rle4 || f_.compression == BmpCompression::Rle8;
        if ((plain && f_.bitCount <= 32) || runs)
            return;
        refuse(messages::pictureKindUnsupported(kFormat, describeFormat(f_)));
    }

    void readPalette() {
        if (f_.bitCount > 8)
            return;
        palette_.assign(std::size_t(1) << f_.bitCount, Rgb{});  // no entry: black
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(f_.paletteEntries, 256); ++i) {
            const std::size_t at = f_.paletteOffset + std::size_t(i) * f_.paletteEntrySize;
            if (at + 3 > head_.size() && !readMorePalette(at + 3))
                break;
            if (i < palette_.size())
                palette_[i] = {head_[at + 2], head_[at + 1], head_[at]};
        }
    }

    // A palette longer than the head read first: the head is read on to hold it.
    bool readMorePalette(std::size_t end) {
        if (end > file_.size())
            return false;
        const std::size_t wanted = std::max<std::size_t>(end, f_.paletteOffset + 256 * 4);
        auto head = file_.readHead(wanted);
        if (auto* why = std::get_if<std::string>(&head))
            refuse(std::move(*why));
        head_ = std::move(std::get<std::vector<std::uint8_t>>(head));
        return end <= head_.size();
    }

    // The colour masks a header gives at byte 54, or the fixed ones of a depth without them:
    // 5-5-5 for 16 bits, 8-8-8 for 24 and 32. An alpha mask counts only where the
    // compression says the masks hold one, or a header long enough to hold it gives it.
    void readMasks() {
        const bool masked = f_.compression == BmpCompression::Bitfields ||
                            f_.compression == BmpCompression::AlphaBitfields;
        if (f_.bitCount == 16 && !masked) {
            red_ = Field(0x7C00), green_ = Field(0x03E0), blue_ = Field(0x001F);
            return;
        }
        if (!masked) {
            red_ = Field(0xFF0000), green_ = Field(0x00FF00), blue_ = Field(0x0000FF);
            return;
        }
        const auto maskAt = [&](std::size_t at) {
            return at + 4 <= head_.size() ? le::u32(head_, at) : 0u;
        };
        red_ = Field(maskAt(54));
        green_ = Field(maskAt(58));
        blue_ = Field(maskAt(62));
        if (f_.compression == BmpCompression::AlphaBitfields || f_.headerSize >= 56)
            alpha_ = Field(maskAt(66));
    }

    // Stored row `stored` (0 is the first in the file), read with its neighbours in the
    // order they are taken: the ones before it for a bottom-up file, after it for top-down.
    const std::uint8_t* storedRow(std::int32_t stored) {
        if (stored < first_ || stored >= first_ + count_) {
            const std::int64_t perChunk =
                std::clamp<std::int64_t>(std::int64_t(kChunkBytes / f_.stride), 1, f_.height);
            const std::int64_t first =
                f_.topDown ? stored : std::max<std::int64_t>(0, stored - perChunk + 1);
            const std::int64_t count = f_.topDown
                                           ? std::min<std::int64_t>(perChunk, f_.height - stored)
                                           : stored - first + 1;
            const std::uint64_t offset = f_.pixelOffset + std::uint64_t(first) * f_.stride;
            const std::size_t wanted = std::size_t(count) * std::size_t(f_.stride);
            const std::uint64_t end = pixelArrayEnd(f_, file_.size());
            // Only the last stored row may lack its padding in the file.
            const std::size_t inFile = std::size_t(std::min<std::uint64_t>(wanted, end - offset));
            chunk_.resize(wanted);
            if (std::string why = file_.readExactly(offset, {chunk_.data(), inFile}); !why.empty())
                refuse(std::move(why));
            std::fill(chunk_.begin() + std::ptrdiff_t(inFile), chunk_.end(), std::uint8_t(0));
            first_ = std::int32_t(first);
            count_ = std::int32_t(count);
        }
        return chunk_.data() + std::size_t(stored - first_) * std::size_t(f_.stride);
    }

    void levelsOf(const std::uint8_t* row, std::uint8_t* grey) const {
        const std::size_t width = std::size_t(f_.width);
        const unsigned bits = f_.bitCount;
        for (std::size_t x = 0; x < width; ++x) {
            Rgb c;
            unsigned alpha = 255;
            if (bits <= 8) {
                const std::size_t bit = x * bits;
                const unsigned index =
                    unsigned(row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                c = palette_[index];
            } else {
                const std::uint8_t* p = row + x * (bits / 8);
                std::uint32_t v = p[0] | std::uint32_t(p[1]) << 8;
                if (bits >= 24)
                    v |= std::uint32_t(p[2]) << 16;
                if (bits == 32)
                    v |= std::uint32_t(p[3]) << 24;
                c = {red_.of(v), green_.of(v), blue_.of(v)};
                if (alpha_.mask != 0)
                    alpha = alpha_.of(v);
            }
            const unsigned r = overWhite(c.r, alpha), g = overWhite(c.g, alpha),
                           b = overWhite(c.b, alpha);
            grey[x] = facts_.oneBit ? oneBitLevelOf(r, g, b) : lumaOf(r, g, b);
        }
    }

    // The run-length stream, from the bottom row up: a count and an index repeat the index;
    // a 0 then says the row ends (0), the picture ends (1), a jump follows (2, then right and
    // up), or that many indices follow as they are (3 or more, padded to an even length).
    // Pixels the stream leaves out show what lies behind the picture: white.
    void decodeRuns() {
        const std::size_t width = std::size_t(f_.width);
        const std::size_t height = std::size_t(f_.height);
        std::vector<std::uint8_t> stream(std::size_t(file_.size() - f_.pixelOffset));
        if (std::string why = file_.readExactly(f_.pixelOffset, stream); !why.empty())
            refuse(std::move(why));
        std::vector<std::uint8_t> levels(palette_.size());
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            const Rgb& c = palette_[i];
            levels[i] = facts_.oneBit ? oneBitLevelOf(c.r, c.g, c.b) : lumaOf(c.r, c.g, c.b);
        }
        picture_.assign(width * height, 255);
        const bool four = f_.compression == BmpCompression::Rle4;
        std::size_t x = 0;
        std::size_t y = 0;  // from the bottom
        std::size_t at = 0;
        const auto put = [&](unsigned index) {
            if (x < width && y < height)
                picture_[(height - 1 - y) * width + x] = levels[index & (levels.size() - 1)];
            ++x;
        };
        while (true) {
            if (at + 2 > stream.size()) {
                // A stream may end at its last row without saying so; earlier, it is cut.
                if (y + 1 >= height)
                    return;
                refuse(messages::pictureTruncated(kFormat));
            }
            const unsigned count = stream[at], value = stream[at + 1];
            at += 2;
            if (count > 0) {
                for (unsigned i = 0; i < count; ++i)
                    put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
                continue;
            }
            if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                return;
            } else if (value == 2) {
                if (at + 2 > stream.size())
                    refuse(messages::pictureTruncated(kFormat));
                x += stream[at];
                y += stream[at + 1];
                at += 2;
            } else {
                const std::size_t bytes = four ? (value + 1) / 2 : value;
                const std::size_t padded = (bytes + 1) / 2 * 2;
                if (at + padded > stream.size())
                    refuse(messages::pictureTruncated(kFormat));
                for (unsigned i = 0; i < value; ++i) {
                    const unsigned byte = stream[at + (four ? i / 2 : i)];
                    put(four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
                }
                at += padded;
            }
            if (y >= height)
                return;
        }
    }

    PictureFile file_;
    std::vector<std::uint8_t> head_;
    BmpFormat f_;
    PictureFacts facts_;
    std::vector<Rgb> palette_;
    Field red_, green_, blue_, alpha_;
    std::int32_t row_ = 0;
    std::vector<std::uint8_t> chunk_;
    std::int32_t first_ = 0;
    std::int32_t count_ = 0;
    std::vector<std::uint8_t> picture_;
};

}  // namespace

std::unique_ptr<GreyRows> openBmp(PictureFile file, std::uint64_t memoryLimit) {
    return std::make_unique<BmpRows>(std::move(file), memoryLimit);
}

}  // namespace plotwick::platform::decode
