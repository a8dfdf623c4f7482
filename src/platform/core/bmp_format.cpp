#include "platform/core/bmp_format.h"

#include <algorithm>
#include <cstddef>

#include "platform/core/messages.h"

namespace plotwick::platform {

namespace {

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}
std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 4 > b.size())
        return 0;
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint32_t plainCode(BmpCompression compression) {
    switch (compression) {
        case BmpCompression::Rle8:
            return 1;
        case BmpCompression::Rle4:
            return 2;
        case BmpCompression::Bitfields:
        case BmpCompression::AlphaBitfields:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> withPlainHeader(const BmpFormat& f,
                                                         std::span<const std::uint8_t> bytes) {
    const bool masked = f.compression == BmpCompression::Bitfields ||
                        f.compression == BmpCompression::AlphaBitfields;
    if (!masked && f.compression != BmpCompression::Rgb && f.compression != BmpCompression::Rle8 &&
        f.compression != BmpCompression::Rle4)
        return std::nullopt;
    const std::size_t paletteEnd =
        std::size_t(f.paletteOffset) + std::size_t(f.paletteEntries) * f.paletteEntrySize;
    if (f.pixelOffset > bytes.size() || paletteEnd > bytes.size())
        return std::nullopt;

    // Every header that has colour masks keeps them at byte 54, inside itself or right after
    // a 40-byte header; an alpha mask follows where the header is long enough or says so.
    std::uint32_t masks[4] = {0, 0, 0, 0};
    const bool hasAlphaMask =
        f.compression == BmpCompression::AlphaBitfields || (masked && f.headerSize >= 56);
    for (int i = 0; masked && i < (hasAlphaMask ? 4 : 3); ++i)
        masks[i] = get32(bytes, 54 + 4 * std::size_t(i));
    const bool v4 = masks[3] != 0;
    const std::uint32_t headerSize = v4 ? 108 : 40;
    const std::uint32_t masksAfter = masked && !v4 ? 12 : 0;
    // A count of 0 would mean the full table to the next reader; a picture whose table is
    // missing gets one black entry instead, the colour a missing entry has.
    const std::uint32_t entries =
        f.bitCount <= 8 ? std::max(std::min(f.paletteEntries, std::uint32_t(1) << f.bitCount), 1u)
                        : f.paletteEntries;
    const std::size_t paletteAt = 14 + headerSize + masksAfter;
    const std::size_t pixelOffset = paletteAt + std::size_t(entries) * 4;

    std::vector<std::uint8_t> out(pixelOffset + (bytes.size() - f.pixelOffset), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, std::uint32_t(std::min<std::size_t>(out.size(), UINT32_MAX)));
    put32(out, 10, std::uint32_t(pixelOffset));
    put32(out, 14, headerSize);
    put32(out, 18, std::uint32_t(f.width));
    put32(out, 22, std::uint32_t(f.topDown ? -f.height : f.height));
    put16(out, 26, 1);
    put16(out, 28, f.bitCount);
    put32(out, 30, plainCode(f.compression));
    put32(out, 46, entries);
    for (int i = 0; masked && i < (v4 ? 4 : 3); ++i)
        put32(out, 54 + 4 * std::size_t(i), masks[i]);
    if (v4)
        put32(out, 70, 0x73524742);  // colour space "sRGB"
    for (std::uint32_t i = 0; i < std::min(entries, f.paletteEntries); ++i) {
        const std::size_t from = f.paletteOffset + std::size_t(i) * f.paletteEntrySize;
        std::copy_n(bytes.begin() + std::ptrdiff_t(from), 3,
                    out.begin() + std::ptrdiff_t(paletteAt + std::size_t(i) * 4));
    }
    std::copy(bytes.begin() + f.pixelOffset, bytes.end(),
              out.begin() + std::ptrdiff_t(pixelOffset));
    return out;
}

std::string_view compressionName(BmpCompression compression) {
    switch (compression) {
        case BmpCompression::Rgb:
            return "none";
        case BmpCompression::Rle8:
            return "RLE8";
        case BmpCompression::Rle4:
            return "RLE4";
        case BmpCompression::Bitfields:
            return "BI_BITFIELDS";
        case BmpCompression::Jpeg:
            return "JPEG";
        case BmpCompression::Png:
            return "PNG";
        case BmpCompression::AlphaBitfields:
            return "BI_ALPHABITFIELDS";
        case BmpCompression::Huffman1D:
            return "Huffman 1D";
        case BmpCompression::Rle24:
            return "RLE24";
        case BmpCompression::Other:
            break;
    }
    return "CMYK";
}

std::string describeFormat(const BmpFormat& format) {
    // An embedded JPEG or PNG stream may leave the depth at 0: it carries its own.
    messages::Compression compression = messages::Compression::compressed;
    if (format.compression == BmpCompression::Rgb)
        compression = messages::Compression::none;
    else if (format.compression == BmpCompression::Bitfields ||
             format.compression == BmpCompression::AlphaBitfields)
        compression = messages::Compression::colourMasks;
    return messages::pictureFormat(format.bitCount, compression,
                                   compressionName(format.compression));
}

}  // namespace plotwick::platform
