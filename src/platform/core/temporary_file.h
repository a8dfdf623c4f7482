#pragma once

// Storage beyond memory for a conversion: a temporary file without a name that the engine
// fills and reads back. It has no name in any folder once made, so it vanishes however the
// program stops, and it never takes the place of a file the user can see.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/file_system_seam.h"

namespace plotwick::platform {

// Where a conversion writing `output` keeps its spool: the folder TMPDIR names when it is set,
// else the output's own folder when it takes a file without a name (the disk the user chose
// for the result, which a large spool should not fill elsewhere), else /tmp (standard output,
// a descriptor's name, a folder without unnamed files).
std::filesystem::path spoolFolderFor(const std::filesystem::path& output);

class TemporaryFile {
  public:
    // Opens a new temporary file where scratch files go (TMPDIR, else /tmp). Throws
    // EInOutError, naming the folder, when the system gives none.
    TemporaryFile();
    // The same in `folder`.
    explicit TemporaryFile(const std::filesystem::path& folder);

    // Appends `bytes` at the end and returns the offset where they start. Throws EInOutError
    // when the file cannot take them (a full disk).
    std::uint64_t append(std::string_view bytes);

    // Appends to `out` the `length` bytes that start at `offset`, which an earlier append()
    // wrote. Throws EInOutError when they cannot be read back.
    void readAt(std::uint64_t offset, std::size_t length, std::string& out);
    // The same into `into`, which it fills whole, for a caller that keeps its own memory.
    void readInto(std::uint64_t offset, std::span<char> into);

  private:
    seam::Handle handle_;
    std::filesystem::path folder_;
    std::uint64_t size_ = 0;
};

}  // namespace plotwick::platform
