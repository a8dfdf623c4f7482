#pragma once

// One-bit rows compared as the bits of the picture alone: the tests of the row readers and
// the fuzz target that checks them against the reader of bytes share this reading.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/picture_rows.h"

namespace plotwick::testsupport {

// The used bytes of every row, bottom row first; the padding bits past the width masked off,
// since a reader may hand them out with any value.
inline std::vector<std::string> rowsBottomUp(platform::PictureRows& rows) {
    std::vector<std::string> out;
    const std::size_t used = (std::size_t(rows.width()) + 7) / 8;
    const int spare = int(used * 8) - rows.width();
    for (std::int32_t r = 0; r < rows.height(); ++r) {
        const auto bytes = rows.nextRowUp();
        std::string row(reinterpret_cast<const char*>(bytes.data()), used);
        row.back() = char(std::uint8_t(row.back()) & std::uint8_t(0xFF << spare));
        out.push_back(row);
    }
    return out;
}

}  // namespace plotwick::testsupport
