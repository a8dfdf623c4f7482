#include "platform/core/bmp_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <span>
#include <utility>

#include "platform/core/file_system_seam.h"
#include "platform/core/little_endian.h"
#include "platform/core/messages.h"
#include "platform/core/picture_file.h"

namespace plotwick::platform {

namespace {

constexpr std::uint64_t kFileHeaderSize = 14;

// No side of a picture may exceed this. It keeps every later sum of pixel counts (a row
// number plus one, a width times a depth) far inside 64-bit and 32-bit arithmetic; the real
// bound is that an uncompressed picture's rows must all be in the file.
constexpr std::int64_t kMaxSide = std::int64_t(1) << 30;

constexpr std::array<std::string_view, 15> kTagNames = {
    "not-bmp",          "bitmap-array",  "truncated-header", "bad-header-size", "bad-planes",
    "bad-compression",  "bad-bit-count", "bad-width",        "bad-height",      "bad-top-down",
    "bad-pixel-offset", "bad-palette",   "truncated",        "cannot-read",     "too-large",
};
static_assert(std::size_t(BmpError::Tag::tooLarge) + 1 == kTagNames.size());

BmpError fail(BmpError::Tag tag, std::string message) {
    return BmpError{tag, std::move(message)};
}

using le::i32;
using le::u16;
using le::u32;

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

// The pixels per metre of a Windows header, or of an OS/2 2.x header long enough to hold
// both fields and, where it says, measuring in metres (its only defined unit, 0). A picture
// that gives only one axis, or a value of 0 or less, states no resolution.
void readResolution(std::span<const std::uint8_t> b, HeaderKind kind, BmpFormat& f) {
    if (f.headerSize < 32)
        return;
    if (kind == HeaderKind::Os2v2 && f.headerSize >= 42 && u16(b, 54) != 0)
        return;
    const std::int32_t x = i32(b, 38);
    const std::int32_t y = i32(b, 42);
    if (x <= 0 || y <= 0)
        return;
    f.xPixelsPerMetre = std::uint32_t(x);
    f.yPixelsPerMetre = std::uint32_t(y);
}

// Every check of the headers against the file, in the order the fields appear. Returns the
// format, or the first thing found wrong.
// `b` holds the file's first min(fileSize, kBmpHeadBytes) bytes: every field read lies in
// them once the size checks before it pass.
std::variant<BmpFormat, BmpError> parseFormat(std::span<const std::uint8_t> b,
                                              std::uint64_t fileSize) {
    if (fileSize < 2 || b[0] != 'B' || b[1] != 'M') {
        if (fileSize >= 2 && b[0] == 'B' && b[1] == 'A')
            return fail(BmpError::Tag::bitmapArray, messages::bmpBitmapArray());
        return fail(BmpError::Tag::notBmp, messages::bmpNotBmp());
    }
    if (fileSize < kFileHeaderSize + 4)
        return fail(BmpError::Tag::truncatedHeader, messages::bmpEndsInFileHeader(fileSize));

    BmpFormat f;
    f.headerSize = u32(b, 14);
    const auto kind = headerKind(f.headerSize);
    if (!kind)
        return fail(BmpError::Tag::badHeaderSize, messages::bmpUnknownHeaderSize(f.headerSize));
    if (kFileHeaderSize + f.headerSize > fileSize)
        return fail(BmpError::Tag::truncatedHeader,
                    messages::bmpEndsInHeader(f.headerSize, fileSize));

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
        readResolution(b, *kind, f);
    }

    if (planes != 1)
        return fail(BmpError::Tag::badPlanes, messages::bmpBadPlanes(planes));
    const auto compression = compressionOf(f.compressionCode, *kind);
    if (!compression)
        return fail(BmpError::Tag::badCompression,
                    messages::bmpUnknownCompression(f.compressionCode));
    f.compression = *compression;
    if (!depthFitsCompression(f.bitCount, f.compression)) {
        if (f.compression == BmpCompression::Rgb)
            return fail(BmpError::Tag::badBitCount, messages::bmpUnknownDepth(f.bitCount));
        return fail(BmpError::Tag::badBitCount,
                    messages::bmpDepthWithCompression(f.bitCount, compressionName(f.compression)));
    }

    if (width <= 0)
        return fail(BmpError::Tag::badWidth, messages::bmpWidthNotPositive(width));
    if (width > kMaxSide)
        return fail(BmpError::Tag::badWidth, messages::bmpWidthTooLarge(std::uint64_t(width)));
    if (height == 0)
        return fail(BmpError::Tag::badHeight, messages::bmpHeightZero());
    f.topDown = height < 0;
    if (f.topDown)
        height = -height;
    if (height > kMaxSide)
        return fail(BmpError::Tag::badHeight, messages::bmpHeightTooLarge(std::uint64_t(height)));
    if (f.topDown && !allowsTopDown(f.compression))
        return fail(BmpError::Tag::badTopDown,
                    messages::bmpTopDownNotAllowed(compressionName(f.compression)));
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
        return fail(BmpError::Tag::truncatedHeader, messages::bmpEndsInMasks());
    f.paletteOffset = std::uint32_t(paletteOffset);

    const std::uint64_t pixelOffset = u32(b, 10);
    if (pixelOffset > fileSize)
        return fail(BmpError::Tag::badPixelOffset,
                    messages::bmpPixelsPastEnd(pixelOffset, fileSize));
    if (pixelOffset < paletteOffset)
        return fail(BmpError::Tag::badPixelOffset, messages::bmpPixelsInsideHeader(pixelOffset));
    f.pixelOffset = std::uint32_t(pixelOffset);

