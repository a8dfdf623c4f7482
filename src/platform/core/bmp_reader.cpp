#include "platform/core/bmp_reader.h"

#include <algorithm>
#include <span>
#include <utility>

#include "platform/core/file_bytes.h"
#include "platform/core/messages.h"

namespace plotwick::platform {

namespace {

constexpr std::uint64_t kFileHeaderSize = 14;

// No side of a picture may exceed this. It keeps every later sum of pixel counts (a row
// number plus one, a width times a depth) far inside 64-bit and 32-bit arithmetic; the real
// bound is that an uncompressed picture's rows must all be in the file.
constexpr std::int64_t kMaxSide = std::int64_t(1) << 30;

BmpError fail(std::string tag, std::string message) {
    return BmpError{std::move(tag), std::move(message)};
}

// Little-endian fields at an offset already checked to lie inside the bytes.
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::int32_t i32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::int32_t(u32(b, at));
}

enum class HeaderKind { Core, Os2v2, Info, V4, V5 };

// The header versions by their size field. 40, 52 and 56 are the Windows header and its two
// mask-carrying variants; every other size from 16 to 64 is the OS/2 2.x header, which may
// be cut short anywhere after its first four fields.
std::optional<HeaderKind> headerKind(std::uint32_t size) {
    switch (size) {
        case 12:
            return HeaderKind::Core;
        case 40:
        case 52:
        case 56:
            return HeaderKind::Info;
        case 108:
            return HeaderKind::V4;
        case 124:
            return HeaderKind::V5;
        default:
            if (size >= 16 && size <= 64)
                return HeaderKind::Os2v2;
            return std::nullopt;
    }
}

// Codes 3 and 4 mean Huffman 1D and RLE24 in an OS/2 2.x header, BI_BITFIELDS and BI_JPEG
// in a Windows one; the later Windows codes do not exist in OS/2.
std::optional<BmpCompression> compressionOf(std::uint32_t code, HeaderKind kind) {
    const bool os2 = kind == HeaderKind::Os2v2;
    switch (code) {
        case 0:
            return BmpCompression::Rgb;
        case 1:
            return BmpCompression::Rle8;
        case 2:
            return BmpCompression::Rle4;
        case 3:
            return os2 ? BmpCompression::Huffman1D : BmpCompression::Bitfields;
        case 4:
            return os2 ? BmpCompression::Rle24 : BmpCompression::Jpeg;
        case 5:
            if (!os2)
                return BmpCompression::Png;
            break;
        case 6:
            if (!os2)
                return BmpCompression::AlphaBitfields;
            break;
        case 11:  // CMYK, CMYK RLE8, CMYK RLE4
        case 12:
        case 13:
            if (!os2)
                return BmpCompression::Other;
            break;
        default:
            break;
    }
    return std::nullopt;
}

bool depthFitsCompression(std::uint16_t bits, BmpCompression compression) {
    switch (compression) {
        case BmpCompression::Rgb:
        case BmpCompression::Other:
            return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
                   bits == 32 || bits == 64;
        case BmpCompression::Rle8:
            return bits == 8;
        case BmpCompression::Rle4:
            return bits == 4;
        case BmpCompression::Bitfields:
        case BmpCompression::AlphaBitfields:
            return bits == 16 || bits == 32;
        case BmpCompression::Jpeg:
        case BmpCompression::Png:
            // The embedded stream carries its own depth; the header may state one or 0.
            return bits <= 32;
        case BmpCompression::Huffman1D:
            return bits == 1;
        case BmpCompression::Rle24:
            return bits == 24;
    }
    return false;
}

// The pixel layout is a plain grid of rows only for these; for the others the pixel data is
// a stream whose length the header does not tell.
bool rowsAreStoredPlain(const BmpFormat& format) {
    return format.compression == BmpCompression::Rgb ||
           format.compression == BmpCompression::Bitfields ||
           format.compression == BmpCompression::AlphaBitfields ||
           (format.compression == BmpCompression::Other && format.compressionCode == 11);
}

// Run-length and Huffman streams are written bottom-up only.
bool allowsTopDown(BmpCompression compression) {
    return compression != BmpCompression::Rle8 && compression != BmpCompression::Rle4 &&
           compression != BmpCompression::Rle24 && compression != BmpCompression::Huffman1D;
}

// Every check of the headers against the file, in the order the fields appear. Returns the
// format, or the first thing found wrong.
std::variant<BmpFormat, BmpError> parseFormat(std::span<const std::uint8_t> b) {
    const std::uint64_t fileSize = b.size();
    if (fileSize < 2 || b[0] != 'B' || b[1] != 'M') {
        if (fileSize >= 2 && b[0] == 'B' && b[1] == 'A')
            return fail("bitmap-array", messages::bmpBitmapArray());
        return fail("not-bmp", messages::bmpNotBmp());
    }
    if (fileSize < kFileHeaderSize + 4)
        return fail("truncated-header", messages::bmpEndsInFileHeader(fileSize));

    BmpFormat f;
    f.headerSize = u32(b, 14);
    const auto kind = headerKind(f.headerSize);
    if (!kind)
        return fail("bad-header-size", messages::bmpUnknownHeaderSize(f.headerSize));
    if (kFileHeaderSize + f.headerSize > fileSize)
        return fail("truncated-header", messages::bmpEndsInHeader(f.headerSize, fileSize));

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t planes = 0;
    std::uint32_t coloursUsed = 0;
    if (*kind == HeaderKind::Core) {
        width = u16(b, 18);
        height = u16(b, 20);
        planes = u16(b, 22);
        f.bitCount = u16(b, 24);
    } else {
        width = i32(b, 18);
        height = i32(b, 22);
        planes = u16(b, 26);
        f.bitCount = u16(b, 28);
        if (f.headerSize >= 20)
            f.compressionCode = u32(b, 30);
        if (f.headerSize >= 36)
            coloursUsed = u32(b, 46);
    }

    if (planes != 1)
        return fail("bad-planes", messages::bmpBadPlanes(planes));
    const auto compression = compressionOf(f.compressionCode, *kind);
    if (!compression)
        return fail("bad-compression", messages::bmpUnknownCompression(f.compressionCode));
    f.compression = *compression;
    if (!depthFitsCompression(f.bitCount, f.compression)) {
        if (f.compression == BmpCompression::Rgb)
            return fail("bad-bit-count", messages::bmpUnknownDepth(f.bitCount));
        return fail("bad-bit-count",
                    messages::bmpDepthWithCompression(f.bitCount, compressionName(f.compression)));
    }

    if (width <= 0)
        return fail("bad-width", messages::bmpWidthNotPositive(width));
    if (width > kMaxSide)
        return fail("bad-width", messages::bmpWidthTooLarge(std::uint64_t(width)));
    if (height == 0)
        return fail("bad-height", messages::bmpHeightZero());
    f.topDown = height < 0;
    if (f.topDown)
        height = -height;
    if (height > kMaxSide)
        return fail("bad-height", messages::bmpHeightTooLarge(std::uint64_t(height)));
    if (f.topDown && !allowsTopDown(f.compression))
        return fail("bad-top-down", messages::bmpTopDownNotAllowed(compressionName(f.compression)));
    f.width = std::int32_t(width);
    f.height = std::int32_t(height);

    // A 40-byte header keeps its colour masks after itself; the later headers hold them.
    std::uint64_t masks = 0;
    if (f.headerSize == 40 && f.compression == BmpCompression::Bitfields)
        masks = 12;
    if (f.headerSize == 40 && f.compression == BmpCompression::AlphaBitfields)
        masks = 16;
    const std::uint64_t paletteOffset = kFileHeaderSize + f.headerSize + masks;
    if (paletteOffset > fileSize)
        return fail("truncated-header", messages::bmpEndsInMasks());
    f.paletteOffset = std::uint32_t(paletteOffset);

    const std::uint64_t pixelOffset = u32(b, 10);
    if (pixelOffset > fileSize)
        return fail("bad-pixel-offset", messages::bmpPixelsPastEnd(pixelOffset, fileSize));
    if (pixelOffset < paletteOffset)
        return fail("bad-pixel-offset", messages::bmpPixelsInsideHeader(pixelOffset));
    f.pixelOffset = std::uint32_t(pixelOffset);

    f.paletteEntrySize = *kind == HeaderKind::Core ? 3 : 4;
    const std::uint64_t defaultEntries = f.bitCount <= 8 ? std::uint64_t(1) << f.bitCount : 0;
    const std::uint64_t declared =
        *kind != HeaderKind::Core && coloursUsed != 0 ? coloursUsed : defaultEntries;
    if (declared > (fileSize - paletteOffset) / f.paletteEntrySize)
        return fail("bad-palette", messages::bmpPalettePastEnd(declared));
    // Entries that would lie in the pixel data are not part of the table: a short table is
    // allowed, and an index with no entry is black.
    f.paletteEntries =
        std::uint32_t(std::min(declared, (pixelOffset - paletteOffset) / f.paletteEntrySize));

    const std::uint64_t available = fileSize - pixelOffset;
    if (rowsAreStoredPlain(f)) {
        const std::uint64_t rowBits = std::uint64_t(f.width) * f.bitCount;
        f.stride = (rowBits + 31) / 32 * 4;
        // The last row's padding may be missing without losing a pixel.
        const std::uint64_t needed = (std::uint64_t(f.height) - 1) * f.stride + (rowBits + 7) / 8;
        if (needed > available)
            return fail("truncated",
                        messages::bmpEndsInPixels(std::uint64_t(f.height), f.stride,
                                                  std::uint64_t(f.height) * f.stride, available));
    } else if (available == 0) {
        return fail("truncated", messages::bmpNoPixelData());
    }
    return f;
}

// Palette entries are stored blue, green, red (and a reserved byte); the colour is 0x00BBGGRR.
std::array<Colour, 2> monoPalette(std::span<const std::uint8_t> b, const BmpFormat& f) {
    std::array<Colour, 2> palette{0, 0};  // an index with no entry is black
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(f.paletteEntries, 2); ++i) {
        const std::size_t at = f.paletteOffset + std::size_t(i) * f.paletteEntrySize;
        palette[i] = Colour(b[at + 2]) | Colour(b[at + 1]) << 8 | Colour(b[at]) << 16;
    }
    return palette;
}

}  // namespace

