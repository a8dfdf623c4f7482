#pragma once

// File names as the program holds them (UTF-8 text) and as the file system takes them.

#include <filesystem>
#include <string>
#include <string_view>

namespace plotwick::platform {

// The path a UTF-8 name gives, on every platform (on Windows, its UTF-16 form).
inline std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// The path's name as UTF-8 text.
inline std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace plotwick::platform
