#pragma once

// The facts a BMP file's headers state, once checked against the file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plotwick::platform {

// The compression field, with the two OS/2 2.x methods that reuse numbers 3 and 4 told
// apart from BI_BITFIELDS and BI_JPEG by the header they appear in.
enum class BmpCompression {
    Rgb,             // BI_RGB: uncompressed
    Rle8,            // BI_RLE8
    Rle4,            // BI_RLE4
    Bitfields,       // BI_BITFIELDS
    Jpeg,            // BI_JPEG
    Png,             // BI_PNG
    AlphaBitfields,  // BI_ALPHABITFIELDS
    Huffman1D,       // OS/2 2.x method 3
    Rle24,           // OS/2 2.x method 4
    Other,           // any other value (CMYK kinds and beyond)
};

struct BmpFormat {
    std::uint32_t headerSize = 0;  // 12, 16..64 (OS/2 2.x), 40, 52, 56, 108 or 124
    std::int32_t width = 0;        // pixels
    std::int32_t height = 0;       // pixels, always >= 0
    bool topDown = false;          // the first stored row is the top one
    std::uint16_t bitCount = 0;    // bits per pixel
    BmpCompression compression = BmpCompression::Rgb;
    std::uint32_t compressionCode = 0;   // the raw field, for messages
    std::uint32_t pixelOffset = 0;       // where the pixel data starts in the file
    std::uint32_t paletteEntries = 0;    // colour-table entries actually in the file
    std::uint32_t paletteOffset = 0;     // where the colour table starts in the file
    std::uint32_t paletteEntrySize = 4;  // 3 in the OS/2 1.x core format, else 4
    std::uint64_t stride = 0;            // bytes per stored row of an uncompressed picture, else 0
    // The resolution the header states, in pixels per metre along X and Y; 0 for both when
    // it states none: the OS/2 core header has no such fields, an OS/2 2.x header may end
    // before them or measure in other units, and a field of 0 or less states nothing.
    std::uint32_t xPixelsPerMetre = 0;
    std::uint32_t yPixelsPerMetre = 0;

    // An uncompressed device-independent bitmap of one bit per pixel: the only kind the
    // conversion takes.
    bool isUncompressedMono() const { return bitCount == 1 && compression == BmpCompression::Rgb; }
    // Whether the header states a resolution along both axes.
    bool hasResolution() const { return xPixelsPerMetre != 0 && yPixelsPerMetre != 0; }
};

// The size of one pixel in millimetres at a resolution of `pixelsPerMetre` (> 0).
inline double pixelPitchMillimetres(std::uint32_t pixelsPerMetre) {
    return 1000.0 / double(pixelsPerMetre);
}

// The same resolution in dots per inch: 11811 pixels per metre is 300 dpi.
inline double dotsPerInch(std::uint32_t pixelsPerMetre) {
    return double(pixelsPerMetre) * 0.0254;
}

// The same picture as `bytes` (a file whose headers gave `format`) with the plain Windows
// header that every reader knows: 40 bytes, colour masks after it for BI_BITFIELDS, or the
// 108-byte V4 header where an alpha mask is given; 4-byte palette entries, no more of them
// than the depth can index, and the pixel data right after them. Handles uncompressed,
// RLE4 and RLE8 pictures; returns nullopt for every other compression, whose data a plain
// header cannot describe.
std::optional<std::vector<std::uint8_t>> withPlainHeader(const BmpFormat& format,
                                                         std::span<const std::uint8_t> bytes);

// The compression's usual name ("none", "RLE8", "BI_BITFIELDS" ...), for messages.
std::string_view compressionName(BmpCompression compression);

// A short phrase for the user, such as "8 bits per pixel, RLE8-compressed" or "1 bit per
// pixel, uncompressed".
std::string describeFormat(const BmpFormat& format);

}  // namespace plotwick::platform
