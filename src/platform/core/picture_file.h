#pragma once

// A picture file opened for reading, read by offset: the headers first, then only the bytes
// the headers say the picture needs. Only regular files are taken, so that a FIFO or a
// device never blocks or streams without end, and the size is known before a byte is read.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/file_system_seam.h"

namespace plotwick::platform {

class PictureFile {
  public:
    // The opened file, or a sentence saying why it cannot be read (it does not exist, it is a
    // folder, a FIFO or a device ...).
    static std::variant<PictureFile, std::string> open(const std::filesystem::path& path);

    // The size in bytes when the file was opened.
    std::uint64_t size() const { return size_; }

    // The first min(size(), count) bytes, or why they cannot be read.
    std::variant<std::vector<std::uint8_t>, std::string> readHead(std::size_t count) const;

    // Fills `into` with the bytes from `offset` on. Returns an empty text, or why it could not:
    // a failed read, or a file that ended early, which a file shorter than it was when opened
    // does. Requires offset + into.size() <= size().
    std::string readExactly(std::uint64_t offset, std::span<std::uint8_t> into) const;

    // Asks for [offset, offset + count) to be fetched ahead of its reading. Advice only.
    void adviseWillRead(std::uint64_t offset, std::uint64_t count) const;

  private:
    PictureFile(seam::Handle handle, std::uint64_t size)
        : handle_(std::move(handle)), size_(size) {}

    seam::Handle handle_;
    std::uint64_t size_ = 0;
};

}  // namespace plotwick::platform