BmpReadResult readBmp(std::vector<std::uint8_t> bytes) {
    auto parsed = parseFormat(bytes);
    if (auto* error = std::get_if<BmpError>(&parsed))
        return std::move(*error);
    BmpPicture picture{std::get<BmpFormat>(parsed), std::nullopt, {}};
    const BmpFormat& f = picture.format;
    if (!f.isUncompressedMono()) {
        picture.undecoded = std::move(bytes);
        return picture;
    }

    const auto palette = monoPalette(bytes, f);
    // Pad a final row that lacks its padding, so that every row is a whole stride; the
    // loader leaves room for this, so the bytes do not move.
    const std::size_t full = f.pixelOffset + std::size_t(f.height) * std::size_t(f.stride);
    if (bytes.size() < full)
        bytes.resize(full, 0);
    picture.mono.emplace(f.width, f.height, palette, std::move(bytes), f.pixelOffset,
                         std::size_t(f.stride), !f.topDown);
    return picture;
}

BmpReadResult loadBmpFile(const std::filesystem::path& path) {
    auto bytes = readFileBytes(path);
    if (auto* reason = std::get_if<std::string>(&bytes))
        return BmpError{"cannot-read", std::move(*reason)};
    return readBmp(std::move(std::get<std::vector<std::uint8_t>>(bytes)));
}

}  // namespace plotwick::platform
