#pragma once

// The one thin place where a picture file is read from a path into bytes.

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
