#pragma once

// Reading a BMP file from its bytes. Decoding works on bytes, never on a path, so that tests
// and the fuzz target call exactly what the program calls; file_bytes.h loads the bytes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/bmp_format.h"
#include "platform/core/mono_bitmap.h"

namespace plotwick::platform {

// Why a file cannot be read: a short tag for programs and tests ("truncated",
// "bad-header-size" ...) and, for the user, what is wrong with the file as a clause that reads
// after the file's name: "pal1.bmp: its height is 0 pixels" (lower case, no full stop).
struct BmpError {
    std::string tag;
    std::string message;
};

struct BmpPicture {
    BmpFormat format;
    // Set exactly when format.isUncompressedMono(): the decoded pixels, holding the file's
    // bytes without a copy.
    std::optional<MonoBitmap> mono;
    // The file's bytes when `mono` does not hold them, for whoever shows the picture; empty
    // when `mono` is set.
    std::vector<std::uint8_t> undecoded;
};

using BmpReadResult = std::variant<BmpPicture, BmpError>;

// Checks every header field against the file and, for an uncompressed one-bit picture,
// decodes it. Any other depth or compression is reported by its format alone (its pixels
// are left to whoever displays it). Never reads outside `bytes`, and allocates nothing that
// the file's size does not justify.
BmpReadResult readBmp(std::vector<std::uint8_t> bytes);

// Loads the file at `path` and reads it as above; a file that cannot be opened or read is a
// BmpError too.
BmpReadResult loadBmpFile(const std::filesystem::path& path);

}  // namespace plotwick::platform
