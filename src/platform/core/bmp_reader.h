#pragma once

// Reading a BMP file from its bytes. The checks of the headers work on the file's first bytes
// and its size, never on a path, so that tests and the fuzz targets call exactly what the
// program calls; loadBmpFile below and bmp_file_rows.h read the files through picture_file.h.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/bmp_format.h"
#include "platform/core/byte_buffer.h"
#include "platform/core/mono_bitmap.h"
#include "platform/core/picture_file.h"

namespace plotwick::platform {

// Why a file cannot be read: a tag for programs and tests and, for the user, what is wrong
// with the file as a clause that reads after the file's name: "pal1.bmp: its height is 0
// pixels" (lower case, no full stop).
struct BmpError {
    enum class Tag {
        notBmp,           // no "BM" at the start
        bitmapArray,      // an OS/2 bitmap array ("BA"), which holds several pictures
        truncatedHeader,  // the file ends inside a header or its colour masks
        badHeaderSize,
        badPlanes,
        badCompression,
        badBitCount,  // a depth that does not exist, or not with the compression
        badWidth,
        badHeight,
        badTopDown,  // stored top-down with a compression that forbids it
        badPixelOffset,
        badPalette,
        truncated,   // the file ends inside the pixels
        cannotRead,  // the system's failure to open or read it
        tooLarge,    // more than the memory can hold
    };
    Tag tag;
    std::string message;
};

// The tag's short name for logs: "not-bmp", "truncated", "bad-header-size" ...
std::string_view tagName(BmpError::Tag tag);

struct BmpPicture {
    BmpFormat format;
    // Set exactly when format.isUncompressedMono(): the decoded pixels, holding the file's
    // bytes without a copy.
    std::optional<MonoBitmap> mono;
    // The file's bytes when `mono` does not hold them, for whoever shows the picture: from
    // its first byte to the end of its pixels (to the end of the file for a compressed
    // stream); empty when `mono` is set.
    ByteBuffer undecoded;
};

using BmpReadResult = std::variant<BmpPicture, BmpError>;

// How many of a file's first bytes hold every header field and the first two colour-table
// entries of any BMP version.
inline constexpr std::size_t kBmpHeadBytes = 256;

// Checks every header field against a file of `fileSize` bytes, given the file's first
// min(fileSize, kBmpHeadBytes) bytes or more: the same checks as readBmp, so a file whose
// rows are not all there is refused before any of them is read.
std::variant<BmpFormat, BmpError> readBmpFormat(std::span<const std::uint8_t> head,
                                                std::uint64_t fileSize);

// Where the pixels of a picture of `format` end in a file of `fileSize` bytes: past the last
// byte of the last stored row (whose padding may be missing) for rows stored plain, the end
// of the file for a compressed stream.
std::uint64_t pixelArrayEnd(const BmpFormat& format, std::uint64_t fileSize);

// The colours of palette index 0 and 1 of a one-bit picture, from the same head bytes.
std::array<Colour, 2> monoPalette(std::span<const std::uint8_t> head, const BmpFormat& format);

// A BMP file opened and its headers checked against its size, before any pixel is read: the
// file, its first kBmpHeadBytes bytes (fewer in a smaller file) and what they say.
struct OpenedBmpFile {
    PictureFile file;
    std::vector<std::uint8_t> head;
    BmpFormat format;
};

// Opens the file at `path` and checks its headers as readBmpFormat does. A file that cannot
// be opened or read (it does not exist, it is a folder, a FIFO or a device ...) is a BmpError
// cannotRead; one whose headers fail is readBmpFormat's BmpError.
std::variant<OpenedBmpFile, BmpError> openBmpFile(const std::filesystem::path& path);

// Checks every header field against the file and, for an uncompressed one-bit picture,
// decodes it. Any other depth or compression is reported by its format alone (its pixels
// are left to whoever displays it). Never reads outside `bytes`, and allocates nothing that
// the file's size does not justify.
BmpReadResult readBmp(std::vector<std::uint8_t> bytes);

// Loads the file at `path` and reads it as above, for a picture that is kept whole (the
// window's): the headers first, checked against the file's size, then only the bytes up to
// the end of the pixels, into memory that is not cleared first. A file that cannot be opened
// or read, that is not a regular file, or whose pixels need more memory than the machine has,
// is a BmpError too.
BmpReadResult loadBmpFile(const std::filesystem::path& path);

}  // namespace plotwick::platform
