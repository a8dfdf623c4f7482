#pragma once

// Storage beyond memory for a conversion: an unnamed temporary file that the engine fills and
// reads back. It has no name in any folder, so it vanishes however the program stops, and it
// never takes the place of a file the user can see.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace plotwick::platform {

class TemporaryFile {
  public:
    // Opens a new unnamed temporary file. Throws EInOutError when the system gives none.
    TemporaryFile();

    // Appends `bytes` at the end and returns the offset where they start. Throws EInOutError
    // when the file cannot take them (a full disk).
    std::uint64_t append(std::string_view bytes);

    // Appends to `out` the `length` bytes that start at `offset`, which an earlier append()
    // wrote. Throws EInOutError when they cannot be read back.
    void readAt(std::uint64_t offset, std::size_t length, std::string& out);

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::uint64_t size_ = 0;
    bool atEnd_ = true;  // whether the file position is at the end, where append() writes
};

}  // namespace plotwick::platform
