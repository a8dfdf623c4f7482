#pragma once

// What the reading of a picture file says when a file cannot be read, in one place: clauses
// that read after the file's name ("x.bmp: it is a folder, not a file"), lower case, no full
// stop, as the BMP reader's own.

#include <cstdint>
#include <string>

namespace plotwick::platform::reading_messages {

inline std::string cannotOpen(const std::string& reason) {
    return "the file cannot be opened (" + reason + ")";
}
inline std::string isFolder() {
    return "it is a folder, not a file";
}
inline std::string notRegular() {
    return "it is not a regular file";
}
inline std::string cannotRead(const std::string& reason) {
    return "the file cannot be read (" + reason + ")";
}
inline std::string tooLargeForMemory() {
    return "the file is too large to be read into memory";
}
inline std::string notEnoughMemory() {
    return "there is not enough memory to read the file";
}
inline std::string pixelsExceedMemory(std::uint64_t bytes, std::uint64_t memory) {
    return "its pixels need " + std::to_string(bytes) + " bytes of memory, more than the " +
           std::to_string(memory) + " bytes this computer has";
}
inline std::string shrankWhileRead(std::uint64_t sizeWhenOpened) {
    return "the file became shorter than its " + std::to_string(sizeWhenOpened) +
           " bytes while it was read";
}

}  // namespace plotwick::platform::reading_messages
