#pragma once

// A BMP file read as a conversion scans it: the headers first, checked against the file's
// size, then the rows from the bottom one up through a small buffer that is used again and
// again, so that converting a picture costs about what reading its file does, in time and in
// memory, however large the picture.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <variant>

#include "platform/core/bmp_format.h"
#include "platform/core/bmp_reader.h"
#include "platform/core/picture_rows.h"

namespace plotwick::platform {

struct BmpRowsFile {
    BmpFormat format;
    // Set exactly when format.isUncompressedMono(): the picture's rows, read from the file
    // while they are taken. Throws EInvalidGraphic with the reason when the file fails or
    // turns out shorter than it was when opened.
    std::unique_ptr<PictureRows> rows;
};

using BmpRowsResult = std::variant<BmpRowsFile, BmpError>;

// How many bytes of rows are read at a time, unless the caller says otherwise: few enough to
// stay in the processor's cache while they are scanned, enough that the calls cost nothing.
inline constexpr std::size_t kRowChunkBytes = 256 * 1024;

// Opens the file at `path`, reads and checks its headers against its size, and for an
// uncompressed one-bit picture hands out its rows. Nothing past the headers is read here: a
// file too short for its rows, and one that is not a regular file, is refused before any row
// is read, and what lies past the last row is never read at all. Rows are read `chunkBytes`
// at a time (at least one row): forwards for a file stored bottom-up, backwards for one
// stored top-down.
BmpRowsResult openBmpRows(const std::filesystem::path& path,
                          std::size_t chunkBytes = kRowChunkBytes);

}  // namespace plotwick::platform