    f.paletteEntrySize = *kind == HeaderKind::Core ? 3 : 4;
    const std::uint64_t defaultEntries = f.bitCount <= 8 ? std::uint64_t(1) << f.bitCount : 0;
    const std::uint64_t declared =
        *kind != HeaderKind::Core && coloursUsed != 0 ? coloursUsed : defaultEntries;
    if (declared > (fileSize - paletteOffset) / f.paletteEntrySize)
        return fail(BmpError::Tag::badPalette, messages::bmpPalettePastEnd(declared));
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
            return fail(BmpError::Tag::truncated,
                        messages::bmpEndsInPixels(std::uint64_t(f.height), f.stride,
                                                  std::uint64_t(f.height) * f.stride, available));
    } else if (available == 0) {
        return fail(BmpError::Tag::truncated, messages::bmpNoPixelData());
    }
    return f;
}

}  // namespace

std::string_view tagName(BmpError::Tag tag) {
    return kTagNames[std::size_t(tag)];
}

std::variant<BmpFormat, BmpError> readBmpFormat(std::span<const std::uint8_t> head,
                                                std::uint64_t fileSize) {
    return parseFormat(head.first(std::size_t(std::min<std::uint64_t>(head.size(), fileSize))),
                       fileSize);
}

std::uint64_t pixelArrayEnd(const BmpFormat& f, std::uint64_t fileSize) {
    if (f.stride == 0)
        return fileSize;
    const std::uint64_t rowBytes = (std::uint64_t(f.width) * f.bitCount + 7) / 8;
    return f.pixelOffset + (std::uint64_t(f.height) - 1) * f.stride + rowBytes;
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

BmpReadResult readBmp(std::vector<std::uint8_t> bytes) {
    auto parsed = parseFormat(bytes, bytes.size());
    if (auto* error = std::get_if<BmpError>(&parsed))
        return std::move(*error);
    BmpPicture picture{std::get<BmpFormat>(parsed), std::nullopt, {}};
    const BmpFormat& f = picture.format;
    if (!f.isUncompressedMono()) {
        picture.undecoded = std::move(bytes);
        return picture;
    }

    const auto palette = monoPalette(bytes, f);
    // Pad a final row that lacks its padding, so that every row is a whole stride.
    const std::size_t full = f.pixelOffset + std::size_t(f.height) * std::size_t(f.stride);
    if (bytes.size() < full)
        bytes.resize(full, 0);
    picture.mono.emplace(f.width, f.height, palette, std::move(bytes), f.pixelOffset,
                         std::size_t(f.stride), !f.topDown);
    return picture;
}

std::variant<OpenedBmpFile, BmpError> openBmpFile(const std::filesystem::path& path) {
    auto opened = PictureFile::open(path);
    if (auto* reason = std::get_if<std::string>(&opened))
        return BmpError{BmpError::Tag::cannotRead, std::move(*reason)};
    PictureFile& file = std::get<PictureFile>(opened);
    auto head = file.readHead(kBmpHeadBytes);
    if (auto* reason = std::get_if<std::string>(&head))
        return BmpError{BmpError::Tag::cannotRead, std::move(*reason)};
    auto& headBytes = std::get<std::vector<std::uint8_t>>(head);
    auto parsed = readBmpFormat(headBytes, file.size());
    if (auto* error = std::get_if<BmpError>(&parsed))
        return std::move(*error);
    return OpenedBmpFile{std::move(file), std::move(headBytes), std::get<BmpFormat>(parsed)};
}

BmpReadResult loadBmpFile(const std::filesystem::path& path) {
    auto opened = openBmpFile(path);
    if (auto* error = std::get_if<BmpError>(&opened))
        return std::move(*error);
    const auto& [file, headBytes, format] = std::get<OpenedBmpFile>(opened);
    BmpPicture picture{format, std::nullopt, {}};
    const BmpFormat& f = picture.format;
    const bool mono = f.isUncompressedMono();

    // A one-bit picture keeps only its rows, each a whole stride (the last one's padding may
    // be missing from the file); any other keeps the file up to the end of its pixels, the
    // last row's padding included where the file has it (other decoders read whole rows),
    // for whoever decodes it. Nothing past that is read, however large the file.
    const std::uint64_t from = mono ? f.pixelOffset : 0;
    const std::uint64_t wholeRows = f.pixelOffset + std::uint64_t(f.height) * f.stride;
    const std::uint64_t end =
        mono || f.stride == 0 ? pixelArrayEnd(f, file.size()) : std::min(file.size(), wholeRows);
    const std::uint64_t kept = mono ? std::uint64_t(f.height) * f.stride : end;
    const std::uint64_t memory = seam::physicalMemoryBytes();
    if (memory != 0 && kept > memory)
        return BmpError{BmpError::Tag::tooLarge, messages::pixelsExceedMemory(kept, memory)};
    if (kept > std::uint64_t(PTRDIFF_MAX))
        return BmpError{BmpError::Tag::tooLarge, messages::fileTooLargeForMemory()};
    ByteBuffer bytes;
    try {
        bytes = ByteBuffer::uninitialised(std::size_t(kept));
    } catch (const std::bad_alloc&) {
        return BmpError{BmpError::Tag::tooLarge, messages::fileNoMemory()};
    }
    seam::adviseLargePages(bytes.data(), bytes.size());
    const std::size_t read = std::size_t(end - from);
    std::string why = file.readExactly(from, std::span(bytes.data(), read));
    if (!why.empty())
        return BmpError{BmpError::Tag::cannotRead, std::move(why)};
    std::fill(bytes.begin() + read, bytes.end(), std::uint8_t(0));

    if (!mono) {
        picture.undecoded = std::move(bytes);
        return picture;
    }
    picture.mono.emplace(f.width, f.height, monoPalette(headBytes, f), std::move(bytes), 0,
                         std::size_t(f.stride), !f.topDown);
    return picture;
}

}  // namespace plotwick::platform
