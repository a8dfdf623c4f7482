#pragma once

// A small picture file (an icon, a metafile) read whole from a path into bytes. BMP files are
// read by their headers first instead (bmp_reader.h, bmp_file_rows.h).

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace plotwick::platform {

// The whole file, or a sentence saying why it cannot be read.
std::variant<std::vector<std::uint8_t>, std::string> readFileBytes(
    const std::filesystem::path& path);

}  // namespace plotwick::platform
