#pragma once

// A picture file read front to back, as a decoding library's read callback asks for it: in
// pieces of any size, through a buffer, so that a library asking for eight bytes at a time
// costs no system call each. A read that fails, and a file that ends early, are remembered so
// that the library's own complaint can be replaced by the true reason.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/picture_file.h"

namespace plotwick::platform::decode {

class FileReader {
  public:
    explicit FileReader(PictureFile file);

    std::uint64_t size() const { return file_.size(); }
    std::uint64_t position() const { return position_; }

    // Up to into.size() bytes from the position on; fewer only at the end of the file or
    // after a failed read, which endReached() and failure() then tell.
    std::size_t read(std::span<std::uint8_t> into);
    // The same for a library that fills a buffer of its own with whatever the file still
    // has: only a read that finds nothing left counts as reaching the end.
    std::size_t readAvailable(std::span<std::uint8_t> into);
    // Moves the position to `offset` (at most size()). An end reached or a failure is kept:
    // a library may seek again before it reports what went wrong.
    void seek(std::uint64_t offset);
    // Back to the first byte, for a second reading, with no end reached and no failure.
    void restart();

    // A read asked for bytes past the end of the file.
    bool endReached() const { return endReached_; }
    // Why a read failed, or empty.
    const std::string& failure() const { return failure_; }

  private:
    bool fill();

    PictureFile file_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufferStart_ = 0;  // the file offset of buffer_[0]
    std::size_t bufferSize_ = 0;     // bytes of buffer_ that hold the file's
    std::uint64_t position_ = 0;
    bool endReached_ = false;
    std::string failure_;
};

// What a library's callbacks reach: the file, and the library's last complaint, kept for the
// refusal that names the format and the reason.
struct ReaderWithComplaint {
    FileReader reader;
    char complaint[300] = {};
};

}  // namespace plotwick::platform::decode
